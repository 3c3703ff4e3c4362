// The manual commands driven through the real window: text typed into the edit fields, mouse
// clicks on the buttons and the board list, over the recording fake and over the simulated
// library that the window loads by name.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "CommandBackends.h"
#include "CommandRows.h"
#include "LedSpeedTest.h"
#include "QtTestApp.h"
#include "UiTimer.h"
#include "Unit1.h"

using namespace commands_test;

#if defined(__SANITIZE_ADDRESS__)
// fontconfig keeps a cache it never frees, for as long as the process lives; it is none of
// ours and would fail every run under LeakSanitizer.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
  // LeakSanitizer reads this at start, and the leak: pattern makes it ignore leaks whose stack
  // passes through libfontconfig.
  return "leak:libfontconfig.so\n";
}
#endif

namespace {

// A field or button of the window by its designer name.
QLineEdit* FieldNamed(TForm1& form, const char* name) {
  // Looks up the child by its object name; a missing control fails the test but still returns null
  // to the caller.
  auto* edit = form.findChild<QLineEdit*>(QString::fromLatin1(name));
  EXPECT_NE(edit, nullptr) << name;
  return edit;
}
QPushButton* ButtonNamed(TForm1& form, const char* name) {
  auto* button = form.findChild<QPushButton*>(QString::fromLatin1(name));
  EXPECT_NE(button, nullptr) << name;
  return button;
}

// This class has no SetUp: each test or subclass calls Open with the backend it wants. Tests then
// drive only the window, and the backend's recorded calls are compared afterwards.
class CommandsWindowBase : public ::testing::Test {
 protected:
  // Creates the window over the rack and runs FormCreate, as the program does.
  void Open(BackendKind kind) {
    QtTestApp();
    // The LED test state is cleared here and in TearDown, so a state left by one case does not
    // reach the next.
    SetLedTestState(false);
    kind_ = kind;
    TForm1Options options;
    options.errorBox = [this](const std::string& t) { boxes_.push_back(t); };
    options.errorReport = [this](const std::string& t) { reports_.push_back(t); };
    // With the fake, the window is given the fake's table and FakeBackend records the calls. With
    // the simulator, the window gets no table and loads the library by name, so both ways of
    // opening the window are exercised.
    if (kind_ == BackendKind::kFake) {
      auto fake = std::make_unique<FakeBackend>();
      fake->Prepare();
      // fake_ is a plain pointer kept for the fake-only tests; backend_ owns the object.
      fake_ = fake.get();
      backend_ = std::move(fake);
      options.table = &FakeDevice::Table();
    } else {
      // The window finds and loads the simulated library itself, as the program does.
      DefineSimRack();
      backend_ = std::make_unique<SimBackend>();
    }
    form_ = std::make_unique<TForm1>(std::move(options));
    form_->FormCreate();
    form_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
    ASSERT_EQ(form_->Control<QListWidget>("ListBox1")->count(), kRackSize);
    ASSERT_TRUE(boxes_.empty()) << boxes_.front();
    // Calls made while opening are dropped, so each test compares only what its own clicks caused.
    backend_->ClearCalls();
  }

  // The window is closed and destroyed before the registry is released, and the backend is
  // finished last. If Open never ran, form_ and backend_ are null and only the shared state is
  // reset.
  void TearDown() override {
    if (form_) form_->close();
    form_.reset();
    ReleaseRegistry();
    if (backend_) backend_->Finish();
    SetLedTestState(false);
  }

