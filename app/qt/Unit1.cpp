#include "Unit1.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTimer>
#include <utility>

#include "CheckOutWindow.h"
#include "DesignerFont.h"
#include "EventLogQueue.h"
#include "FormCommands.h"
#include "FormLayout.h"
#include "FormView.h"
#include "LibraryText.h"
#include "LogMemo.h"
#include "UiTimer.h"
#include "WindowAccessible.h"

TForm1* Form1 = nullptr;

namespace {

// Posted to the window by the queue when event-log lines are waiting.
const QEvent::Type kLogWakeEvent = static_cast<QEvent::Type>(QEvent::registerEventType());
// Posted by the window to itself to go on with a backlog on the next turn of the loop.
const QEvent::Type kDrainLogEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

QString FromLocal(const std::string& text) {
  return QString::fromStdString(LibraryTextUtf8(text));
}

// The 8-bit text the device library speaks, converted here and nowhere else.
std::string ToLocal(const QString& text) {
  return text.toLocal8Bit().toStdString();
}

// A one-line label as wide as its text.
QLabel* MakeLabel(QWidget* parent, const ControlDesign& design) {
  auto* label = new QLabel(QString::fromLatin1(design.text), parent);
  label->setFocusPolicy(Qt::NoFocus);
  label->move(design.left, design.top);
  label->resize(label->sizeHint().width(), design.height);
  return label;
}

// Draws a box's frame lines again over the style's, in its colour, as filled rectangles: those
// cover whole device pixels at any scale, where the style's lines fall on half pixels at 1.5
// and the box's viewport and scroll bar, rounded out to whole pixels, cover the right and
// bottom ones.
class FrameLines final : public QObject {
 public:
  explicit FrameLines(QFrame* box) : QObject(box) { box->installEventFilter(this); }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Paint) return false;
    watched->event(event);  // the box's own frame first
    auto* box = static_cast<QFrame*>(watched);
    QPainter painter(box);
    // The style's outline, as it draws a scroll area's frame.
    const QColor outline = box->palette().color(QPalette::Window).darker(140).lighter(108);
    const QRect r = box->rect();
    painter.fillRect(QRect(r.left(), r.top(), r.width(), 1), outline);
    painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), outline);
    painter.fillRect(QRect(r.left(), r.top(), 1, r.height()), outline);
    painter.fillRect(QRect(r.right(), r.top(), 1, r.height()), outline);
    return true;
  }
};

void KeepFrameLines(QFrame* box) {
  new FrameLines(box);
}

// The standard widget of one row of the designer's table, placed and captioned.
QWidget* MakeControl(QWidget* parent, const ControlDesign& design) {
  const QString text = QString::fromLatin1(design.text);
  QWidget* widget = nullptr;
  switch (design.kind) {
    case ControlKind::List: {
      auto* list = new QListWidget(parent);
      list->setSelectionMode(QAbstractItemView::SingleSelection);
      KeepFrameLines(list);
      widget = list;
      break;
    }
    case ControlKind::Memo: {
      if (design.role == ControlRole::EventLog) {
        // The log: our own text box, which draws only the lines in view.
        auto* log = new LogMemo(parent);
        log->setPlainText(text);
        KeepFrameLines(log);
        widget = log;
        break;
      }
      auto* memo = new QPlainTextEdit(text, parent);
      // Tab moves on to the next control, as in the designer's memos.
      memo->setTabChangesFocus(true);
      if (design.scrollBars == ScrollBars::Vertical)
        memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
      KeepFrameLines(memo);
      widget = memo;
      break;
    }
    case ControlKind::Edit:
      widget = new QLineEdit(text, parent);
      break;
    case ControlKind::Button:
      widget = new QPushButton(text, parent);
      break;
    case ControlKind::Label:
      widget = MakeLabel(parent, design);
      break;
  }
  widget->setObjectName(QString::fromLatin1(design.name));
  widget->setAccessibleName(QString::fromLatin1(AccessibleNameOf(design)));
  if (design.kind != ControlKind::Label)
    widget->setGeometry(design.left, design.top, design.width, design.height);
  if (design.fontHeight > 0) widget->setFont(DesignerFont(design.fontHeight));
  return widget;
}

// The default error report's box with its final text.
void ShowReportBox(QWidget* parent, const QString& text) {
  QMessageBox box(QMessageBox::Critical, QGuiApplication::applicationDisplayName(), text,
                  QMessageBox::Ok, parent);
  box.exec();
}

}  // namespace

// What the form core asks of the window, done with its controls.
class TForm1::View final : public FormView {
 public:
  explicit View(TForm1& form) : form_(form) {}

