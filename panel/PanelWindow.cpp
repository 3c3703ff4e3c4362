/*
 * Builds a Qt main window that attaches to a console on its own rather than through PanelSession.
 * It holds a status label and a scroll area with one BoardCard per board above a placeholder and a
 * stretch. A retry timer calls TryAttach while detached. Once connected, a socket notifier on the
 * client's wait handle drives Readable, which pumps the client and shows the rack when its change
 * counter moves. Cards are rebuilt only when the boards' shape differs, and card signals become
 * requests that are not waited for. Any pump or send failure goes through Detached, which tears
 * down the notifier and the cards and restarts the timer.
 */
#include "PanelWindow.h"

#include <QLabel>
#include <QScrollArea>
#include <QSocketNotifier>
#include <QTimer>
#include <QVBoxLayout>
#include <cstring>

#include "BoardCard.h"
#include "PanelCommands.h"

namespace {

// Checks each card's stored info against the rack, position by position: count, identifier, handle
// and caps bytes.
bool SameShape(const std::vector<BoardCard*>& cards, const PanelRack& rack) {
  if (cards.size() != rack.boards.size()) return false;
  for (std::size_t i = 0; i < cards.size(); ++i) {
    const PanelBoardInfo& a = cards[i]->Info();
    const PanelBoardInfo& b = rack.boards[i];
    if (a.identifier != b.identifier || a.handle != b.handle ||
        std::memcmp(&a.caps, &b.caps, sizeof a.caps) != 0) {
      return false;
    }
  }
  return true;
}

}  // namespace

PanelWindow::PanelWindow(std::string endpoint, QWidget* parent)
    : QMainWindow(parent), endpoint_(std::move(endpoint)) {
  setWindowTitle(QStringLiteral("Corvala board panel"));
  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  status_ = new QLabel(central);
  status_->setObjectName(QStringLiteral("status"));
  status_->setWordWrap(true);
  layout->addWidget(status_);

  auto* scroll = new QScrollArea(central);
  scroll->setWidgetResizable(true);
  // No horizontal scrolling, so the cards get the viewport's width and their grids wrap into rows.
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  cardArea_ = new QWidget(scroll);
  cardLayout_ = new QVBoxLayout(cardArea_);
  placeholder_ = new QLabel(cardArea_);
  placeholder_->setAlignment(Qt::AlignCenter);
  cardLayout_->addWidget(placeholder_);
  // The stretch stays last, and cards are inserted before it.
  cardLayout_->addStretch();
  scroll->setWidget(cardArea_);
  layout->addWidget(scroll, 1);
  setCentralWidget(central);
  resize(720, 760);

  retry_ = new QTimer(this);
  retry_->setInterval(kRetryMs);
  connect(retry_, &QTimer::timeout, this, &PanelWindow::TryAttach);
  // Starts in the detached look, which also starts the retry timer, then tries once straight away
  // rather than waiting a full interval.
  Detached(QString());
  TryAttach();
}

PanelWindow::~PanelWindow() = default;

QString PanelWindow::StatusText() const {
  return status_->text();
}

void PanelWindow::TryAttach() {
  if (client_.Connected()) return;
  PanelOptions options;
  options.endpoint = endpoint_;
  std::string error;
  const auto path = ChoosePanelEndpoint(options, error);
  if (!path || !client_.Connect(*path, error)) {
    Detached(QString::fromStdString(error));
    return;
  }
  // Stopped only on success; a failed attempt leaves it running through Detached.
  retry_->stop();
  status_->setText(QStringLiteral("Attaching to %1 ...").arg(QString::fromStdString(*path)));
  notifier_ =
      new QSocketNotifier(static_cast<qintptr>(client_.WaitHandle()), QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &PanelWindow::Readable);
  Readable();  // the rack may already be there
}

void PanelWindow::Detached(const QString& why) {
  if (notifier_ != nullptr) {
    // Disabled before deleteLater so no activation reaches Readable for the closed connection
    // while deletion is pending.
    notifier_->setEnabled(false);
    notifier_->deleteLater();
    notifier_ = nullptr;
  }
  client_.Disconnect();
  // deleteLater rather than delete, because Detached can run from inside a card's own signal
  // through SendRequest.
  for (BoardCard* card : cards_) card->deleteLater();
  cards_.clear();
  const QString text =
      QStringLiteral("Not attached: no console is running. Waiting for one to start%1")
          .arg(why.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(why));
  status_->setText(text);
  status_->setStyleSheet(
      QStringLiteral("QLabel { background: #fff3c4; color: #6a4a00; padding: 6px; }"));
  placeholder_->setText(QStringLiteral("No console attached"));
  placeholder_->show();
  // The isActive check keeps a failed attempt made from the timer's own timeout from restarting
  // the interval.
  if (!retry_->isActive()) retry_->start();
}

void PanelWindow::Readable() {
  if (!client_.Pump()) {
    Detached(QString::fromStdString(client_.Error()));
    return;
  }
  // Only a moved change counter shows the rack; a pump that brought nothing new changes nothing on
  // screen.
  if (client_.HasRack() && client_.Changes() != shownChanges_) ShowRack();
}

void PanelWindow::ShowRack() {
  shownChanges_ = client_.Changes();
  const PanelRack& rack = client_.Rack();
  // Cards are kept when the boards match, so a change of states alone reuses the existing widgets.
  if (!SameShape(cards_, rack)) RebuildCards();
  // rack.states is read at the same index as the cards, one state per board.
  for (std::size_t i = 0; i < cards_.size(); ++i) cards_[i]->ShowState(rack.states[i]);
  status_->setText(QStringLiteral("Attached to console %1 (%2): %3 boards")
                       .arg(rack.processId)
                       .arg(QString::fromStdString(client_.Path()))
                       .arg(rack.boards.size()));
  status_->setStyleSheet(
      QStringLiteral("QLabel { background: #d9f2d9; color: #114411; padding: 6px; }"));
}

void PanelWindow::RebuildCards() {
  // Deleted directly here, unlike in Detached; this runs from Readable, not from a card's signal.
  for (BoardCard* card : cards_) delete card;
  cards_.clear();
  const PanelRack& rack = client_.Rack();
  placeholder_->setText(QStringLiteral("The console has no boards"));
  // The placeholder shows only for an empty rack.
  placeholder_->setVisible(rack.boards.empty());
  for (std::size_t i = 0; i < rack.boards.size(); ++i) {
    auto* card = new BoardCard(static_cast<std::uint32_t>(i), rack.boards[i], cardArea_);
    // count()-1 places each card before the trailing stretch, keeping board order.
    cardLayout_->insertWidget(cardLayout_->count() - 1, card);
    connect(card, &BoardCard::switchChanged, this,
            [this](std::uint32_t board, std::int32_t number, std::int32_t direction) {
              SendRequest(PanelPressSwitch{0, board, number, direction});
            });
    connect(card, &BoardCard::analogChanged, this, [this](std::uint32_t board, std::int32_t value) {
      SendRequest(PanelSetAnalog{0, board, value});
    });
    connect(card, &BoardCard::unpluggedChanged, this, [this](std::uint32_t board, bool unplugged) {
      SendRequest(PanelSetUnplugged{0, board, unplugged});
    });
    cards_.push_back(card);
  }
}

void PanelWindow::SendRequest(PanelRequest request) {
  // Not waited for (the client keeps no reply to it); the state that follows shows the outcome.
  if (!client_.Send(std::move(request))) Detached(QString::fromStdString(client_.Error()));
}
