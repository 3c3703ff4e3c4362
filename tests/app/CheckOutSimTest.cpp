// The board check-out end to end: the console's form core over the simulated library on the
// faulty example rack, an operator who works each switch and watches each output on the
// panel, and what the check-out finds: every fault of the rack, and nothing else.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "BoardRegistry.h"
#include "CheckOutCore.h"
#include "CorvalaSim.h"
#include "EndpointPlace.h"
#include "FormCore.h"
#include "PanelClient.h"
#include "PanelTransport.h"
#include "RecordingCheckOutView.h"
#include "RecordingView.h"

namespace {

using namespace std::chrono_literals;

constexpr std::int64_t kMs = 1000000;

class CheckOutOnSim : public ::testing::Test {
 protected:
  void SetUp() override {
    CorvalaSim_Reset();
    place_ = EnterOwnEndpointPlace();
    ASSERT_FALSE(place_.empty());
    UseRackFile(CORVALA_EXAMPLES_DIR "/faulty-panel.json");
    form_ = std::make_unique<TForm1Core>(formView_, TForm1Options{});
    form_->FormCreate();
    ASSERT_TRUE(formView_.boxes.empty());
    ASSERT_EQ(Registry().BoardIds, (std::vector<std::string>{"0FA017", "0FA018"}));
    std::string error;
    ASSERT_TRUE(panel_.Connect(PanelEndpointOf(CurrentPanelProcess()), error)) << error;
    ASSERT_TRUE(panel_.WaitForRack(5s));
  }
  void TearDown() override {
    checkOut_.reset();
    panel_.Disconnect();
    form_.reset();
    ReleaseRegistry();
    CorvalaSim_Reset();
    LeaveOwnEndpointPlace(place_);
  }

  CheckOutCore& CheckOut(std::size_t index) {
    const BoardRegistryLists& reg = Registry();
    CheckOutOptions options;
    options.clockNs = [this] { return nowNs_; };
    checkOut_ = std::make_unique<CheckOutCore>(
        view_, RegistryTable(),
        CheckOutBoard{reg.BoardIds[index], reg.BoardHandles[index], reg.CapsList[index]}, options,
        &form_->SwitchEvents());
    return *checkOut_;
  }

  // What the panel shows once it has caught up with the library.
  const PanelBoardState& Shown(std::size_t board) {
    const std::uint64_t version = CorvalaSim_StateVersion();
    EXPECT_TRUE(
        panel_.WaitUntil([&](const PanelRack& r) { return r.stateVersion >= version; }, 5s));
    return panel_.Rack().states[board];
  }

  // The operator presses and releases each switch of the board on the panel, slowly.
  void WorkEverySwitch(std::size_t board, const ChannelRange& switches) {
    for (std::int32_t n = switches.first; n <= switches.last; ++n) {
      for (std::int32_t direction : {CORVALA_SWITCH_PRESSED, CORVALA_SWITCH_RELEASED}) {
        const auto index = static_cast<std::uint32_t>(board);
        ASSERT_EQ(panel_.Call(PanelPressSwitch{0, index, n, direction}, 5s), 0);
        CorvalaSim_WaitIdle();
        nowNs_ += 200 * kMs;
      }
    }
  }

  // Whether step's output shows on the panel as the walk means it to.
  bool LooksRight(const CheckOutCore& core, const PanelBoardState& s, std::size_t step) {
    const OutputWalk& walk = core.Walk();
    switch (walk.Kind()) {
      case WalkKind::Leds: {
        // Every LED on first, then one at a time.
        const bool allOn = walk.AllOnStep(WalkKind::Leds, step);
        const std::optional<std::size_t> lit = walk.OutputOfStep(WalkKind::Leds, step);
        for (std::size_t i = 0; i < s.leds.size(); ++i) {
          if (s.leds[i] != (allOn || lit == i ? 1 : 0)) return false;
        }
        return true;
      }
      case WalkKind::Datalines: {
        for (std::size_t i = 0; i < s.datalines.size(); ++i) {
          if (s.datalines[i] != (i == step ? 1 : 0)) return false;
        }
        return true;
      }
      case WalkKind::Digits: {
        for (std::size_t i = 0; i < s.digits.size(); ++i) {
          const PanelDigit expected = step == 0 ? PanelDigit{'8', true}
                                      : step == 1
                                          ? PanelDigit{static_cast<char>('0' + (i + 1) % 10), false}
                                          : PanelDigit{' ', false};
          if (!(s.digits[i] == expected)) return false;
        }
        return true;
      }
      case WalkKind::Brightness:
        return s.brightness == walk.StepChannel(WalkKind::Brightness, step);
    }
    return false;
  }

