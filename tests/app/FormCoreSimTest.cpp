// The form core over the simulated device library, loaded the way the program loads it: the
// board list of the default rack, the close sequence, loading failures and a library that
// cannot be found.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "BoardRegistry.h"
#include "CorvalaSim.h"
#include "FormCore.h"
#include "RecordingView.h"
#include "support/SimJournal.h"

namespace {

// The simulator is reset before and after each test, so its failure injections, journal and open
// state do not carry over into the next test.
class FormCoreOnSim : public ::testing::Test {
 protected:
  void SetUp() override { CorvalaSim_Reset(); }
  void TearDown() override {
    // The form goes first, before the registry it filled is released and the simulator reset.
    core_.reset();
    ReleaseRegistry();
    CorvalaSim_Reset();
  }

  TForm1Core& Open(TForm1Options options = {}) {
    // No device table is given, so the form finds and loads the library itself.
    core_ = std::make_unique<TForm1Core>(view_, std::move(options));
    core_->FormCreate();
    return *core_;
  }

  RecordingView view_;
  std::unique_ptr<TForm1Core> core_;
};

TEST_F(FormCoreOnSim, DefaultRackIsListedAndEveryBoardEnabled) {
  Open();
  EXPECT_TRUE(view_.boxes.empty());
  // The default rack's four boards in device list order, each line the identifier, then LED,
  // switch and 7-segment counts.
  EXPECT_EQ(view_.boardLines,
            (std::vector<std::string>{
                "00A1B2 64 LEDs/128 switches/16 7Seg", "00C3D4 0 LEDs/32 switches/0 7Seg",
                "01E5F6 0 LEDs/0 switches/8 7Seg", "0F0F0F 32 LEDs/16 switches/4 7Seg"}));
  for (std::size_t i = 0; i < 4; ++i) {
    std::uint32_t enabled = 0;
    // The query must succeed before the mask is checked; loading leaves each of the four boards at
    // the all-enabled value.
    ASSERT_EQ(CorvalaSim_GetEnabled(i, &enabled), 0);
    EXPECT_EQ(enabled, CORVALA_SIM_ENABLED_ALL) << "board " << i;
  }
  EXPECT_EQ(CorvalaSim_IsOpen(), 1);
}

TEST_F(FormCoreOnSim, CloseUnbindsInRegistryOrderThenClosesTheLibrary) {
  TForm1Core& core = Open();
  // The journal is cleared so only the calls made by close are counted.
  CorvalaSim_ClearJournal();
  core.FormClose();
  const std::vector<CorvalaSimCall> calls = SimJournal();
  // Four unbinds, one per listed board, then one close.
  ASSERT_EQ(calls.size(), 5u);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(calls[i].op, CORVALA_SIM_OP_UNBIND);
    // The i-th unbind carries the handle of the i-th board in the registry.
    EXPECT_EQ(calls[i].handle, SimHandleOf(i));
  }
  EXPECT_EQ(calls[4].op, CORVALA_SIM_OP_CLOSE_CONTROLLERS);
  EXPECT_EQ(CorvalaSim_IsOpen(), 0);
}

TEST_F(FormCoreOnSim, FailedOpenShowsItsCodeAndCloseOnlyClosesTheLibrary) {
  // The next open fails with 42: the box shows that code and no board is listed.
  CorvalaSim_FailNext(CORVALA_SIM_OP_OPEN_CONTROLLERS, 42);
  TForm1Core& core = Open();
  ASSERT_EQ(view_.boxes.size(), 1u);
  EXPECT_EQ(view_.boxes[0], "Error cannot connect to Nemvik cards: 42");
  EXPECT_TRUE(view_.boardLines.empty());
  // With nothing selected Button4 reaches no library call, so the journal holds only the failed
  // open and the close.
  core.Button4Click(-1);
  core.FormClose();
  const std::vector<CorvalaSimCall> calls = SimJournal();
  // No board was bound, so close makes no unbind.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].op, CORVALA_SIM_OP_OPEN_CONTROLLERS);
  EXPECT_EQ(calls[0].result, 42);
  EXPECT_EQ(calls[1].op, CORVALA_SIM_OP_CLOSE_CONTROLLERS);
  core.DrainLogNow();
  // Nothing reached the event log.
  EXPECT_TRUE(view_.logOps.empty());
}

TEST_F(FormCoreOnSim, MissingLibraryIsOneBoxAndNoLibraryCallAtStartOrClose) {
  TForm1Options options;
  // A path that cannot exist, so loading stops before any library call.
  options.libraryFile = "/nonexistent/corvala/libCorvalaAPI.so";
  TForm1Core& core = Open(std::move(options));
  ASSERT_EQ(view_.boxes.size(), 1u);
  // The box names the library file that could not be loaded.
  EXPECT_NE(view_.boxes[0].find("libCorvalaAPI.so"), std::string::npos) << view_.boxes[0];
  EXPECT_EQ(view_.boardListsShown, 0);
  EXPECT_TRUE(Registry().CardList.empty());
  // Usable: the commands find no board.
  core.Button1Click(-1, "", "0");
  core.Button2Click(-1, "0");
  core.Button4Click(-1);
  core.Button10Click("50");
  EXPECT_TRUE(view_.reports.empty());
  core.FormClose();
  // Neither start nor close reached the simulator.
  EXPECT_EQ(CorvalaSim_JournalCount(), 0u);
  EXPECT_EQ(view_.boxes.size(), 1u);
}

TEST_F(FormCoreOnSim, FormGoneWithoutCloseStillClosesTheLibraryItLoaded) {
  Open();
  ASSERT_EQ(CorvalaSim_IsOpen(), 1);
  // Destroying the form without FormClose still closes the library it loaded.
  core_.reset();
  EXPECT_EQ(CorvalaSim_IsOpen(), 0);
}

TEST_F(FormCoreOnSim, SelectingASimulatedBoardShowsItsDetails) {
  Open().ListBox1Click(2);
  const std::vector<std::string> lines = view_.DetailLines();
  ASSERT_EQ(lines.size(), 18u);
  EXPECT_EQ(lines[0], "type: 5555 5555");
  EXPECT_EQ(lines[1], "Date: 20220817");
  EXPECT_EQ(lines[14], "7Seg: ");
  EXPECT_EQ(lines[15], "   -Count: 8");
}

}  // namespace
