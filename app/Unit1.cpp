#include "Unit1.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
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
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>
#include <exception>
#include <utility>

#include "BoardRegistry.h"
#include "DetailReport.h"
#include "DeviceLibrary.h"
#include "EventLogQueue.h"
#include "FPCuser.h"
#include "IntText.h"
#include "LedSpeedTest.h"
#include "ManualCommands.h"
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

template <class W>
W* Place(W* widget, const char* name, int left, int top, int width, int height) {
  widget->setObjectName(QString::fromLatin1(name));
  widget->setGeometry(left, top, width, height);
  return widget;
}

QLineEdit* MakeEdit(QWidget* parent, const char* name, int l, int t, int w, int h,
                    const char* text) {
  return Place(new QLineEdit(QString::fromLatin1(text), parent), name, l, t, w, h);
}

QPushButton* MakeButton(QWidget* parent, const char* name, int l, int t, int w, int h,
                        const char* caption) {
  return Place(new QPushButton(QString::fromLatin1(caption), parent), name, l, t, w, h);
}

// A one-line label as wide as its text, 13 pixels high.
QLabel* MakeLabel(QWidget* parent, const char* name, int l, int t, const char* caption) {
  auto* label = new QLabel(QString::fromLatin1(caption), parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setFocusPolicy(Qt::NoFocus);
  label->move(l, t);
  label->resize(label->sizeHint().width(), 13);
  return label;
}

}  // namespace

TForm1::TForm1(TForm1Options options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)) {
  if (!options_.errorBox)
    options_.errorBox = [this](const QString& text) { ShowErrorBox(this, text); };
  if (!options_.errorReport)
    options_.errorReport = [this](const QString& text) { ShowDefaultErrorReport(this, text); };
  // The wake runs on the library's thread under the queue's lock; posting is all it does, and
  // the queue is closed before this window goes away.
  logQueue_ = std::make_shared<EventLogQueue>([this] {
    auto* wake = new QEvent(kLogWakeEvent);
    wakesPosted_.fetch_add(1, std::memory_order_release);
    QCoreApplication::postEvent(this, wake);
  });
  BuildControls();
}

TForm1::~TForm1() {
  logQueue_->Close();
  // A library this window loaded itself is closed before it is released, also when the
  // window goes away without having been closed.
  if (library_) FormClose();
  if (Form1 == this) Form1 = nullptr;
}

void TForm1::BuildControls() {
  setWindowTitle(QStringLiteral("Nemvik Corvala Test"));
  setFixedSize(741, 600);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, pal.color(QPalette::Button));
  setPalette(pal);
  setAutoFillBackground(true);
  setFont(DesignerFont(11));

  ListBox1 = Place(new QListWidget(this), "ListBox1", 8, 8, 368, 104);
  ListBox1->setFont(DesignerFont(13));
  ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
  Memo1 = Place(new QPlainTextEdit(this), "Memo1", 8, 118, 366, 166);
  Memo1->setMaximumBlockCount(static_cast<int>(logQueue_->capacity()));
  // The log is appended to for as long as the program runs: an undo history of every append
  // would grow without bound.
  Memo1->setUndoRedoEnabled(false);
  // Tab moves on to the next control, as in the designer's memos.
  Memo1->setTabChangesFocus(true);
  Edit1 = MakeEdit(this, "Edit1", 33, 357, 121, 21, "");
  Button1 = MakeButton(this, "Button1", 160, 355, 107, 25, "Send character");
  Edit2 = MakeEdit(this, "Edit2", 32, 330, 34, 21, "0");
  Edit3 = MakeEdit(this, "Edit3", 33, 432, 66, 21, "0");
  Button2 = MakeButton(this, "Button2", 28, 456, 75, 25, "ON");
  Button3 = MakeButton(this, "Button3", 105, 456, 75, 25, "OFF");
  Button4 = MakeButton(this, "Button4", 370, 439, 107, 25, "Analog Get Value");
  Edit4 = MakeEdit(this, "Edit4", 371, 470, 80, 21, "0");
  Button5 = MakeButton(this, "Button5", 457, 470, 75, 25, "Set Brightness");
  Edit5 = MakeEdit(this, "Edit5", 371, 330, 121, 21, "");
  Button6 = MakeButton(this, "Button6", 371, 357, 75, 25, "Dataline ON");
  Button7 = MakeButton(this, "Button7", 450, 357, 75, 25, "Dataline OFF");
  memo2 = Place(new QPlainTextEdit(this), "memo2", 382, 8, 316, 276);
  memo2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  memo2->setTabChangesFocus(true);
  Button10 = MakeButton(this, "Button10", 574, 516, 96, 25, "Test LED Speed");
  Edit6 = MakeEdit(this, "Edit6", 574, 547, 121, 21, "50");

  Label1 = MakeLabel(this, "Label1", 32, 311, "7 segments:");
  Label2 = MakeLabel(this, "Label2", 34, 415, "LEDs:");
  Label3 = MakeLabel(this, "Label3", 371, 311, "DataLines / Screen power:");
  Label4 = MakeLabel(this, "Label4", 371, 415, "Analog inputs/brightness:");

  QWidget* tabOrder[] = {ListBox1, Memo1,   Edit1,   Button1,  Edit2,   Edit3,
                         Button2,  Button3, Button4, Edit4,    Button5, Edit5,
                         Button6,  Button7, memo2,   Button10, Edit6};
  for (std::size_t i = 0; i + 1 < std::size(tabOrder); ++i)
    setTabOrder(tabOrder[i], tabOrder[i + 1]);

  logCoalesce_ = new QTimer(this);
  logCoalesce_->setSingleShot(true);
  connect(logCoalesce_, &QTimer::timeout, this, &TForm1::DrainLog);

  Timer3 = new UiTimer(this);
  Timer3->setObjectName(QStringLiteral("Timer3"));
  Timer3->SetEnabled(false);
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

