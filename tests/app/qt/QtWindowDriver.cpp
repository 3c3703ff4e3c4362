// The window driver for the Qt window: QTest's mouse clicks and key strokes on the widgets the
// designer names, and the window's own QMessageBox answered by a click on its OK button.
#include <gtest/gtest.h>

#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <map>
#include <memory>
#include <utility>

#include "CheckOutWindow.h"
#include "EventLogQueue.h"
#include "LogMemo.h"
#include "QtCheckOutDriver.h"
#include "QtTestApp.h"
#include "UiTimer.h"
#include "Unit1.h"
#include "WindowDriver.h"

namespace window_test {
namespace {

// Polls for the application's modal box, reads it and clicks its OK button.
class QtBoxAnswer : public BoxAnswer {
 public:
  // The timer is parented to the application, so it keeps polling after this object is gone. The
  // seen state is shared with the lambda for the same reason. Every 10 ms the lambda looks at the
  // active modal widget. On a shown QMessageBox it records the title, the text and whether the
  // icon is Critical, then clicks OK.
  QtBoxAnswer() : seen_(std::make_shared<SeenBox>()) {
    auto* poll = new QTimer(&QtTestApp());
    QObject::connect(poll, &QTimer::timeout, poll, [poll, seen = seen_] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      // When there is no box yet, or it is not shown, the poll waits for its next tick.
      if (box == nullptr || !box->isVisible()) return;
      seen->seen = true;
      seen->title = box->windowTitle().toStdString();
      seen->text = box->text().toStdString();
      seen->errorIcon = box->icon() == QMessageBox::Critical;
      // The timer is stopped and scheduled for deletion before the click, so only the first box is
      // read and answered.
      poll->stop();
      poll->deleteLater();
      QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    });
    poll->start(10);
  }
  // The box runs its own event loop inside the click that shows it, so it has been answered
  // by the time that click returns; the wait covers a box that comes later.
  SeenBox Result() override {
    // This waits up to the default 5 seconds. If no box came, the copy returned still has seen
    // false.
    ProcessEventsUntil([seen = seen_] { return seen->seen; });
    return *seen_;
  }

 private:
  std::shared_ptr<SeenBox> seen_;
};

class QtWindowDriver : public WindowDriver {
 public:
  // Creating the QApplication here means every widget the driver later makes has one.
  QtWindowDriver() { QtTestApp(); }
  ~QtWindowDriver() override { Close(); }

  void Open(TForm1Options options, bool realBoxes) override {
    if (realBoxes) {
      // The lambdas read form_ when they are called, not when they are made. By then the form has
      // been assigned, so the boxes get it as their parent.
      options.errorBox = [this](const std::string& t) {
        TForm1::ShowErrorBox(form_.get(), QString::fromLocal8Bit(t));
      };
      options.errorReport = [this](const std::string& t) {
        TForm1::ShowDefaultErrorReport(form_.get(), QString::fromLocal8Bit(t));
      };
    }
    form_ = std::make_unique<TForm1>(std::move(options));
    // FormCreate runs before show. Waiting for exposure means later clicks land on a drawn window.
    form_->FormCreate();
    form_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
  }

  // A form closed already is not closed again: the close would run FormClose a second time.
  void Close() override {
    if (form_ && form_->isVisible()) form_->close();
    // The check-out drivers hold references to windows under the form, so they are dropped before
    // the form itself.
    checkOuts_.clear();
    form_.reset();
  }
  void CloseKeepingTheForm() override { form_->close(); }
  bool Closed() override { return !form_->isVisible(); }

  void Click(const std::string& button) override {
    // Named searches the whole tree under the form by object name, so nested controls are found
    // too.
    QWidget* widget = Named<QWidget>(button);
    ASSERT_NE(widget, nullptr) << button;
    QTest::mouseClick(widget, Qt::LeftButton);
  }

  // Replaces the field's text by typing, as the operator would.
  void Type(const std::string& edit, const std::string& text) override {
    auto* field = Named<QLineEdit>(edit);
    ASSERT_NE(field, nullptr) << edit;
    QTest::mouseClick(field, Qt::LeftButton);
    // Ctrl+A and Delete empty the field before typing. The final assert fails if the field does
    // not hold exactly the typed text.
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, QString::fromStdString(text));
    ASSERT_EQ(field->text().toStdString(), text);
  }