  void ClickRow(int row) {
    QListWidget* list = form_->Control<QListWidget>("ListBox1");
    const QRect rect = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    // Asserting the selection makes a click that missed the item rectangle fail here rather than
    // in a later expectation.
    ASSERT_EQ(form_->SelectedIndex(), row);
  }
  // Replaces the field's text by typing, as the operator would.
  void Type(const char* name, const std::string& text) { Type(FieldNamed(*form_, name), text); }
  // Ctrl+A then Delete empty the field, so the typed text replaces what was there instead of
  // extending it. The assert catches typing that did not produce exactly the given text.
  void Type(QLineEdit* edit, const std::string& text) {
    QTest::mouseClick(edit, Qt::LeftButton);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, QString::fromStdString(text));
    ASSERT_EQ(edit->text().toStdString(), text);
  }
  void Click(const char* name) { QTest::mouseClick(ButtonNamed(*form_, name), Qt::LeftButton); }

  std::vector<std::string> Calls() { return backend_->Calls(); }
  // DrainLogNow is called first, so lines still queued for the event log are in Memo1 before it is
  // read. Empty text gives no lines, because splitting it would give one empty line.
  std::vector<std::string> LogLines() {
    form_->DrainLogNow();
    const QString text = form_->Control<QPlainTextEdit>("Memo1")->toPlainText();
    std::vector<std::string> lines;
    if (!text.isEmpty()) {
      for (const QString& l : text.split(QLatin1Char('\n'))) lines.push_back(l.toStdString());
    }
    return lines;
  }
  // Runs the event loop until the device has seen at least n calls (bounded).
  bool WaitForCalls(std::size_t n, int timeoutMs = 10000) {
    // Runs event-loop passes and checks Calls() until n calls are seen or timeoutMs ends, then
    // returns whether the count was reached.
    return ProcessEventsUntil([&] { return Calls().size() >= n; }, timeoutMs);
  }
  void Spin(int milliseconds) {
    QElapsedTimer clock;
    clock.start();
    // The extra second only bounds the wait; the condition ends the loop once the clock passes the
    // given time.
    ProcessEventsUntil([&] { return clock.elapsed() >= milliseconds; }, milliseconds + 1000);
  }

  BackendKind kind_ = BackendKind::kFake;
  std::unique_ptr<Backend> backend_;
  FakeBackend* fake_ = nullptr;
  std::unique_ptr<TForm1> form_;
  std::vector<std::string> boxes_;
  std::vector<std::string> reports_;
};

// Names a case after its backend alone, for suites with one parameter.
std::string BackendTestName(const ::testing::TestParamInfo<BackendKind>& p) {
  return BackendName(p.param);
}

// --- the seven buttons ------------------------------------------------------------------------

class CommandsWindowButtons
    : public CommandsWindowBase,
      public ::testing::WithParamInterface<std::tuple<BackendKind, ButtonRow>> {};

// Each row selects a board, types into its fields and clicks one button, then expects exactly that
// row's calls and no report.
TEST_P(CommandsWindowButtons, TypedTextAndAClickMakeTheRowsCall) {
  const auto& [kind, row] = GetParam();
  Open(kind);
  ClickRow(row.board);
  for (const auto& [field, text] : row.typed) Type(field, text);
  Click(row.button);
  EXPECT_EQ(Calls(), row.expected);
  EXPECT_TRUE(reports_.empty()) << reports_.front();
}

// Every button row runs on both backends, and each case is named backend, underscore, then row
// name.
INSTANTIATE_TEST_SUITE_P(Table, CommandsWindowButtons,
                         ::testing::Combine(::testing::Values(BackendKind::kFake,
                                                              BackendKind::kSim),
                                            ::testing::ValuesIn(kButtonRows)),
                         [](const auto& p) {
                           return std::string(BackendName(std::get<0>(p.param))) + "_" +
                                  std::get<1>(p.param).name;
                         });

class CommandsWindow : public CommandsWindowBase,
                       public ::testing::WithParamInterface<BackendKind> {
 protected:
  void SetUp() override { Open(GetParam()); }
};

constexpr const char* kAllFields[] = {"Edit1", "Edit2", "Edit3", "Edit4", "Edit5"};
constexpr const char* kCommandButtons[] = {"Button1", "Button2", "Button3", "Button4",
                                           "Button5", "Button6", "Button7"};

