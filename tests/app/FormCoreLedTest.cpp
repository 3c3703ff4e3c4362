// The LED speed test through the form core: "Test LED Speed" presses and Timer3's ticks over
// the recording fake and over the simulated library the form loads by name. A tick is
// delivered only while the view's timer would tick.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "CommandBackends.h"
#include "FormCore.h"
#include "LedBlink.h"
#include "RecordingView.h"

using namespace commands_test;

namespace {

class FormCoreLed : public ::testing::TestWithParam<BackendKind> {
 protected:
  void SetUp() override {
    SetLedTestState(false);
    TForm1Options options;
    if (GetParam() == BackendKind::kFake) {
      auto fake = std::make_unique<FakeBackend>();
      fake->Prepare();
      backend_ = std::move(fake);
      options.table = &FakeDevice::Table();
    } else {
      // The form finds and loads the simulated library itself, as the program does.
      DefineSimRack();
      backend_ = std::make_unique<SimBackend>();
    }
    core_ = std::make_unique<TForm1Core>(view_, std::move(options));
    core_->FormCreate();
    ASSERT_EQ(view_.boardLines.size(), static_cast<std::size_t>(kRackSize));
    ASSERT_TRUE(view_.boxes.empty()) << view_.boxes.front();
    backend_->ClearCalls();
  }
  void TearDown() override {
    if (core_) core_->FormClose();
    core_.reset();
    ReleaseRegistry();
    if (backend_) backend_->Finish();
    SetLedTestState(false);
  }

  // Delivers up to n ticks on the selected line, each only while Timer3 would tick; returns
  // how many were delivered.
  int Run(int selected, int n) {
    int delivered = 0;
    for (int i = 0; i < n && view_.timer.Ticks(); ++i, ++delivered) core_->Timer3Timer(selected);
    return delivered;
  }
  std::vector<std::string> Calls() { return backend_->Calls(); }

  std::unique_ptr<Backend> backend_;
  RecordingView view_;
  std::unique_ptr<TForm1Core> core_;
};

// The calls of tick k (from 1 after program start) on the small board: odd ticks switch the
// LEDs off and show "1", even ticks the reverse.
std::vector<std::string> SmallBoardTick(int k) {
  const bool odd = k % 2 == 1;
  std::vector<std::string> calls;
  for (int n = 0; n <= 2; ++n)
    calls.push_back("LED_Set " + H(kSmallBoard) + " " + std::to_string(n) + (odd ? " 0" : " 1"));
  for (int n = 0; n <= 1; ++n)
    calls.push_back("7Segment_Display " + H(kSmallBoard) + (odd ? " 1 " : " 0 ") +
                    std::to_string(n));
  return calls;
}
constexpr std::size_t kSmallTickCalls = 5;

TEST_P(FormCoreLed, FirstTicksBlinkInOppositePhaseAndARestartContinuesThePhase) {
  core_->Button10Click("10");
  EXPECT_TRUE(view_.timer.enabled);
  EXPECT_EQ(view_.timer.interval, 10);
  ASSERT_EQ(Run(kSmallBoard, 3), 3);
  core_->Button10Click("10");
  EXPECT_FALSE(view_.timer.enabled);

  std::vector<std::string> calls = Calls();
  ASSERT_EQ(calls.size() % kSmallTickCalls, 0u);
  const int ticks = static_cast<int>(calls.size() / kSmallTickCalls);
  for (int k = 1; k <= ticks; ++k) {
    const std::vector<std::string> tick(calls.begin() + (k - 1) * kSmallTickCalls,
                                        calls.begin() + k * kSmallTickCalls);
    EXPECT_EQ(tick, SmallBoardTick(k)) << "tick " << k;
  }
  EXPECT_EQ(LedTestState(), ticks % 2 == 1);

  // Stopped: no more ticks.
  EXPECT_EQ(Run(kSmallBoard, 5), 0);
  EXPECT_EQ(Calls().size(), calls.size());

  // Started again, the next tick carries on from where the test stopped.
  backend_->ClearCalls();
  core_->Button10Click("10");
  ASSERT_EQ(Run(kSmallBoard, 1), 1);
  core_->Button10Click("10");
  calls = Calls();
  EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + kSmallTickCalls),
            SmallBoardTick(ticks + 1));
  EXPECT_TRUE(view_.reports.empty());
}

