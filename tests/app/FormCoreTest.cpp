// The form core's lifecycle over the recording fake: loading into the board list, loading
// errors, the close sequence, the error wrapper and the simulator link.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <thread>

#include "EventLogQueue.h"
#include "FPCuser.h"
#include "FormCoreOnFake.h"

namespace {

// The calls made after the last call of the loading phase.
std::vector<std::string> CallsAfter(const std::vector<std::string>& calls, std::size_t from) {
  // from must not exceed the number of calls, or the range is invalid.
  return {calls.begin() + static_cast<std::ptrdiff_t>(from), calls.end()};
}

TEST_F(FormCoreOnFake, LoadListsEveryBoardInDeviceListOrder) {
  fake_.boards = {{"00A1B2", 7, MakeCaps(64, 128, 16)},
                  {"\xC3\x84X9", 9, MakeCaps(0, 32, 0)},  // 8-bit identifier, kept as bytes
                  {"0F0F0F", 11, MakeCaps(32, 16, 4)}};
  Open();
  EXPECT_EQ(view_.boardLines, (std::vector<std::string>{"00A1B2 64 LEDs/128 switches/16 7Seg",
                                                        "\xC3\x84X9 0 LEDs/32 switches/0 7Seg",
                                                        "0F0F0F 32 LEDs/16 switches/4 7Seg"}));
  // The list is shown once, after every board has been read.
  EXPECT_EQ(view_.boardListsShown, 1);
  EXPECT_TRUE(view_.boxes.empty());
  EXPECT_EQ(Registry().CardList.size(), 3u);
  // Nothing selected yet, nothing shown.
  EXPECT_TRUE(view_.details.empty());
  EXPECT_TRUE(view_.logOps.empty());
  // Loading opens the controllers exactly once.
  EXPECT_EQ(fake_.CallsStartingWith("OpenControllers").size(), 1u);
}

struct LoadErrorRow {
  const char* name;
  // The FakeDevice member that holds one loading step's result, so each row picks which step
  // fails.
  CorvalaResult FakeDevice::*result;
  CorvalaResult code;
  const char* message;
};

class FormCoreLoadError : public FormCoreOnFake,
                          public ::testing::WithParamInterface<LoadErrorRow> {};

TEST_P(FormCoreLoadError, ShowsOneBoxWithCodeThenRunsEmpty) {
  const LoadErrorRow& row = GetParam();
  fake_.boards = {{"00A1B2", 7, MakeCaps(64, 128, 16, 8)}};
  // The chosen step is made to fail before the form is created.
  fake_.*row.result = row.code;
  TForm1Core& core = Open();
  ASSERT_EQ(view_.boxes.size(), 1u);
  EXPECT_EQ(view_.boxes[0], row.message);
  EXPECT_TRUE(view_.boardLines.empty());
  EXPECT_TRUE(Registry().BoardHandles.empty());
  // Every later command must add no call beyond this count.
  const std::size_t loaded = fake_.Calls().size();

  // The form works: with no line to select every command finds no board and does nothing,
  // whatever the edit fields hold.
  core.Button1Click(-1, "", "0");
  // Number texts that cannot convert raise no report here: with no board found, nothing is
  // converted.
  core.Button2Click(-1, "oops");
  core.Button3Click(-1, "oops");
  core.Button4Click(-1);
  core.Button5Click(-1, "0");
  core.Button6Click(-1, "");
  core.Button7Click(-1, "");
  core.ListBox1Click(-1);
  core.DrainLogNow();
  EXPECT_TRUE(view_.reports.empty());
  EXPECT_TRUE(view_.logOps.empty());
  EXPECT_TRUE(view_.details.empty());
  EXPECT_EQ(fake_.Calls().size(), loaded);

  core.FormClose();
  // Close only closes the controllers: no handle was kept, so there is none to unbind.
  EXPECT_EQ(CallsAfter(fake_.Calls(), loaded), std::vector<std::string>{"CloseControllers"});
  EXPECT_EQ(view_.boxes.size(), 1u);
}

// Each row fails one loading step; the largest 32-bit value shows that the code is printed in
// full.
INSTANTIATE_TEST_SUITE_P(
    Loading, FormCoreLoadError,
    ::testing::Values(LoadErrorRow{"Open", &FakeDevice::openResult, -3,
                                   "Error cannot connect to Nemvik cards: -3"},
                      LoadErrorRow{"ListSize", &FakeDevice::listSizeResult, 5,
                                   "Error cannot initiatedevice list: 5"},
                      LoadErrorRow{"List", &FakeDevice::listResult, 2147483647,
                                   "Error cannot get device list: 2147483647"}),
    [](const ::testing::TestParamInfo<LoadErrorRow>& p) { return std::string(p.param.name); });

TEST_F(FormCoreOnFake, CloseUnbindsEveryHandleInRegistryOrderThenClosesOnce) {
  // Two entries share handle 7: it is unbound once for each, in registry order.
  fake_.boards = {{"B1", 9, MakeCaps(1, 1, 1)},
                  {"B2", 7, MakeCaps(1, 1, 1)},
                  {"B3", 7, MakeCaps(1, 1, 1)},
                  {"B4", 3, MakeCaps(1, 1, 1)}};
  // Handles 9, 7, 7 and 3 in device list order.
  TForm1Core& core = Open();
  const std::size_t loaded = fake_.Calls().size();
  core.FormClose();
  EXPECT_EQ(CallsAfter(fake_.Calls(), loaded),
            (std::vector<std::string>{"UnBind 9", "UnBind 7", "UnBind 7", "UnBind 3",
                                      "CloseControllers"}));
  // A second close request changes nothing.
  core.FormClose();
  // The second close adds none of the five calls again.
  EXPECT_EQ(fake_.Calls().size(), loaded + 5);
}

TEST_F(FormCoreOnFake, CloseStopsTimer3BeforeTheFirstUnBind) {
  fake_.boards = {{"00A1B2", 7, MakeCaps(4, 0, 0)}};
  TForm1Core& core = Open();
  core.Button10Click("1");
  ASSERT_TRUE(view_.timer.Ticks());
  core.Timer3Timer(0);
  ASSERT_FALSE(fake_.CallsStartingWith("LED_Set").empty());
  const std::size_t beforeClose = fake_.Calls().size();
  std::size_t callsWhenStopped = 0;
  // The hook records the call count when close sets the view's LED timer; if that count equals the
  // one before close, the timer was stopped before any UnBind.
  view_.onLedTimer = [&](const TimerSettings&) { callsWhenStopped = fake_.Calls().size(); };
  core.FormClose();
  EXPECT_FALSE(view_.timer.enabled);
  EXPECT_FALSE(core.Timer3Settings().enabled);
  EXPECT_EQ(callsWhenStopped, beforeClose);
  EXPECT_EQ(fake_.Calls().back(), "CloseControllers");
}

TEST_F(FormCoreOnFake, CloseBeforeCreateDoesNothingAndCreateRunsOnce) {
  fake_.boards = {{"00A1B2", 7, MakeCaps(1, 1, 1)}};
  TForm1Options options;
  options.table = &FakeDevice::Table();
  core_ = std::make_unique<TForm1Core>(view_, std::move(options));
  // Close before create makes no library call and never sets the timer.
  core_->FormClose();
  EXPECT_TRUE(fake_.Calls().empty());
  EXPECT_EQ(view_.timerSets, 0);
  core_->FormCreate();
  const std::size_t loaded = fake_.Calls().size();
  // A second FormCreate makes no call and leaves the board list shown once.
  core_->FormCreate();
  EXPECT_EQ(fake_.Calls().size(), loaded);
  EXPECT_EQ(view_.boardListsShown, 1);
}

TEST_F(FormCoreOnFake, ConversionErrorEndsOnlyThatHandler) {
  fake_.boards = {{"00A1B2", 7, MakeCaps(64, 0, 0)}};
  TForm1Core& core = Open();
  fake_.ClearCalls();
  // "12x" is rejected whole: one report and no library call.
  core.Button2Click(0, "12x");
  ASSERT_EQ(view_.reports.size(), 1u);
  EXPECT_EQ(view_.reports[0], "'12x' is not a valid integer value");
  EXPECT_TRUE(fake_.Calls().empty());
  // The form goes on: the next press with a good number makes its call.
  core.Button2Click(0, "12");
  // LED 12 on handle 7 is set with value 1.
  EXPECT_EQ(fake_.Calls(), std::vector<std::string>{"LED_Set 7 12 1"});
  EXPECT_EQ(view_.reports.size(), 1u);
}

TEST_F(FormCoreOnFake, GivenSinksReplaceTheViewsBoxes) {
  // The open fails with 4, so the box goes to the given errorBox sink; the interval "x" is
  // reported through errorReport.
  fake_.openResult = 4;
  std::vector<std::string> boxes;
  std::vector<std::string> reports;
  TForm1Options options;
  options.errorBox = [&boxes](const std::string& t) { boxes.push_back(t); };
  options.errorReport = [&reports](const std::string& t) { reports.push_back(t); };
  TForm1Core& core = Open(std::move(options));
  core.Button10Click("x");
  EXPECT_EQ(boxes, std::vector<std::string>{"Error cannot connect to Nemvik cards: 4"});
  EXPECT_EQ(reports, std::vector<std::string>{"'x' is not a valid integer value"});
  EXPECT_TRUE(view_.boxes.empty());
  EXPECT_TRUE(view_.reports.empty());
}

TEST_F(FormCoreOnFake, AnalogLineGoesToTheEventLogInOrderWithOtherLines) {
  fake_.boards = {{"00A1B2", 7, MakeCaps(0, 8, 0)}};
  fake_.analogValue = 512;
  TForm1Core& core = Open();
  ASSERT_NE(fake_.callback, nullptr);
  // The library callback for handle 7, switch 3, direction 1 becomes a line naming the board's
  // identifier.
  fake_.callback(7, 3, 1);
  core.Button4Click(0);
  fake_.callback(7, 3, 0);
  // Lines wait in the queue until drained, then appear in arrival order, with the analog line
  // between the two switch lines.
  core.DrainLogNow();
  EXPECT_EQ(view_.LogLines(),
            (std::vector<std::string>{"00A1B2  SW:3  Dir:1", "00A1B2  Analog Value:512 0",
                                      "00A1B2  SW:3  Dir:0"}));
}

TEST_F(FormCoreOnFake, LinesAfterTheFormIsGoneAreDropped) {
  fake_.boards = {{"00A1B2", 7, MakeCaps(0, 8, 0)}};
  Open();
  // The queue is shared, so this test keeps it alive after the form is gone.
  std::shared_ptr<EventLogQueue> queue = core_->LogQueue();
  CorvalaSwitchCallback callback = fake_.callback;
  ASSERT_NE(callback, nullptr);
  const int wakes = view_.wakesPosted.load();
  core_.reset();
  // The library's thread may still deliver: the line finds a closed queue.
  bool answered = false;
  // The callback runs on its own thread, as the library's would, and still answers true.
  std::thread library([&] { answered = callback(7, 1, 1); });
  library.join();
  EXPECT_TRUE(answered);
  // No line is queued and no wake is posted to the view.
  EXPECT_EQ(queue->Pending(), 0u);
  EXPECT_EQ(view_.wakesPosted.load(), wakes);
}

// The simulator link's area for this test program alone: test programs run side by side.
std::string TestLinkName() {
  // The process id in the name keeps test programs running side by side apart.
  return "/corvala-fsim-core-test-" + std::to_string(::getpid());
}

// A published simulator interface is opened once by FormCreate, with any version accepted.
TEST_F(FormCoreOnFake, FormCreateOpensThePublishedSimulatorLink) {
  FPC_Close();
  const std::string name = TestLinkName();
  ::shm_unlink(name.c_str());  // left over by an earlier run that did not finish
  // O_EXCL makes sure the area is created fresh for this run.
  const int fd = ::shm_open(name.c_str(), O_CREAT | O_EXCL | O_RDWR, 0600);
  ASSERT_GE(fd, 0);
  // The area is sized to the header alone, with the magic value and version 3.
  const FpcLinkHeader header{kFpcLinkMagic, 3};
  ASSERT_EQ(::ftruncate(fd, sizeof header), 0);
  ASSERT_EQ(::pwrite(fd, &header, sizeof header, 0), static_cast<ssize_t>(sizeof header));
  ::close(fd);
  TForm1Options options;
  options.simulatorLinkName = name;
  Open(std::move(options));
  EXPECT_TRUE(FPC_IsOpen());
  // The version is read from the published header.
  EXPECT_EQ(FPC_SimVersion(), 3u);
  ::shm_unlink(name.c_str());
  // The link is closed so later tests start without it.
  FPC_Close();
}

TEST_F(FormCoreOnFake, NoSimulatorChangesNothing) {
  // Any link left open by an earlier test is closed first.
  FPC_Close();
  fake_.boards = {{"00A1B2", 7, MakeCaps(1, 1, 1)}};
  TForm1Options options;
  // A name for which no area was created.
  options.simulatorLinkName = TestLinkName();
  Open(std::move(options));
  EXPECT_FALSE(FPC_IsOpen());
  EXPECT_TRUE(view_.boxes.empty());
  EXPECT_EQ(view_.boardLines.size(), 1u);
}

struct StopRow {
  const char* name;
  const char* message;
  const char* shown;
};

class FinalStop : public ::testing::TestWithParam<StopRow> {};

TEST_P(FinalStop, TheReportEndsInExactlyOneStop) {
  // A stop is added only when the text does not already end in one: only its last character
  // counts, and an empty text becomes ".".
  EXPECT_EQ(WithFinalStop(GetParam().message), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Report, FinalStop,
    ::testing::Values(StopRow{"Added", "' $' is not a valid integer value",
                              "' $' is not a valid integer value."},
                      StopRow{"AlreadyThere", "Done.", "Done."}, StopRow{"Empty", "", "."},
                      StopRow{"OnlyTheLastCounts", "1.5 is no integer", "1.5 is no integer."}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