  // The operator walks the outputs of that kind and marks each step by what the panel shows,
  // one press a step: a mark goes on to the next.
  void Walk(std::size_t board, WalkKind kind, std::vector<std::int32_t> levels = {}) {
    CheckOutCore& core = *checkOut_;
    ASSERT_TRUE(core.StartWalk(kind, levels));
    for (;;) {
      const std::size_t step = core.Walk().Step();
      const bool last = step + 1 == core.Walk().StepCount(kind);
      if (LooksRight(core, Shown(board), step))
        core.MarkSeen();
      else
        core.MarkNotSeen();
      if (last) break;
      ASSERT_EQ(core.Walk().Step(), step + 1);
    }
    core.StopWalk();
  }

  // Holds the analog control still and reads as the timer would.
  void ReadAnalog(std::size_t board, std::int32_t at) {
    ASSERT_EQ(CorvalaSim_SetAnalog(board, at), 0);
    checkOut_->ResetAnalog();
    for (int i = 0; i < 200; ++i) checkOut_->AnalogTimer();
  }

  static std::vector<std::int32_t> NotSeen(const CheckOutReport& report, WalkKind kind) {
    for (const CheckOutReport::Walk& walk : report.walks) {
      if (walk.kind != kind) continue;
      std::vector<std::int32_t> found;
      for (std::size_t i = 0; i < walk.marks.size(); ++i) {
        if (walk.marks[i] != OutputMark::Seen) found.push_back(walk.channels[i]);
      }
      return found;
    }
    ADD_FAILURE() << "no walk of that kind";
    return {};
  }

