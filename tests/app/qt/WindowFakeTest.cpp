// The window's lifecycle over the recording fake: loading into the board list, loading
// errors, the close sequence, the error wrapper and the real modal boxes.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <thread>

#include "EventLogQueue.h"

#include "FPCuser.h"
#include "UiTimer.h"
#include "WindowOnFake.h"

namespace {

std::vector<std::string> ItemTexts(const QListWidget* list) {
  std::vector<std::string> out;
  for (int i = 0; i < list->count(); ++i) out.push_back(list->item(i)->text().toStdString());
  return out;
}

// The calls made after the last call of the loading phase.
std::vector<std::string> CallsAfter(const std::vector<std::string>& calls, std::size_t from) {
  return {calls.begin() + static_cast<std::ptrdiff_t>(from), calls.end()};
}

TEST_F(WindowOnFake, LoadListsEveryBoardInDeviceListOrder) {
  fake_.boards = {{"00A1B2", 7, MakeCaps(64, 128, 16)},
                  {"\xC3\x84X9", 9, MakeCaps(0, 32, 0)},  // 8-bit identifier, local code page
                  {"0F0F0F", 11, MakeCaps(32, 16, 4)}};
  TForm1& form = Open();
  EXPECT_EQ(ItemTexts(form.ListBox1),
            (std::vector<std::string>{"00A1B2 64 LEDs/128 switches/16 7Seg",
                                      "\xC3\x84X9 0 LEDs/32 switches/0 7Seg",
                                      "0F0F0F 32 LEDs/16 switches/4 7Seg"}));
  EXPECT_TRUE(boxes_.empty());
  EXPECT_EQ(Registry().CardList.size(), 3u);
  // Nothing selected yet, nothing shown.
  EXPECT_EQ(form.SelectedIndex(), -1);
  EXPECT_TRUE(form.memo2->toPlainText().isEmpty());
  EXPECT_TRUE(form.Memo1->toPlainText().isEmpty());
  EXPECT_EQ(fake_.CallsStartingWith("OpenControllers").size(), 1u);
}

struct LoadErrorRow {
  const char* name;
  CorvalaResult FakeDevice::*result;
  CorvalaResult code;
  const char* message;
};

class WindowLoadError : public WindowOnFake, public ::testing::WithParamInterface<LoadErrorRow> {};

TEST_P(WindowLoadError, ShowsOneBoxWithCodeThenRunsEmpty) {
  const LoadErrorRow& row = GetParam();
  fake_.boards = {{"00A1B2", 7, MakeCaps(64, 128, 16, 8)}};
  fake_.*row.result = row.code;
  TForm1& form = Open();
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].toStdString(), row.message);
  EXPECT_EQ(form.ListBox1->count(), 0);
  EXPECT_TRUE(Registry().BoardHandles.empty());
  const std::size_t loaded = fake_.Calls().size();

  // The window works: every command finds no board and does nothing.
  form.Edit3->setText(QStringLiteral("oops"));
  for (QPushButton* b : {form.Button1, form.Button2, form.Button3, form.Button4, form.Button5,
                         form.Button6, form.Button7})
    QTest::mouseClick(b, Qt::LeftButton);
  form.ListBox1Click();
  QCoreApplication::processEvents();
  EXPECT_TRUE(reports_.empty());
  EXPECT_TRUE(form.Memo1->toPlainText().isEmpty());
  EXPECT_TRUE(form.memo2->toPlainText().isEmpty());
  EXPECT_EQ(fake_.Calls().size(), loaded);

  form.close();
  EXPECT_EQ(CallsAfter(fake_.Calls(), loaded), std::vector<std::string>{"CloseControllers"});
  EXPECT_EQ(boxes_.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Loading, WindowLoadError,
    ::testing::Values(LoadErrorRow{"Open", &FakeDevice::openResult, -3,
                                   "Error cannot connect to Nemvik cards: -3"},
                      LoadErrorRow{"ListSize", &FakeDevice::listSizeResult, 5,
                                   "Error cannot initiatedevice list: 5"},
                      LoadErrorRow{"List", &FakeDevice::listResult, 2147483647,
                                   "Error cannot get device list: 2147483647"}),
    [](const ::testing::TestParamInfo<LoadErrorRow>& p) { return std::string(p.param.name); });

