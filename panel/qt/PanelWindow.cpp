/*
 * Builds the Qt panel window over a PanelSession and keeps it in step with the session. The
 * constructor lays out a status line, a board list and a scrolling card area, then starts
 * attaching. While detached, a timer calls TryAttach every kRetryMs. Once attached, a socket
 * notifier on the client's wait handle calls Readable, which pumps the session and passes the
 * change to ShowPanelChange, with this window as the PanelView whose overrides follow below. Each
 * card's signals go straight to a session call, and the change that call returns is shown the same
 * way, so a card moves only when the session reports new state.
 */
#include "PanelWindow.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QSocketNotifier>
#include <QTimer>
#include <QVBoxLayout>

#include "CardParts.h"
#include "CardView.h"
#include "LibraryText.h"
#include "PanelCard.h"
#include "ScreenPlace.h"

PanelWindow::PanelWindow(std::string endpoint, QWidget* parent)
    : QMainWindow(parent), session_(std::move(endpoint)) {
  setWindowTitle(QString::fromLatin1(kPanelTitle));
  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  status_ = new QLabel(central);
  status_->setObjectName(QStringLiteral("status"));
  status_->setWordWrap(true);
  layout->addWidget(status_);
  boardList_ = new QComboBox(central);
  boardList_->setObjectName(QStringLiteral("boards"));
  boardList_->setAccessibleName(QString::fromLatin1(kPanelBoardListName));
  boardList_->setEnabled(false);
  layout->addWidget(boardList_);
  // activated is used, not currentIndexChanged, so refilling or clearing the list in RebuildCards
  // or Detached scrolls nothing; only a choice by the user calls ShowCard with its index.
  connect(boardList_, &QComboBox::activated, this, &PanelWindow::ShowCard);

  auto* scroll = new QScrollArea(central);
  scroll_ = scroll;
  scroll->setWidgetResizable(true);
  // With the widget resizable and no horizontal bar, the card area is always as wide as the view,
  // and the cards fit that width.
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  cardArea_ = new QWidget(scroll);
  cardLayout_ = new QVBoxLayout(cardArea_);
  placeholder_ = new QLabel(cardArea_);
  placeholder_->setAlignment(Qt::AlignCenter);
  cardLayout_->addWidget(placeholder_);
  // The stretch must stay the last item: RebuildCards inserts each card at count() - 1, just
  // before it, so the cards pile up from the top under the placeholder.
  cardLayout_->addStretch();
  scroll->setWidget(cardArea_);
  layout->addWidget(scroll, 1);
  setCentralWidget(central);
  resize(720, 760);

  retry_ = new QTimer(this);
  retry_->setInterval(kRetryMs);
  connect(retry_, &QTimer::timeout, this, &PanelWindow::TryAttach);
  // Detached first gives the window its not-attached look and starts the retry timer; the
  // TryAttach right after stops the timer again if a console is already there.
  Detached();
  TryAttach();
}

PanelWindow::~PanelWindow() = default;

void PanelWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // On the next turn, once the window system has placed it.
  if (!event->spontaneous()) QTimer::singleShot(0, this, &PanelWindow::KeepOnScreen);
}

void PanelWindow::KeepOnScreen() {
  std::vector<ScreenRect> screens;
  const QScreen* primary = QGuiApplication::primaryScreen();
  for (const QScreen* screen : QGuiApplication::screens()) {
    const QRect area = screen->availableGeometry();
    const ScreenRect rect{area.x(), area.y(), area.width(), area.height()};
    if (screen == primary)
      screens.insert(screens.begin(), rect);
    else
      screens.push_back(rect);
  }
  const QRect frame = frameGeometry();
  const ScreenRect now{frame.x(), frame.y(), frame.width(), frame.height()};
  const ScreenRect placed = PlaceOnScreen(now, screens);
  if (placed == now) return;
  // PlaceOnScreen works on the frame, title bar and borders included, but resize takes the client
  // size, so the frame's shrink is taken off the client size: a 760-high frame placed at 720
  // shrinks height() by 40.
  resize(width() - (now.width - placed.width), height() - (now.height - placed.height));
  move(placed.left, placed.top);
}

QString PanelWindow::StatusText() const {
  return status_->text();
}

void PanelWindow::TryAttach() {
  // A live notifier means the window is already attached; a second one on the same handle would
  // call Readable twice per event.
  if (notifier_ != nullptr) return;
  if (!session_.TryAttach()) {
    Detached();
    return;
  }
  retry_->stop();
  ShowStatus();
  // The notifier is parented to the window, so it is destroyed with it if Detached never runs.
  notifier_ = new QSocketNotifier(static_cast<qintptr>(session_.Client().WaitHandle()),
                                  QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &PanelWindow::Readable);
  Readable();  // the rack may already be there
}