  std::string TextOf(const std::string& control) override {
    QWidget* widget = Named<QWidget>(control);
    // The order of checks matters. Edits and memos give their plain text, and any other widget
    // falls back to its "text" property, as labels and buttons have. An unknown name records a
    // failure and gives an empty string.
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) return edit->text().toStdString();
    if (auto* memo = qobject_cast<QPlainTextEdit*>(widget))
      return memo->toPlainText().toStdString();
    if (auto* log = qobject_cast<LogMemo*>(widget)) return log->toPlainText().toStdString();
    if (widget != nullptr) return widget->property("text").toString().toStdString();
    ADD_FAILURE() << "no control " << control;
    return {};
  }

  std::vector<std::string> BoardLines() override {
    std::vector<std::string> lines;
    QListWidget* list = List();
    // A board list that is not found gives no lines instead of failing.
    for (int i = 0; list != nullptr && i < list->count(); ++i)
      lines.push_back(list->item(i)->text().toStdString());
    return lines;
  }

  void ClickBoard(int row, Modifiers modifiers) override {
    QListWidget* list = List();
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list->item(row), nullptr) << row;
    // Item rects are in viewport coordinates, so the click is sent to the viewport, at the item's
    // centre.
    const QRect rect = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, QtModifiers(modifiers), rect.center());
  }

  int SelectedBoard() override { return form_->SelectedIndex(); }

  void OnDetailsRebuilt(std::function<void(int)> observer) override {
    // The form is the connection's context, so the observer is disconnected when the form is
    // destroyed.
    QObject::connect(form_.get(), &TForm1::DetailsRebuilt, form_.get(), std::move(observer));
  }

  std::vector<std::string> LinesOf(const std::string& memo) override {
    const QString text = QString::fromStdString(TextOf(memo));
    std::vector<std::string> lines;
    // An empty memo gives no lines rather than a single empty one. Otherwise the text is split at
    // each "\n".
    if (!text.isEmpty()) {
      for (const QString& l : text.split(QLatin1Char('\n'))) lines.push_back(l.toStdString());
    }
    return lines;
  }

  std::vector<std::string> LogLines() override {
    // The queue is drained first, so lines still waiting in it appear in the memo before it is
    // read.
    form_->DrainLogNow();
    return LinesOf("Memo1");
  }
  int ShownLogLineCount() override {
    auto* log = Named<LogMemo>("Memo1");
    // A memo with no text counts as showing no lines, whatever LineCount reports for it.
    if (log == nullptr || log->Text().Length() == 0) return 0;
    return static_cast<int>(log->Text().LineCount());
  }
  void AppendLogLine(const std::string& line) override { form_->AppendLogLine(line); }
  void DrainLog() override { form_->DrainLogNow(); }
  std::size_t LogPending() override { return form_->LogQueue()->Pending(); }
  // Qt delivers only the events posted before the call: the wake, not the drains it posts.
  void DeliverLogWake() override { QCoreApplication::sendPostedEvents(form_.get()); }

  std::optional<designer::Kind> KindOf(const std::string& control) override {
    QWidget* w = Named<QWidget>(control);
    // LogMemo is reported as a memo alongside QPlainTextEdit. A widget of any other class, or a
    // missing one, gives nullopt.
    if (qobject_cast<QListWidget*>(w) != nullptr) return designer::Kind::List;
    if (qobject_cast<QPlainTextEdit*>(w) != nullptr || qobject_cast<LogMemo*>(w) != nullptr)
      return designer::Kind::Memo;
    if (qobject_cast<QLineEdit*>(w) != nullptr) return designer::Kind::Edit;
    if (qobject_cast<QPushButton*>(w) != nullptr) return designer::Kind::Button;
    if (qobject_cast<QLabel*>(w) != nullptr) return designer::Kind::Label;
    return std::nullopt;
  }
  bool OnTheForm(const std::string& control) override {
    QWidget* w = Named<QWidget>(control);
    // Only a direct child of the form counts, not a widget nested inside another control.
    return w != nullptr && w->parentWidget() == form_.get();
  }
  Place PlaceOf(const std::string& control) override {
    QWidget* w = Named<QWidget>(control);
    if (w == nullptr) return {};
    return {w->x(), w->y(), w->width(), w->height()};
  }
  int TextWidth(const std::string& control, const std::string& text) override {
    QWidget* w = Named<QWidget>(control);
    // The width is measured in the control's own font. A missing control gives 0.
    return w != nullptr ? w->fontMetrics().horizontalAdvance(QString::fromStdString(text)) : 0;
  }
  Font FontOf(const std::string& control) override {
    QWidget* w = Named<QWidget>(control);
    if (w == nullptr) return {};
    return {w->font().family().toStdString(), w->font().pixelSize()};
  }
  bool IsShown(const std::string& control) override {
    QWidget* w = Named<QWidget>(control);
    return w != nullptr && w->isVisible();
  }
  bool AlwaysShowsVerticalScrollBar(const std::string& memo) override {
    auto* m = Named<QAbstractScrollArea>(memo);
    // Both must hold: the policy keeps the bar on, and the bar is actually shown.
    return m != nullptr && m->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn &&
           m->verticalScrollBar()->isVisible();
  }
  bool IsReadOnly(const std::string& memo) override {
    // A LogMemo answers for itself first. Otherwise the control must be a read-only
    // QPlainTextEdit.
    if (auto* log = Named<LogMemo>(memo)) return log->isReadOnly();
    auto* m = Named<QPlainTextEdit>(memo);
    return m != nullptr && m->isReadOnly();
  }
  std::string Caption() override { return form_->windowTitle().toStdString(); }
  Place ClientArea() override { return {0, 0, form_->width(), form_->height()}; }
  // A fixed-size window has equal minimum and maximum sizes.
  bool Resizable() override { return form_->minimumSize() != form_->maximumSize(); }
  bool BackgroundIsButtonFace() override {
    return form_->palette().color(QPalette::Window) == form_->palette().color(QPalette::Button);
  }

  std::vector<std::string> TabChain() override {
    std::vector<std::string> chain;
    // The walk starts at the board list and follows nextInFocusChain until it comes back around.
    // Only widgets whose policy includes TabFocus are recorded. The cap of 64 ends the walk if the
    // chain never returns to its start.
    QWidget* first = List();
    QWidget* w = first;
    do {
      if (w->focusPolicy() & Qt::TabFocus) chain.push_back(w->objectName().toStdString());
      w = w->nextInFocusChain();
    } while (w != first && chain.size() < 64);
    return chain;
  }
  bool TakesFocus(const std::string& control) override {
    QWidget* w = Named<QWidget>(control);
    return w != nullptr && w->focusPolicy() != Qt::NoFocus;
  }
  void Focus(const std::string& control) override {
    QWidget* w = Named<QWidget>(control);
    ASSERT_NE(w, nullptr) << control;
    form_->activateWindow();
    // The wait's result is not checked. A control that cannot take focus shows up in later reads
    // of FocusName.
    w->setFocus(Qt::OtherFocusReason);
    ProcessEventsUntil([w] { return w->hasFocus(); });
  }
  std::string FocusName() override {
    QWidget* focus = QApplication::focusWidget();
    // A focus widget outside the form, such as one in a check-out window, reports "(none)".
    if (focus == nullptr || !form_->isAncestorOf(focus)) return "(none)";
    return focus->objectName().toStdString();
  }
  void PressKey(Key key, Modifiers modifiers) override {
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus != nullptr ? focus : form_.get(), QtKey(key), QtModifiers(modifiers));
  }

  std::unique_ptr<BoxAnswer> AnswerNextBox() override { return std::make_unique<QtBoxAnswer>(); }
  std::string BoxTitle() override {
    return QGuiApplication::applicationDisplayName().toStdString();
  }
  bool BoxOpen() override { return QApplication::activeModalWidget() != nullptr; }
  void ShowDefaultErrorReport(const std::string& message) override {
    TForm1::ShowDefaultErrorReport(form_.get(), QString::fromLocal8Bit(message));
  }

  bool LedTimerEnabled() override { return Timer() != nullptr && Timer()->Enabled(); }
  bool LedTimerActive() override { return Timer() != nullptr && Timer()->Active(); }
  // Timer3 is looked up on each call. If it is absent, Timer() records a failure and these give
  // false or -1.
  int LedTimerInterval() override { return Timer() != nullptr ? Timer()->Interval() : -1; }

  void DoubleClickBoard(int row) override {
    QListWidget* list = List();
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list->item(row), nullptr) << row;
    const QPoint at = list->visualItemRect(list->item(row)).center();
    // A plain click at the item's centre comes first, then the double click at the same point.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  }
  void PressOnBoardList(char letter, Modifiers modifiers) override {
    QListWidget* list = List();
    form_->activateWindow();
    list->setFocus();
    ProcessEventsUntil([list] { return list->hasFocus(); });
    // The letter maps to its key the same way as the uppercase mapping in the check-out driver.
    QTest::keyClick(list, static_cast<Qt::Key>(Qt::Key_A + (letter - 'A')), QtModifiers(modifiers));
  }
  bool FormBecomesActive() override {
    return ProcessEventsUntil([this] { return QApplication::activeWindow() == form_.get(); },
                              10000);
  }
  // The menu is modal: read once it is up, then its item chosen with the keyboard.
  MenuItem ChooseFirstBoardMenuItem() override {
    MenuItem item;
    // The zero-delay shot runs inside the menu's own event loop, started by the sendEvent below.
    // item is captured by reference, which works because that send returns only after the menu
    // closes. If no popup is active, seen stays false.
    QTimer::singleShot(0, [&item] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (menu == nullptr) return;
      item.seen = true;
      item.text = menu->actions().at(0)->text().toStdString();
      item.enabled = menu->actions().at(0)->isEnabled();
      // The menu was opened from the keyboard. Down then Return are the keys used to choose its
      // first item.
      QTest::keyClick(menu, Qt::Key_Down);
      QTest::keyClick(menu, Qt::Key_Return);
    });
    QListWidget* list = List();
    // The keyboard-reason event is sent to the list's viewport at point (4, 4).
    QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(4, 4),
                              list->viewport()->mapToGlobal(QPoint(4, 4)));
    QApplication::sendEvent(list->viewport(), &menuKey);
    return item;
  }
  CheckOutDriver* OpenCheckOut(int index) override { return Wrap(form_->OpenCheckOut(index)); }
  CheckOutDriver* CheckOutAt(int index) override { return Wrap(form_->CheckOutAt(index)); }

  bool PumpUntil(const std::function<bool()>& done, int timeoutMs) override {
    return ProcessEventsUntil(done, timeoutMs);
  }
  void PumpFor(int ms) override {
    QElapsedTimer clock;
    clock.start();
    // The timeout is ms + 1000, so the elapsed clock ends the wait rather than the deadline.
    ProcessEventsUntil([&] { return clock.elapsed() >= ms; }, ms + 1000);
  }

 private:
  static Qt::KeyboardModifiers QtModifiers(Modifiers modifiers) {
    // Only Shift and Control are carried over. All other modifiers are dropped.
    Qt::KeyboardModifiers held = Qt::NoModifier;
    if (modifiers.shift) held |= Qt::ShiftModifier;
    if (modifiers.control) held |= Qt::ControlModifier;
    return held;
  }
  static Qt::Key QtKey(Key key) {
    switch (key) {
      case Key::kTab:
        return Qt::Key_Tab;
      case Key::kUp:
        return Qt::Key_Up;
      case Key::kDown:
        return Qt::Key_Down;
    }
    // Covers Tab, Up and Down. Any other key value comes out as Key_unknown.
    return Qt::Key_unknown;
  }

  template <class Widget>
  Widget* Named(const std::string& name) const {
    // The result is null when no child has the name, or when the one that does is not of type
    // Widget.
    return form_->findChild<Widget*>(QString::fromStdString(name));
  }
  QListWidget* List() const { return Named<QListWidget>("ListBox1"); }
  UiTimer* Timer() const {
    auto* timer = form_->findChild<UiTimer*>(QStringLiteral("Timer3"));
    EXPECT_NE(timer, nullptr);
    return timer;
  }

  // One driver a board's open window, made again when the board's window is another; a
  // window is driven once it is on screen.
  CheckOutDriver* Wrap(CheckOutWindow* window) {
    if (window == nullptr) return nullptr;
    // The entry is keyed by the window's board line and made empty on first use. The QPointer
    // turns null once its window is destroyed. So a board whose window was closed and opened again
    // gets a new driver for the new window.
    auto& [driven, driver] = checkOuts_[window->BoardLine()];
    if (driven.data() != window || !driver) {
      EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
      driven = window;
      driver = MakeQtCheckOutDriver(*window);
    }
    return driver.get();
  }

  std::unique_ptr<TForm1> form_;
  // Holds one entry per board line: the window last driven, watched by a QPointer, and the driver
  // made for it.
  std::map<int, std::pair<QPointer<CheckOutWindow>, std::unique_ptr<CheckOutDriver>>> checkOuts_;
};

}  // namespace

std::unique_ptr<WindowDriver> MakeWindowDriver() {
  return std::make_unique<QtWindowDriver>();
}

}  // namespace window_test