// --- errors -----------------------------------------------------------------------------

void TForm1::ShowErrorBox(QWidget* parent, const QString& text) {
  QMessageBox box(QMessageBox::NoIcon, QGuiApplication::applicationDisplayName(), text,
                  QMessageBox::Ok, parent);
  box.exec();
}

void TForm1::ShowDefaultErrorReport(QWidget* parent, const QString& message) {
  QString text = message;
  if (!text.endsWith(QLatin1Char('.'))) text += QLatin1Char('.');
  QMessageBox box(QMessageBox::Critical, QGuiApplication::applicationDisplayName(), text,
                  QMessageBox::Ok, parent);
  box.exec();
}

void TForm1::ReportError(const QString& message) {
  options_.errorReport(message);
}

void TForm1::Guarded(const std::function<void()>& handler) {
  // Nothing may unwind into Qt's event loop: whatever a handler throws ends that handler
  // and is reported, and the window goes on.
  try {
    handler();
  } catch (const ConvertError& e) {
    ReportError(QString::fromLocal8Bit(e.what()));
  } catch (const std::exception& e) {
    ReportError(QString::fromLocal8Bit(e.what()));
  } catch (...) {
    ReportError(QStringLiteral("Unknown error"));
  }
}

// --- lifecycle ----------------------------------------------------------------------------

void TForm1::FormCreate() {
  if (created_) return;
  created_ = true;
  Guarded([this] {
    if (options_.table != nullptr) {
      table_ = options_.table;
    } else {
      library_ = std::make_unique<DeviceLibrary>();
      const bool loaded = options_.libraryFile.empty() ? library_->Load()
                                                       : library_->LoadFile(options_.libraryFile);
      if (!loaded) {
        options_.errorBox(FromLocal(library_->Error()));
        library_.reset();
      } else {
        table_ = &library_->Table();
        if (options_.libraryLoaded) options_.libraryLoaded(library_->File());
      }
    }
    if (table_ != nullptr) {
      std::shared_ptr<EventLogQueue> queue = logQueue_;
      BoardSinks sinks;
      sinks.clearBoardList = [this] { ListBox1->clear(); };
      sinks.appendBoardLine = [this](const std::string& line) {
        ListBox1->addItem(FromLocal(line));
      };
      // Runs on the library's thread. It holds the queue, not the window, so a line that
      // arrives after the window is gone finds a closed queue and is dropped.
      sinks.appendLogLine = [queue](const std::string& line) { queue->Push(line); };
      sinks.showError = [this](const std::string& text) { options_.errorBox(FromLocal(text)); };
      AttachRegistry(*table_, std::move(sinks));
      LoadBoards();
    }
    // The console makes no use of the link: whether it opened changes nothing.
    std::int32_t linkResult = 0;
    if (options_.simulatorLinkName.empty())
      (void)FPC_Open(0, &linkResult);
    else
      (void)FPC_OpenArea(options_.simulatorLinkName.c_str(), 0, &linkResult);
  });
}

void TForm1::FormClose() {
  if (!created_ || closed_) return;
  closed_ = true;
  // No tick may reach the boards once they are unbound; they keep their last blink state.
  Timer3->SetEnabled(false);
  if (table_ == nullptr) return;
  for (CorvalaHandle handle : Registry().BoardHandles) table_->UnBind(handle);
  table_->CloseControllers();
}

void TForm1::closeEvent(QCloseEvent* event) {
  FormClose();
  event->accept();
}