  void ReplaceBoardList(const std::vector<std::string>& lines) override {
    form_.boardList_->clear();
    for (const std::string& line : lines) form_.boardList_->addItem(FromLocal(line));
  }
  void SetDetailsText(const std::string& text) override {
    form_.details_->clear();
    if (!text.empty()) form_.details_->appendPlainText(FromLocal(text));
  }
  void AppendLogText(const std::string& block) override {
    form_.log_->AppendLines(FromLocal(block).toStdWString(), form_.LogQueue()->capacity());
  }
  void ClearLog() override { form_.log_->clear(); }
  void ShowErrorBox(const std::string& text) override {
    TForm1::ShowErrorBox(&form_, FromLocal(text));
  }
  void ShowDefaultErrorReport(const std::string& message) override {
    ShowReportBox(&form_, FromLocal(WithFinalStop(message)));
  }
  void SetLedTimer(const TimerSettings& settings) override { form_.Timer3->Apply(settings); }
  void StartLogGathering(int ms) override { form_.logGathering_->start(ms); }
  void StopLogGathering() override { form_.logGathering_->stop(); }
  // Qt's event queue has no limit: a post always arrives.
  bool PostLogWake() override {
    auto* wake = new QEvent(kLogWakeEvent);
    form_.wakesPosted_.fetch_add(1, std::memory_order_release);
    QCoreApplication::postEvent(&form_, wake);
    return true;
  }
  bool PostLogDrain() override {
    QCoreApplication::postEvent(&form_, new QEvent(kDrainLogEvent));
    return true;
  }

 private:
  TForm1& form_;
};

TForm1::TForm1(TForm1Options options, QWidget* parent)
    : QWidget(parent), view_(std::make_unique<View>(*this)) {
  InstallWindowAccessibility();
  MakeCore(*view_, std::move(options));
  BuildControls();
}

TForm1::~TForm1() {
  CloseCheckOuts();
  // The core closes the log queue and the library it loaded while every control still exists.
  DestroyCore();
  if (Form1 == this) Form1 = nullptr;
}

void TForm1::BuildControls() {
  setWindowTitle(QString::fromLatin1(kForm1Design.caption));
  setFixedSize(kForm1Design.clientWidth, kForm1Design.clientHeight);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, pal.color(QPalette::Button));
  setPalette(pal);
  setAutoFillBackground(true);
  setFont(DesignerFont(kForm1Design.fontHeight));

  // Made in table order, which is also the tab order of the controls that take focus.
  QWidget* previous = nullptr;
  for (const ControlDesign& design : Form1Controls()) {
    QWidget* widget = MakeControl(this, design);
    controls_.push_back(widget);
    if (!TakesFocus(design.kind)) continue;
    if (previous != nullptr) setTabOrder(previous, widget);
    previous = widget;
  }
  // The controls the window treats apart: the board list, the event log and the details.
  const auto only = [this](ControlRole role) {
    const ControlDesign* design = OnlyControlOf(role);
    Q_ASSERT(design != nullptr);
    return Control(design->name);
  };
  boardList_ = qobject_cast<QListWidget*>(only(ControlRole::BoardList));
  log_ = qobject_cast<LogMemo*>(only(ControlRole::EventLog));
  details_ = qobject_cast<QPlainTextEdit*>(only(ControlRole::Details));

  logGathering_ = new QTimer(this);
  logGathering_->setSingleShot(true);
  connect(logGathering_, &QTimer::timeout, this, [this] { Core().LogGatheringDone(); });

  Timer3 = new UiTimer(this);
  Timer3->setObjectName(QStringLiteral("Timer3"));
  Timer3->Apply(Core().Timer3Settings());
  Timer3->SetOnTimer([this] { Timer3Timer(); });

  // A mouse click changes the selection on the press and reports the click on the release;
  // the press is remembered so that one click rebuilds the details once.
  boardList_->viewport()->installEventFilter(this);
  boardList_->installEventFilter(this);
  connect(boardList_, &QListWidget::itemSelectionChanged, this, &TForm1::OnSelectionChanged);
  connect(boardList_, &QListWidget::itemClicked, this, &TForm1::OnItemClicked);
  // The board check-out, from the board list: its context menu, a double-click, a key.
  boardList_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(boardList_, &QListWidget::customContextMenuRequested, this, &TForm1::ShowBoardMenu);
  connect(boardList_, &QListWidget::itemDoubleClicked, this,
          [this](QListWidgetItem* item) { OpenCheckOut(boardList_->row(item)); });
  auto* checkOutKey = new QShortcut(QKeySequence(QString::fromLatin1(kCheckOutMenuKey)), this);
  connect(checkOutKey, &QShortcut::activated, this, [this] { OpenCheckOut(SelectedIndex()); });

  for (const FormCommand& command : Form1Commands()) {
    auto* button = Control<QPushButton>(command.button);
    Q_ASSERT(button != nullptr);
    connect(button, &QPushButton::clicked, this, [this, &command] { RunCommand(command); });
  }
}