void PanelWindow::ShowStatus() {
  status_->setText(QString::fromStdString(session_.StatusText()));
  // While attaching the line keeps the colours it had.
  if (const std::optional<PanelStatusColors> colours = PanelStatusColor(session_.Status()))
    status_->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; padding: 6px; }")
                               .arg(QtColor(colours->background).name(QColor::HexRgb),
                                    QtColor(colours->text).name(QColor::HexRgb)));
}

void PanelWindow::Detached() {
  if (notifier_ != nullptr) {
    notifier_->setEnabled(false);
    // It is disabled at once but deleted later: Detached can be reached from Readable, inside this
    // notifier's own activated signal.
    notifier_->deleteLater();
    notifier_ = nullptr;
  }
  // deleteLater, because Detached can be reached from a card's own signal (a session call whose
  // change reports detachment) while that card is still on the stack.
  for (CardView* card : cards_) card->deleteLater();
  cards_.clear();
  boardList_->clear();
  boardList_->setEnabled(false);
  ShowStatus();
  placeholder_->setText(QString::fromLatin1(kPanelNoConsole));
  placeholder_->show();
  // Started only when not running, so repeated Detached calls do not push the next retry further
  // away.
  if (!retry_->isActive()) retry_->start();
}

void PanelWindow::Readable() {
  Show(session_.Pump());
}

void PanelWindow::Show(PanelSessionChange change) {
  ShowPanelChange(change, *this);
}

void PanelWindow::ShowStates() {
  const PanelRack& rack = session_.Rack();
  // Card i shows rack.states[i]; this relies on states having at least as many entries as the
  // cards that RebuildCards made from rack.boards.
  for (std::size_t i = 0; i < cards_.size(); ++i) cards_[i]->ShowState(rack.states[i]);
}

void PanelWindow::RebuildCards() {
  for (CardView* card : cards_) delete card;
  cards_.clear();
  boardList_->clear();
  const PanelRack& rack = session_.Rack();
  for (const PanelBoardInfo& info : rack.boards)
    boardList_->addItem(QString::fromStdString(LibraryTextUtf8(PanelBoardListEntry(info))));
  boardList_->setEnabled(!rack.boards.empty());
  placeholder_->setText(QString::fromLatin1(kPanelNoBoards));
  // The placeholder now says the console has no boards and shows only when the rack is empty;
  // Detached switches it back to the no-console text.
  placeholder_->setVisible(rack.boards.empty());
  for (std::size_t i = 0; i < rack.boards.size(); ++i) {
    // The number given to the card is its index in rack.boards; every signal carries it back as
    // the board argument of the session call.
    auto* card = new CardView(static_cast<std::uint32_t>(i), rack.boards[i], cardArea_);
    cardLayout_->insertWidget(cardLayout_->count() - 1, card);
    connect(card, &CardView::switchChanged, this,
            [this](std::uint32_t board, std::int32_t number, std::int32_t direction) {
              Show(session_.Press(board, number, direction));
            });
    connect(card, &CardView::analogChanged, this, [this](std::uint32_t board, std::int32_t value) {
      Show(session_.SetAnalog(board, value));
    });
    connect(card, &CardView::unpluggedChanged, this, [this](std::uint32_t board, bool unplugged) {
      Show(session_.SetUnplugged(board, unplugged));
    });
    connect(card, &CardView::controlAsked, this,
            [this](std::uint32_t board, std::uint32_t control, const PanelControlAsk& ask) {
              // A turn asks for a relative move in detents at a rate; any other ask sets an
              // absolute position.
              Show(ask.turn ? session_.Turn(board, control, ask.detents, ask.detentsPerSecond)
                            : session_.SetPosition(board, control, ask.position));
            });
    cards_.push_back(card);
  }
}

void PanelWindow::ShowCard(int index) {
  // Also covers -1, which QComboBox can pass, and an index left from a list the session has since
  // rebuilt.
  if (index < 0 || static_cast<std::size_t>(index) >= cards_.size()) return;
  CardView* card = cards_[static_cast<std::size_t>(index)];
  // The card's top at the top of the view with the area's margin above it, as far as the area
  // scrolls: the first card shows the area from its top.
  scroll_->verticalScrollBar()->setValue(card->y() - cardLayout_->contentsMargins().top());
}
