// The check-out's analog reads on the UI timer: the figures since the reset, the last
// non-zero result, and the plot's history.
#include <gtest/gtest.h>

#include "CheckOutFixture.h"

namespace {

TEST_F(CheckOutOnFake, AnAnalogBoardIsReadTwentyTimesASecondFromTheStart) {
  CheckOutCore& core = Open(Caps(0, 0, 0, 0, CORVALA_FEATURE_ANALOG));
  ASSERT_EQ(view_.analogTimers.size(), 1u);
  EXPECT_TRUE(view_.analogTimers[0].enabled);
  // Twenty reads a second is one tick every 50 ms; four a second gives 1000 / 4 = 250 ms, and zero
  // reads a second disables the timer.
  EXPECT_EQ(view_.analogTimers[0].interval, 50);
  core.SetAnalogReadsPerSecond(4);
  EXPECT_EQ(view_.analogTimers.back().interval, 250);
  core.SetAnalogReadsPerSecond(0);
  EXPECT_FALSE(view_.analogTimers.back().enabled);
}

TEST_F(CheckOutOnFake, ABoardWithoutAnAnalogInputHasNoReads) {
  CheckOutCore& core = Open(Caps(4, 0, 0, 0));
  EXPECT_FALSE(core.HasAnalog());
  EXPECT_TRUE(view_.analogTimers.empty());
}

TEST_F(CheckOutOnFake, FiguresSinceTheResetAndTheLastNonZeroResult) {
  CheckOutCore& core = Open(Caps(0, 0, 0, 0, CORVALA_FEATURE_ANALOG));
  // Mean is 40 / 8 = 5; the squared deviations 9, 1, 1, 1, 0, 0, 4, 16 sum to 32, so the expected
  // deviation of 2 is sqrt(32 / 8), the population form.
  for (std::int32_t value : {2, 4, 4, 4, 5, 5, 7, 9}) {
    fake_.analogValue = value;
    core.AnalogTimer();
  }
  fake_.analogResult = 5;
  core.AnalogTimer();  // a failed read changes no figure
  fake_.analogResult = 0;
  const AnalogFigures& f = core.Analog().Figures();
  EXPECT_EQ(f.present, 9);
  EXPECT_EQ(f.minimum, 2);
  EXPECT_EQ(f.maximum, 9);
  EXPECT_DOUBLE_EQ(f.mean, 5.0);
  EXPECT_DOUBLE_EQ(f.standardDeviation, 2.0);
  EXPECT_EQ(f.reads, 8u);
  EXPECT_EQ(f.failures, 1u);
  EXPECT_EQ(f.lastFailure, 5);
  // The failed ninth tick still calls the library, so there are nine calls but only eight reads.
  EXPECT_EQ(fake_.CallsStartingWith("Analog_GetValue").size(), 9u);
  // Open clears the recorded calls, so the first one left is the first tick's, made with handle 7
  // (kHandle).
  EXPECT_EQ(fake_.Calls().front(), "Analog_GetValue 7 0");
  // The view is told of a change on every tick, the failed one included.
  EXPECT_EQ(view_.analogChanges, 9);

  core.ResetAnalog();
  EXPECT_FALSE(core.Analog().Figures().any);
  EXPECT_EQ(core.Analog().Figures().lastFailure, 0);
  EXPECT_TRUE(core.Analog().History().empty());
}

TEST_F(CheckOutOnFake, ThePlotKeepsTheLastSecondsOldestFirst) {
  CheckOutOptions options;
  options.analogReadsPerSecond = 2;
  options.plotSeconds = 2;  // four values
  CheckOutCore& core = Open(Caps(0, 0, 0, 0, CORVALA_FEATURE_ANALOG), options);
  // Six reads into a history of four values push out 1 and 2.
  for (std::int32_t value = 1; value <= 6; ++value) {
    fake_.analogValue = value;
    core.AnalogTimer();
  }
  EXPECT_EQ(core.Analog().History(), (std::vector<std::int32_t>{3, 4, 5, 6}));
  core.SetAnalogReadsPerSecond(1);  // two values now: the newest kept
  EXPECT_EQ(core.Analog().History(), (std::vector<std::int32_t>{5, 6}));
  fake_.analogValue = 7;
  // With room for two values, the next read drops 5.
  core.AnalogTimer();
  EXPECT_EQ(core.Analog().History(), (std::vector<std::int32_t>{6, 7}));
}

}  // namespace