// --- the event log ------------------------------------------------------------------------

void TForm1::AppendLogLine(const std::string& line) {
  logQueue_->Push(line);
}

bool TForm1::event(QEvent* e) {
  // Pairs with the release in the wake: a wake event made on another thread is complete here.
  (void)wakesPosted_.load(std::memory_order_acquire);
  if (e->type() == kLogWakeEvent) {
    // Lines that arrive within the coalescing time are shown together: one append and one
    // repaint for all of them, however fast they come.
    if (options_.logCoalesceMs <= 0)
      DrainLog();
    else if (!logCoalesce_->isActive())
      logCoalesce_->start(options_.logCoalesceMs);
    return true;
  }
  if (e->type() == kDrainLogEvent) {
    DrainLog();
    return true;
  }
  return QWidget::event(e);
}

void TForm1::DrainLog() {
  // Runs straight from the event loop: nothing may unwind into it. A batch that cannot be
  // shown for want of memory is lost, the log goes on.
  try {
    DrainLogSlices();
  } catch (const std::exception&) {
  }
}

void TForm1::DrainLogSlices() {
  QElapsedTimer clock;
  clock.start();
  const std::size_t slice = static_cast<std::size_t>(std::max(options_.logSliceLines, 1));
  qint64 slicesDone = 0;
  for (;;) {
    EventLogQueue::Batch batch = logQueue_->Take(slice);
    // Lines were dropped from a full queue: everything shown so far would have scrolled out.
    if (batch.overflowed) Memo1->clear();
    if (!batch.lines.empty()) {
      std::size_t length = batch.lines.size();
      for (const std::string& line : batch.lines) length += line.size();
      std::string joined;
      joined.reserve(length);
      for (std::size_t i = 0; i < batch.lines.size(); ++i) {
        if (i != 0) joined.push_back('\n');
        joined += batch.lines[i];
      }
      // One append, one edit block: the log trims its oldest lines once per batch.
      Memo1->appendPlainText(FromLocal(joined));
    }
    if (!batch.more) return;
    // Another slice only when it is likely to fit in what is left of the budget.
    const qint64 spent = clock.nsecsElapsed();
    const qint64 slices = ++slicesDone;
    if (spent + spent / slices > qint64{options_.logDrainBudgetMs} * 1'000'000) {
      // The rest waits for the next turn of the event loop, so input and painting go on.
      QCoreApplication::postEvent(this, new QEvent(kDrainLogEvent));
      return;
    }
  }
}

void TForm1::DrainLogNow() {
  logCoalesce_->stop();
  while (logQueue_->Pending() != 0) DrainLog();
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
  memo2->clear();
  Guarded([this, s] {
    const std::vector<TlistCards>& cards = Registry().CardList;
    if (static_cast<std::size_t>(s) >= cards.size()) return;
    // Built whole before anything is shown: a conversion error leaves the view empty.
    const std::vector<std::string> lines = BuildDetailReport(cards[static_cast<std::size_t>(s)]);
    for (const std::string& line : lines) memo2->appendPlainText(FromLocal(line));
  });
  emit DetailsRebuilt(s);
}

// --- commands -----------------------------------------------------------------------------

void TForm1::Button1Click() {
  Guarded([this] {
    SendCharacterCommand(SelectedIndex(), ToLocal(Edit1->text()), ToLocal(Edit2->text()));
  });
}

void TForm1::Button2Click() {
  Guarded([this] { LedCommand(SelectedIndex(), ToLocal(Edit3->text()), true); });
}

void TForm1::Button3Click() {
  Guarded([this] { LedCommand(SelectedIndex(), ToLocal(Edit3->text()), false); });
}

void TForm1::Button4Click() {
  Guarded([this] {
    if (std::optional<std::string> line = AnalogGetValueCommand(SelectedIndex()))
      AppendLogLine(*line);
  });
}

void TForm1::Button5Click() {
  Guarded([this] { BrightnessCommand(SelectedIndex(), ToLocal(Edit4->text())); });
}

void TForm1::Button6Click() {
  Guarded([this] { DatalineCommand(SelectedIndex(), ToLocal(Edit5->text()), true); });
}

void TForm1::Button7Click() {
  Guarded([this] { DatalineCommand(SelectedIndex(), ToLocal(Edit5->text()), false); });
}

void TForm1::Button10Click() {
  Guarded([this] {
    TimerSettings settings = Timer3->Settings();
    TestLedSpeedPress(settings, ToLocal(Edit6->text()));
    Timer3->Apply(settings);
  });
}

void TForm1::Timer3Timer() {
  Guarded([this] { LedSpeedTick(SelectedIndex()); });
}