TEST_P(FormCoreLed, IntervalZeroLeavesTheTestEnabledWithoutTicks) {
  core_->Button10Click("0");
  EXPECT_TRUE(view_.timer.enabled);
  EXPECT_EQ(view_.timer.interval, 0);
  EXPECT_EQ(Run(kSmallBoard, 5), 0);
  EXPECT_TRUE(Calls().empty());
  EXPECT_FALSE(LedTestState());
  core_->Button10Click("0");
  EXPECT_FALSE(view_.timer.enabled);
}

TEST_P(FormCoreLed, ANewIntervalTakesEffectOnlyOnTheNextPressWhichStops) {
  core_->Button10Click("10");
  // "600000" typed into Edit6 changes nothing until the next press.
  EXPECT_EQ(view_.timer.interval, 10);
  ASSERT_EQ(Run(kSmallBoard, 2), 2);
  core_->Button10Click("600000");
  EXPECT_FALSE(view_.timer.enabled);
  EXPECT_EQ(view_.timer.interval, 600000);
  const std::size_t stoppedAt = Calls().size();
  EXPECT_EQ(Run(kSmallBoard, 5), 0);
  EXPECT_EQ(Calls().size(), stoppedAt);
}

TEST_P(FormCoreLed, ABadIntervalWhileRunningIsReportedAndTheTestRunsOn) {
  core_->Button10Click("10");
  const int timerSets = view_.timerSets;
  core_->Button10Click("fast");
  EXPECT_EQ(view_.reports, std::vector<std::string>{"'fast' is not a valid integer value"});
  EXPECT_EQ(view_.timerSets, timerSets);
  EXPECT_TRUE(view_.timer.enabled);
  EXPECT_EQ(view_.timer.interval, 10);
  backend_->ClearCalls();
  EXPECT_EQ(Run(kSmallBoard, 1), 1);
  EXPECT_EQ(Calls().size(), kSmallTickCalls);
}

TEST_P(FormCoreLed, SelectingAnotherBoardMovesTheRunningTestToIt) {
  core_->Button10Click("10");
  ASSERT_EQ(Run(kSmallBoard, 1), 1);
  backend_->ClearCalls();
  // Ticks on the LED board: its 32 LEDs, nothing else.
  ASSERT_EQ(Run(kLedBoard, 2), 2);
  core_->Button10Click("10");
  const std::vector<std::string> calls = Calls();
  EXPECT_EQ(calls.size(), 64u);
  const std::string ledBoardCall = "LED_Set " + H(kLedBoard) + " ";
  EXPECT_TRUE(std::all_of(calls.begin(), calls.end(), [&](const std::string& c) {
    return c.rfind(ledBoardCall, 0) == 0;
  })) << calls.front();
  if (GetParam() == BackendKind::kSim) {
    // The small board keeps whatever its last tick left, all LEDs alike.
    int first = -1;
    ASSERT_EQ(CorvalaSim_GetLed(kSmallBoard, 0, &first), 0);
    for (int n = 1; n <= 2; ++n) {
      int on = -1;
      ASSERT_EQ(CorvalaSim_GetLed(kSmallBoard, n, &on), 0);
      EXPECT_EQ(on, first) << n;
    }
  }
}

TEST_P(FormCoreLed, WithoutASelectionTicksOnlyTurnThePhase) {
  core_->Button10Click("10");
  const bool start = LedTestState();
  ASSERT_EQ(Run(-1, 1), 1);
  EXPECT_NE(LedTestState(), start);
  core_->Button10Click("10");
  EXPECT_TRUE(Calls().empty());
}

INSTANTIATE_TEST_SUITE_P(Backends, FormCoreLed,
                         ::testing::Values(BackendKind::kFake, BackendKind::kSim),
                         [](const auto& p) { return std::string(BackendName(p.param)); });

}  // namespace