// With no board selected, text in every field and a click on each button make no call, report or
// log line.
TEST_P(CommandsWindow, WithoutASelectedBoardNoButtonDoesAnything) {
  ASSERT_EQ(form_->SelectedIndex(), -1);
  for (const char* field : kAllFields) Type(field, "abc");
  for (const char* button : kCommandButtons) Click(button);
  EXPECT_TRUE(Calls().empty());
  EXPECT_TRUE(reports_.empty());
  EXPECT_TRUE(LogLines().empty());
}

class CommandsWindowBadText
    : public CommandsWindowBase,
      public ::testing::WithParamInterface<std::tuple<BackendKind, BadTextRow>> {};

TEST_P(CommandsWindowBadText, ReportsTheMessageAndMakesNoCall) {
  const auto& [kind, row] = GetParam();
  Open(kind);
  ClickRow(kFullBoard);
  Type(row.field, row.text);
  Click(row.button);
  // Bad text yields exactly the row's one report and no device call.
  EXPECT_EQ(reports_, std::vector<std::string>{row.report});
  EXPECT_TRUE(Calls().empty());
  // The window goes on: the next command works.
  Type("Edit3", "4");
  Click("Button2");
  // The same board then takes a valid command: 4 typed into Edit3 and Button2 give one LED_Set
  // call with board 0's handle, 4 and 1.
  EXPECT_EQ(Calls(), std::vector<std::string>{"LED_Set " + H(0) + " 4 1"});
}

INSTANTIATE_TEST_SUITE_P(Table, CommandsWindowBadText,
                         ::testing::Combine(::testing::Values(BackendKind::kFake,
                                                              BackendKind::kSim),
                                            ::testing::ValuesIn(kBadTextRows)),
                         [](const auto& p) {
                           return std::string(BackendName(std::get<0>(p.param))) + "_" +
                                  std::get<1>(p.param).name;
                         });

// --- the analog line in the event log ---------------------------------------------------------

TEST_F(CommandsWindowBase, AnalogLinesFromTheFakeReachTheEventLog) {
  Open(BackendKind::kFake);
  FakeDevice& fake = fake_->Fake();
  // The first line shows the fake's value 512 and result 0. With writes off and result 8, the
  // second board's line shows value 0 and result 8.
  fake.analogValue = 512;
  ClickRow(kFullBoard);
  Click("Button4");
  fake.analogWrites = false;
  fake.analogResult = 8;
  ClickRow(kSwitchBoard);
  Click("Button4");
  EXPECT_EQ(LogLines(),
            (std::vector<std::string>{"00A1B2  Analog Value:512 0", "00C3D4  Analog Value:0 8"}));
}

TEST_F(CommandsWindowBase, AnalogLinesFromTheSimulatorShowValueOrFailureCode) {
  Open(BackendKind::kSim);
  // The digit board reads 300. The switch board's read fails, and its line shows value 0 followed
  // by the failure code that the simulator journaled.
  ASSERT_EQ(CorvalaSim_SetAnalog(kDigitBoard, 300), 0);
  ClickRow(kDigitBoard);
  Click("Button4");
  ClickRow(kSwitchBoard);
  Click("Button4");
  const std::vector<CorvalaSimCall> journal = SimJournal();
  // The journal holds only the two reads made after Open.
  ASSERT_EQ(journal.size(), 2u);
  EXPECT_NE(journal[1].result, API_RESULT_OK);
  EXPECT_EQ(LogLines(), (std::vector<std::string>{
                            "01E5F6  Analog Value:300 0",
                            "00C3D4  Analog Value:0 " + std::to_string(journal[1].result)}));
}

// Cases without a table row run once on each backend.
INSTANTIATE_TEST_SUITE_P(Backends, CommandsWindow,
                         ::testing::Values(BackendKind::kFake, BackendKind::kSim), BackendTestName);

}  // namespace