QWidget* TForm1::Control(std::string_view name) const {
  const std::span<const ControlDesign> designs = Form1Controls();
  for (std::size_t i = 0; i < designs.size() && i < controls_.size(); ++i)
    if (name == designs[i].name) return controls_[i];
  return nullptr;
}

int TForm1::SelectedIndex() const {
  const QListWidgetItem* item = boardList_->currentItem();
  return item != nullptr && item->isSelected() ? boardList_->currentRow() : -1;
}

// --- the modal boxes ----------------------------------------------------------------------

void TForm1::ShowErrorBox(QWidget* parent, const QString& text) {
  QMessageBox box(QMessageBox::NoIcon, QGuiApplication::applicationDisplayName(), text,
                  QMessageBox::Ok, parent);
  box.exec();
}

void TForm1::ShowDefaultErrorReport(QWidget* parent, const QString& message) {
  ShowReportBox(parent, WithFinalStop(message));
}

// --- lifecycle ----------------------------------------------------------------------------

void TForm1::closeEvent(QCloseEvent* event) {
  CloseCheckOuts();
  FormClose();
  event->accept();
}

// --- the event log ------------------------------------------------------------------------

bool TForm1::event(QEvent* e) {
  // Pairs with the release in the wake: a wake event made on another thread is complete here.
  (void)wakesPosted_.load(std::memory_order_acquire);
  if (e->type() == kLogWakeEvent) {
    Core().LogWake();
    return true;
  }
  if (e->type() == kDrainLogEvent) {
    Core().DrainLog();
    return true;
  }
  return QWidget::event(e);
}

// --- the board list -----------------------------------------------------------------------

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  if (watched == boardList_->viewport() && event->type() == QEvent::MouseButtonPress)
    selectedAtPress_ = SelectedIndex();
  // Focus makes the first line current without selecting it, so a plain arrow key would move
  // on to the second line. With nothing selected, the first arrow key selects the first line.
  if (watched == boardList_ && event->type() == QEvent::KeyPress && SelectedIndex() < 0 &&
      boardList_->count() > 0) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Down || key == Qt::Key_Up) {
      boardList_->setCurrentRow(0);
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void TForm1::OnSelectionChanged() {
  if (SelectedIndex() >= 0) {
    ListBox1Click();
    return;
  }
  // Once a line is selected the operator cannot clear the selection (Ctrl+click would): the
  // current line stays selected, and the click itself rebuilds the details.
  const int row = boardList_->currentRow();
  if (QListWidgetItem* item = row >= 0 ? boardList_->item(row) : nullptr) {
    const QSignalBlocker blocker(boardList_);
    item->setSelected(true);
  }
}

void TForm1::OnItemClicked() {
  // A click whose press changed the selection has been handled by the change already.
  if (SelectedIndex() >= 0 && SelectedIndex() == selectedAtPress_) ListBox1Click();
}

void TForm1::OnDetailsRebuilt(int index) {
  emit DetailsRebuilt(index);
}

// --- commands -----------------------------------------------------------------------------

std::string TForm1::FieldText(const char* name) const {
  const auto* edit = Control<QLineEdit>(name);
  return edit != nullptr ? ToLocal(edit->text()) : std::string();
}

// --- the board check-out ------------------------------------------------------------------

CheckOutWindow* TForm1::CheckOutAt(int index) const {
  const auto open = checkOuts_.find(index);
  return open != checkOuts_.end() ? open->second.data() : nullptr;
}

CheckOutWindow* TForm1::OpenCheckOut(int index) {
  std::optional<CheckOutBoard> board = CheckOutBoardAt(index);
  if (!board) return nullptr;
  if (CheckOutWindow* open = CheckOutAt(board->line)) {
    open->show();
    open->raise();
    open->activateWindow();
    return open;
  }
  auto* window = new CheckOutWindow(*this, std::move(*board), this);
  checkOuts_[window->BoardLine()] = window;
  window->show();
  return window;
}

void TForm1::CloseCheckOuts() {
  for (auto& [handle, window] : checkOuts_) {
    if (window) delete window.data();
  }
  checkOuts_.clear();
}

void TForm1::ShowBoardMenu(const QPoint& at) {
  QMenu menu(this);
  QAction* checkOut = menu.addAction(
      QString::fromUtf8(kCheckOutMenuItem) + QLatin1Char('\t') +
      QKeySequence(QString::fromLatin1(kCheckOutMenuKey)).toString(QKeySequence::NativeText));
  checkOut->setEnabled(SelectedIndex() >= 0);
  if (menu.exec(boardList_->viewport()->mapToGlobal(at)) == checkOut) OpenCheckOut(SelectedIndex());
}
