#include "Unit1.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <utility>

#include "EventLogQueue.h"
#include "FormLayout.h"
#include "FormView.h"
#include "UiTimer.h"

TForm1* Form1 = nullptr;

namespace {

// Posted to the window by the queue when event-log lines are waiting.
const QEvent::Type kLogWakeEvent = static_cast<QEvent::Type>(QEvent::registerEventType());
// Posted by the window to itself to go on with a backlog on the next turn of the loop.
const QEvent::Type kDrainLogEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

QString FromLocal(const std::string& text) {
  return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

// The 8-bit text the device library speaks, converted here and nowhere else.
std::string ToLocal(const QString& text) {
  return text.toLocal8Bit().toStdString();
}

// The designer's font: "MS Sans Serif" at the given pixel height, a sans-serif where the
// platform has no such font.
QFont DesignerFont(int pixelSize) {
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(pixelSize);
  return font;
}

// A one-line label as wide as its text.
QLabel* MakeLabel(QWidget* parent, const ControlDesign& design) {
  auto* label = new QLabel(QString::fromLatin1(design.text), parent);
  label->setFocusPolicy(Qt::NoFocus);
  label->move(design.left, design.top);
  label->resize(label->sizeHint().width(), design.height);
  return label;
}

// The standard widget of one row of the designer's table, placed and captioned.
QWidget* MakeControl(QWidget* parent, const ControlDesign& design) {
  const QString text = QString::fromLatin1(design.text);
  QWidget* widget = nullptr;
  switch (design.kind) {
    case ControlKind::List: {
      auto* list = new QListWidget(parent);
      list->setSelectionMode(QAbstractItemView::SingleSelection);
      widget = list;
      break;
    }
    case ControlKind::Memo: {
      auto* memo = new QPlainTextEdit(text, parent);
      // Tab moves on to the next control, as in the designer's memos.
      memo->setTabChangesFocus(true);
      if (design.scrollBars == ScrollBars::Vertical)
        memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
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
    form_.ListBox1->clear();
    for (const std::string& line : lines) form_.ListBox1->addItem(FromLocal(line));
  }
  void SetDetailsText(const std::string& text) override {
    form_.memo2->clear();
    if (!text.empty()) form_.memo2->appendPlainText(FromLocal(text));
  }
  void AppendLogText(const std::string& block) override {
    form_.Memo1->appendPlainText(FromLocal(block));
  }
  void ClearLog() override { form_.Memo1->clear(); }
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
  core_ = std::make_unique<TForm1Core>(*view_, std::move(options));
  BuildControls();
}

TForm1::~TForm1() {
  // The core closes the log queue and the library it loaded while every control still exists.
  core_.reset();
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
    if (!TakesFocus(design.kind)) continue;
    if (previous != nullptr) setTabOrder(previous, widget);
    previous = widget;
  }
  const auto control = [this]<class W>(W*& member, const char* name) {
    member = findChild<W*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
    Q_ASSERT(member != nullptr);
  };
  control(ListBox1, "ListBox1");
  control(Memo1, "Memo1");
  control(Edit1, "Edit1");
  control(Button1, "Button1");
  control(Edit2, "Edit2");
  control(Edit3, "Edit3");
  control(Button2, "Button2");
  control(Button3, "Button3");
  control(Button4, "Button4");
  control(Edit4, "Edit4");
  control(Button5, "Button5");
  control(Edit5, "Edit5");
  control(Button6, "Button6");
  control(Button7, "Button7");
  control(memo2, "memo2");
  control(Button10, "Button10");
  control(Edit6, "Edit6");
  control(Label1, "Label1");
  control(Label2, "Label2");
  control(Label3, "Label3");
  control(Label4, "Label4");

  Memo1->setMaximumBlockCount(static_cast<int>(core_->LogQueue()->capacity()));
  // The log is appended to for as long as the program runs: an undo history of every append
  // would grow without bound.
  Memo1->setUndoRedoEnabled(false);

  logGathering_ = new QTimer(this);
  logGathering_->setSingleShot(true);
  connect(logGathering_, &QTimer::timeout, this, [this] { core_->LogGatheringDone(); });

  Timer3 = new UiTimer(this);
  Timer3->setObjectName(QStringLiteral("Timer3"));
  Timer3->Apply(core_->Timer3Settings());
  Timer3->SetOnTimer([this] { Timer3Timer(); });

  // A mouse click changes the selection on the press and reports the click on the release;
  // the press is remembered so that one click rebuilds the details once.
  ListBox1->viewport()->installEventFilter(this);
  ListBox1->installEventFilter(this);
  connect(ListBox1, &QListWidget::itemSelectionChanged, this, &TForm1::OnSelectionChanged);
  connect(ListBox1, &QListWidget::itemClicked, this, &TForm1::OnItemClicked);

  connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
  connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
  connect(Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
  connect(Button4, &QPushButton::clicked, this, &TForm1::Button4Click);
  connect(Button5, &QPushButton::clicked, this, &TForm1::Button5Click);
  connect(Button6, &QPushButton::clicked, this, &TForm1::Button6Click);
  connect(Button7, &QPushButton::clicked, this, &TForm1::Button7Click);
  connect(Button10, &QPushButton::clicked, this, &TForm1::Button10Click);
}

int TForm1::SelectedIndex() const {
  const QListWidgetItem* item = ListBox1->currentItem();
  return item != nullptr && item->isSelected() ? ListBox1->currentRow() : -1;
}

// --- the modal boxes ----------------------------------------------------------------------

void TForm1::ShowErrorBox(QWidget* parent, const QString& text) {
  QMessageBox box(QMessageBox::NoIcon, QGuiApplication::applicationDisplayName(), text,
                  QMessageBox::Ok, parent);
  box.exec();
}

void TForm1::ShowDefaultErrorReport(QWidget* parent, const QString& message) {
  ShowReportBox(parent, FromLocal(WithFinalStop(ToLocal(message))));
}

// --- lifecycle ----------------------------------------------------------------------------

void TForm1::FormCreate() {
  core_->FormCreate();
}

void TForm1::FormClose() {
  core_->FormClose();
}

void TForm1::Shutdown() {
  core_->Shutdown();
}

void TForm1::closeEvent(QCloseEvent* event) {
  FormClose();
  event->accept();
}

// --- the event log ------------------------------------------------------------------------

void TForm1::AppendLogLine(const std::string& line) {
  core_->AppendLogLine(line);
}

void TForm1::DrainLogNow() {
  core_->DrainLogNow();
}

const std::shared_ptr<EventLogQueue>& TForm1::LogQueue() const {
  return core_->LogQueue();
}

bool TForm1::event(QEvent* e) {
  // Pairs with the release in the wake: a wake event made on another thread is complete here.
  (void)wakesPosted_.load(std::memory_order_acquire);
  if (e->type() == kLogWakeEvent) {
    core_->LogWake();
    return true;
  }
  if (e->type() == kDrainLogEvent) {
    core_->DrainLog();
    return true;
  }
  return QWidget::event(e);
}

// --- the board list -----------------------------------------------------------------------

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ListBox1->viewport() && event->type() == QEvent::MouseButtonPress)
    selectedAtPress_ = SelectedIndex();
  // Focus makes the first line current without selecting it, so a plain arrow key would move
  // on to the second line. With nothing selected, the first arrow key selects the first line.
  if (watched == ListBox1 && event->type() == QEvent::KeyPress && SelectedIndex() < 0 &&
      ListBox1->count() > 0) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Down || key == Qt::Key_Up) {
      ListBox1->setCurrentRow(0);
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
  const int row = ListBox1->currentRow();
  if (QListWidgetItem* item = row >= 0 ? ListBox1->item(row) : nullptr) {
    const QSignalBlocker blocker(ListBox1);
    item->setSelected(true);
  }
}

void TForm1::OnItemClicked() {
  // A click whose press changed the selection has been handled by the change already.
  if (SelectedIndex() >= 0 && SelectedIndex() == selectedAtPress_) ListBox1Click();
}

void TForm1::ListBox1Click() {
  const int s = SelectedIndex();
  if (s < 0) return;
  core_->ListBox1Click(s);
  emit DetailsRebuilt(s);
}

// --- commands -----------------------------------------------------------------------------

void TForm1::Button1Click() {
  core_->Button1Click(SelectedIndex(), ToLocal(Edit1->text()), ToLocal(Edit2->text()));
}

void TForm1::Button2Click() {
  core_->Button2Click(SelectedIndex(), ToLocal(Edit3->text()));
}

void TForm1::Button3Click() {
  core_->Button3Click(SelectedIndex(), ToLocal(Edit3->text()));
}

void TForm1::Button4Click() {
  core_->Button4Click(SelectedIndex());
}

void TForm1::Button5Click() {
  core_->Button5Click(SelectedIndex(), ToLocal(Edit4->text()));
}

void TForm1::Button6Click() {
  core_->Button6Click(SelectedIndex(), ToLocal(Edit5->text()));
}

void TForm1::Button7Click() {
  core_->Button7Click(SelectedIndex(), ToLocal(Edit5->text()));
}

void TForm1::Button10Click() {
  core_->Button10Click(ToLocal(Edit6->text()));
}

void TForm1::Timer3Timer() {
  core_->Timer3Timer(SelectedIndex());
}