TEST_F(WindowOnFake, CloseUnbindsEveryHandleInRegistryOrderThenClosesOnce) {
  // Two entries share handle 7: it is unbound once for each, in registry order.
  fake_.boards = {{"B1", 9, MakeCaps(1, 1, 1)},
                  {"B2", 7, MakeCaps(1, 1, 1)},
                  {"B3", 7, MakeCaps(1, 1, 1)},
                  {"B4", 3, MakeCaps(1, 1, 1)}};
  TForm1& form = Open();
  const std::size_t loaded = fake_.Calls().size();
  EXPECT_TRUE(form.close());
  EXPECT_EQ(CallsAfter(fake_.Calls(), loaded),
            (std::vector<std::string>{"UnBind 9", "UnBind 7", "UnBind 7", "UnBind 3",
                                      "CloseControllers"}));
  // A second close request changes nothing.
  form.show();
  form.close();
  EXPECT_EQ(fake_.Calls().size(), loaded + 5);
}

TEST_F(WindowOnFake, CloseWhileTheLedTestRunsStopsItsTicks) {
  fake_.boards = {{"00A1B2", 7, MakeCaps(4, 0, 0)}};
  TForm1& form = Open();
  ClickRow(0);
  form.Edit6->setText(QStringLiteral("1"));
  QTest::mouseClick(form.Button10, Qt::LeftButton);
  ASSERT_TRUE(ProcessEventsUntil([&] { return !fake_.CallsStartingWith("LED_Set").empty(); }));
  form.close();
  const std::vector<std::string> calls = fake_.Calls();
  ASSERT_EQ(calls.back(), "CloseControllers");
  QTest::qWait(30);
  EXPECT_EQ(fake_.Calls().size(), calls.size());
  EXPECT_FALSE(form.Timer3->Enabled());
}

TEST_F(WindowOnFake, ConversionErrorEndsOnlyThatHandler) {
  fake_.boards = {{"00A1B2", 7, MakeCaps(64, 0, 0)}};
  TForm1& form = Open();
  ClickRow(0);
  fake_.ClearCalls();
  form.Edit3->setText(QStringLiteral("12x"));
  QTest::mouseClick(form.Button2, Qt::LeftButton);
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_EQ(reports_[0], QStringLiteral("'12x' is not a valid integer value"));
  EXPECT_TRUE(fake_.Calls().empty());
  // The window goes on: the next press with a good number makes its call.
  form.Edit3->setText(QStringLiteral("12"));
  QTest::mouseClick(form.Button2, Qt::LeftButton);
  EXPECT_EQ(fake_.Calls(), std::vector<std::string>{"LED_Set 7 12 1"});
  EXPECT_EQ(reports_.size(), 1u);
}

TEST_F(WindowOnFake, AnalogLineGoesToTheEventLogInOrderWithOtherLines) {
  fake_.boards = {{"00A1B2", 7, MakeCaps(0, 8, 0)}};
  fake_.analogValue = 512;
  TForm1& form = Open();
  ClickRow(0);
  ASSERT_NE(fake_.callback, nullptr);
  fake_.callback(7, 3, 1);
  QTest::mouseClick(form.Button4, Qt::LeftButton);
  fake_.callback(7, 3, 0);
  form.DrainLogNow();
  EXPECT_EQ(Lines(form.Memo1->toPlainText()),
            (std::vector<std::string>{"00A1B2  SW:3  Dir:1", "00A1B2  Analog Value:512 0",
                                      "00A1B2  SW:3  Dir:0"}));
}

TEST_F(WindowOnFake, LinesAfterTheWindowIsGoneAreDropped) {
  fake_.boards = {{"00A1B2", 7, MakeCaps(0, 8, 0)}};
  Open();
  std::shared_ptr<EventLogQueue> queue = form_->LogQueue();
  CorvalaSwitchCallback callback = fake_.callback;
  ASSERT_NE(callback, nullptr);
  form_.reset();
  // The library's thread may still deliver: the line finds a closed queue.
  bool answered = false;
  std::thread library([&] { answered = callback(7, 1, 1); });
  library.join();
  EXPECT_TRUE(answered);
  EXPECT_EQ(queue->Pending(), 0u);
  QCoreApplication::processEvents();
}

// The simulator link's area for this test program alone: test programs run side by side.
std::string TestLinkName() {
  return "/corvala-fsim-test-" + std::to_string(::getpid());
}