  std::string place_;
  RecordingView formView_;
  std::unique_ptr<TForm1Core> form_;
  PanelClient panel_;
  RecordingCheckOutView view_;
  std::unique_ptr<CheckOutCore> checkOut_;
  std::int64_t nowNs_ = 1000000000;
};

TEST_F(CheckOutOnSim, FindsEveryFaultOfTheFaultyBoard) {
  CheckOutCore& core = CheckOut(0);
  WorkEverySwitch(0, core.Switches().Switches());
  Walk(0, WalkKind::Leds);
  Walk(0, WalkKind::Digits);
  Walk(0, WalkKind::Datalines);
  Walk(0, WalkKind::Brightness, {0, 7, 15});
  ReadAnalog(0, 500);

  const CheckOutReport report = core.Report();
  // Switch 12 never reports; switch 3 bounces twice on each change.
  EXPECT_EQ(core.Switches().SwitchesSeen(SwitchSeen::Untouched), std::vector<std::int32_t>{12});
  EXPECT_TRUE(core.Switches().SwitchesSeen(SwitchSeen::OneDirection).empty());
  EXPECT_EQ(core.Switches().ChatteringSwitches(), std::vector<std::int32_t>{3});
  EXPECT_EQ(core.Switches().Cell(3).chatter, 8u);
  EXPECT_EQ(report.summary.outsideRange, 0u);
  EXPECT_EQ(report.summary.otherHandles, 0u);
  // LED 6 is dead; every other output shows.
  EXPECT_EQ(NotSeen(report, WalkKind::Leds), std::vector<std::int32_t>{6});
  EXPECT_TRUE(NotSeen(report, WalkKind::Digits).empty());
  EXPECT_TRUE(NotSeen(report, WalkKind::Datalines).empty());
  EXPECT_TRUE(NotSeen(report, WalkKind::Brightness).empty());
  // The input jitters by up to 40 around where it is held.
  const AnalogFigures& a = report.analog;
  EXPECT_EQ(a.reads, 200u);
  EXPECT_GT(a.standardDeviation, 10.0);
  EXPECT_GE(a.minimum, 460);
  EXPECT_LE(a.maximum, 540);
  EXPECT_EQ(a.lastFailure, 0);
  // The walks left the board dark.
  const PanelBoardState& s = Shown(0);
  EXPECT_EQ(s.leds, std::vector<std::uint8_t>(16, 0));
  EXPECT_EQ(s.datalines, std::vector<std::uint8_t>(4, 0));
  EXPECT_EQ(s.digits, std::vector<PanelDigit>(4, PanelDigit{' ', false}));
}

TEST_F(CheckOutOnSim, FindsNothingOnTheHealthyBoard) {
  CheckOutCore& core = CheckOut(1);
  WorkEverySwitch(1, core.Switches().Switches());
  Walk(1, WalkKind::Leds);
  ReadAnalog(1, 300);

  const CheckOutReport report = core.Report();
  EXPECT_EQ(report.summary.checked, 8u);
  EXPECT_EQ(report.summary.untouched, 0u);
  EXPECT_EQ(report.summary.oneDirection, 0u);
  EXPECT_EQ(report.summary.chattering, 0u);
  EXPECT_EQ(report.summary.outsideRange, 0u);
  EXPECT_EQ(report.summary.otherHandles, 0u);
  EXPECT_TRUE(NotSeen(report, WalkKind::Leds).empty());
  EXPECT_EQ(report.analog.standardDeviation, 0.0);
  EXPECT_EQ(report.analog.minimum, 300);
  EXPECT_EQ(report.analog.maximum, 300);
}

TEST_F(CheckOutOnSim, AnUntouchedNoisyInputReadsAroundTheRacksValue) {
  CheckOutCore& core = CheckOut(0);
  core.ResetAnalog();
  for (int i = 0; i < 200; ++i) core.AnalogTimer();
  // Long enough for a sweep to have moved on.
  std::this_thread::sleep_for(50ms);
  for (int i = 0; i < 200; ++i) core.AnalogTimer();
  // The rack holds it at 512 with jitter 40: nothing of a sweep over 0..1023.
  const AnalogFigures& a = core.Report().analog;
  EXPECT_EQ(a.reads, 400u);
  EXPECT_GE(a.minimum, 472);
  EXPECT_LE(a.maximum, 552);
  EXPECT_NEAR(a.mean, 512.0, 8.0);
  EXPECT_GT(a.standardDeviation, 10.0);
  EXPECT_LT(a.standardDeviation, 40.0);
}

TEST_F(CheckOutOnSim, TheEventLogShowsEveryEventAsWithoutTheCheckOut) {
  CheckOut(0);
  WorkEverySwitch(0, {1, 4});
  form_->DrainLogNow();
  // Switch 3's bounces are in the log too: 1 + 4 events per change.
  std::vector<std::string> expected;
  for (std::int32_t n = 1; n <= 4; ++n) {
    for (int direction : {1, 0}) {
      const int times = n == 3 ? 5 : 1;
      int d = direction;
      for (int i = 0; i < times; ++i, d = 1 - d) {
        expected.push_back("0FA017  SW:" + std::to_string(n) + "  Dir:" + std::to_string(d));
      }
    }
  }
  EXPECT_EQ(formView_.LogLines(), expected);
  EXPECT_EQ(checkOut_->Switches().Summary().events, expected.size());
}

TEST_F(CheckOutOnSim, AWalkOnABoardUnpluggedMidwayLeavesItDarkOncePluggedBack) {
  CheckOutCore& core = CheckOut(0);
  ASSERT_TRUE(core.StartWalk(WalkKind::Leds));
  core.NextStep();
  core.NextStep();  // LED 2 lit
  ASSERT_EQ(CorvalaSim_SetUnplugged(0, 1), 0);
  core.NextStep();
  EXPECT_FALSE(core.Walk().Running());
  EXPECT_EQ(core.Walk().LastFailure(), CORVALA_SIM_ERR_UNPLUGGED);
  EXPECT_TRUE(core.Walk().OffPending());
  EXPECT_TRUE(core.WalkTimerSettings().enabled);
  int on = -1;
  ASSERT_EQ(CorvalaSim_GetLed(0, 2, &on), 0);
  EXPECT_EQ(on, 1);  // the library kept it while the cable was out
  ASSERT_EQ(CorvalaSim_SetUnplugged(0, 0), 0);
  core.WalkTimer();
  EXPECT_FALSE(core.Walk().OffPending());
  EXPECT_FALSE(core.WalkTimerSettings().enabled);
  for (std::int32_t led = 1; led <= 16; ++led) {
    ASSERT_EQ(CorvalaSim_GetLed(0, led, &on), 0);
    EXPECT_EQ(on, 0) << "LED " << led;
  }
  EXPECT_EQ(Shown(0).leds, std::vector<std::uint8_t>(16, 0));
}

}  // namespace