// A published simulator interface is opened once by FormCreate, with any version accepted.
TEST_F(WindowOnFake, FormCreateOpensThePublishedSimulatorLink) {
  FPC_Close();
  const std::string name = TestLinkName();
  ::shm_unlink(name.c_str());  // left over by an earlier run that did not finish
  const int fd = ::shm_open(name.c_str(), O_CREAT | O_EXCL | O_RDWR, 0600);
  ASSERT_GE(fd, 0);
  const FpcLinkHeader header{kFpcLinkMagic, 3};
  ASSERT_EQ(::ftruncate(fd, sizeof header), 0);
  ASSERT_EQ(::pwrite(fd, &header, sizeof header, 0), static_cast<ssize_t>(sizeof header));
  ::close(fd);
  TForm1Options options;
  options.simulatorLinkName = name;
  Open(std::move(options));
  EXPECT_TRUE(FPC_IsOpen());
  EXPECT_EQ(FPC_SimVersion(), 3u);
  ::shm_unlink(name.c_str());
  FPC_Close();
}

TEST_F(WindowOnFake, NoSimulatorChangesNothing) {
  FPC_Close();
  fake_.boards = {{"00A1B2", 7, MakeCaps(1, 1, 1)}};
  TForm1Options options;
  options.simulatorLinkName = TestLinkName();
  TForm1& form = Open(std::move(options));
  EXPECT_FALSE(FPC_IsOpen());
  EXPECT_TRUE(boxes_.empty());
  EXPECT_EQ(form.ListBox1->count(), 1);
}

// The real boxes: the test finds the modal box, reads it and presses its OK button.
struct SeenBox {
  QString title, text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  bool seen = false;
};

std::shared_ptr<SeenBox> PressOkOnNextBox() {
  auto seen = std::make_shared<SeenBox>();
  auto* poll = new QTimer(&QtTestApp());
  QObject::connect(poll, &QTimer::timeout, poll, [poll, seen] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible()) return;
    seen->seen = true;
    seen->title = box->windowTitle();
    seen->text = box->text();
    seen->icon = box->icon();
    poll->stop();
    poll->deleteLater();
    QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
  });
  poll->start(10);
  return seen;
}

class WindowRealBoxes : public WindowOnFake {
 protected:
  // The window with the program's own modal boxes.
  TForm1& OpenWithRealBoxes() {
    TForm1Options options;
    options.errorBox = [this](const QString& t) { TForm1::ShowErrorBox(form_.get(), t); };
    options.errorReport = [this](const QString& t) {
      TForm1::ShowDefaultErrorReport(form_.get(), t);
    };
    return Open(std::move(options));
  }
};

TEST_F(WindowRealBoxes, LoadingErrorIsAModalBoxWithOk) {
  fake_.openResult = 42;
  std::shared_ptr<SeenBox> box = PressOkOnNextBox();
  TForm1& form = OpenWithRealBoxes();
  ASSERT_TRUE(box->seen);
  EXPECT_EQ(box->text, QStringLiteral("Error cannot connect to Nemvik cards: 42"));
  EXPECT_EQ(box->title, QGuiApplication::applicationDisplayName());
  EXPECT_EQ(form.ListBox1->count(), 0);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(WindowRealBoxes, DefaultErrorReportHasAnErrorIconAndAFinalStop) {
  fake_.boards = {{"00A1B2", 7, MakeCaps(8, 0, 0)}};
  TForm1& form = OpenWithRealBoxes();
  ClickRow(0);
  fake_.ClearCalls();
  form.Edit3->setText(QStringLiteral(" $"));
  std::shared_ptr<SeenBox> box = PressOkOnNextBox();
  QTest::mouseClick(form.Button3, Qt::LeftButton);
  ASSERT_TRUE(box->seen);
  EXPECT_EQ(box->text, QStringLiteral("' $' is not a valid integer value."));
  EXPECT_EQ(box->icon, QMessageBox::Critical);
  EXPECT_EQ(box->title, QGuiApplication::applicationDisplayName());
  EXPECT_TRUE(fake_.Calls().empty());
  // A message that already ends in a stop gets no second one.
  box = PressOkOnNextBox();
  TForm1::ShowDefaultErrorReport(&form, QStringLiteral("Done."));
  EXPECT_EQ(box->text, QStringLiteral("Done."));
}

}  // namespace
