/*
 * Checks UiTimer against a real QCoreApplication event loop, so that ticks arrive as queued timer
 * events. A global test environment creates the application before the first test and destroys it
 * after the last. Each test's fixture installs a callback that counts ticks and also counts any
 * tick delivered off the application's thread. Tests drive the timer through SetInterval,
 * SetEnabled and Apply, then wait for ticks with bounded loops. Enabled and Active differ: a timer
 * can stay enabled yet inactive while its interval is not positive.
 */
#include "UiTimer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>
#include <climits>
#include <memory>

#include "LedBlink.h"

namespace {

class QtEnvironment : public ::testing::Environment {
 public:
  // argc_ and argv_ are members because QCoreApplication requires both to stay valid for as long
  // as it lives.
  void SetUp() override { app_ = std::make_unique<QCoreApplication>(argc_, argv_); }
  void TearDown() override { app_.reset(); }

 private:
  int argc_ = 1;
  // A writable array, since argv holds char* rather than const char*; 16 bytes fit the 13 letters
  // and the terminator.
  char name_[16] = "ui_timer_test";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QCoreApplication> app_;
};

// Registered during static initialisation; gtest takes ownership of the environment and runs its
// SetUp before any test.
[[maybe_unused]] const auto* const kQtEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// Runs the event loop for the given time; ticks that are due are delivered meanwhile.
void Spin(int milliseconds) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < milliseconds) {
    // Each pass handles events for at most 10 ms and then sleeps 1 ms, so a spin can overrun its
    // time by roughly 11 ms.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(1);
  }
}

class UiTimerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    timer_.SetOnTimer([this] {
      ++ticks_;
      // Any tick counted here would mean the callback ran off the application's thread; the tests
      // expect zero.
      if (QThread::currentThread() != QCoreApplication::instance()->thread()) ++offThread_;
    });
  }
  // Waits, bounded, for the tick count to reach n.
  bool WaitForTicks(int n, int timeoutMs = 5000) {
    // qWaitFor keeps processing events while it polls, which is what lets ticks arrive; it returns
    // false on timeout.
    return QTest::qWaitFor([&] { return ticks_ >= n; }, timeoutMs);
  }
  UiTimer timer_;
  int ticks_ = 0;
  int offThread_ = 0;
};

TEST_F(UiTimerTest, StartsDisabledWithTheDefaultInterval) {
  EXPECT_FALSE(timer_.Enabled());
  EXPECT_EQ(timer_.Interval(), 1000);
  EXPECT_FALSE(timer_.Active());
}

TEST_F(UiTimerTest, EnabledTimerTicksOnTheUiThreadAndStopsWhenDisabled) {
  timer_.SetInterval(5);
  timer_.SetEnabled(true);
  EXPECT_TRUE(timer_.Active());
  ASSERT_TRUE(WaitForTicks(3));
  EXPECT_EQ(offThread_, 0);

  timer_.SetEnabled(false);
  EXPECT_FALSE(timer_.Active());
  const int stoppedAt = ticks_;
  Spin(100);
  EXPECT_EQ(ticks_, stoppedAt);
  EXPECT_EQ(timer_.Interval(), 5);
}

class UiTimerNoTickTest : public UiTimerTest, public ::testing::WithParamInterface<int> {};

TEST_P(UiTimerNoTickTest, StaysEnabledButNeverTicksUntilTheIntervalIsPositive) {
  timer_.SetInterval(GetParam());
  timer_.SetEnabled(true);
  EXPECT_TRUE(timer_.Enabled());
  EXPECT_EQ(timer_.Interval(), GetParam());
  EXPECT_FALSE(timer_.Active());
  Spin(200);
  EXPECT_EQ(ticks_, 0);

  // Still enabled: a positive interval is all it takes to run.
  timer_.SetInterval(5);
  EXPECT_TRUE(WaitForTicks(1));
}

INSTANTIATE_TEST_SUITE_P(Intervals, UiTimerNoTickTest, ::testing::Values(0, -1, INT_MIN),
                         [](const auto& p) {
                           // gtest needs identifier-safe names, so "-1" and INT_MIN get word
                           // names.
                           return p.param == 0    ? std::string("Zero")
                                  : p.param == -1 ? std::string("MinusOne")
                                                  : std::string("Smallest");
                         });

TEST_F(UiTimerTest, ChangingTheIntervalWhileEnabledRestartsWithTheNewOne) {
  timer_.SetInterval(600000);
  timer_.SetEnabled(true);
  Spin(50);
  EXPECT_EQ(ticks_, 0);
  // With the old interval the next tick would be ten minutes away.
  timer_.SetInterval(10);
  EXPECT_TRUE(WaitForTicks(2));
}

TEST_F(UiTimerTest, SettingTheIntervalWhileDisabledDoesNotStartIt) {
  timer_.SetInterval(5);
  EXPECT_FALSE(timer_.Active());
  Spin(50);
  EXPECT_EQ(ticks_, 0);
}

TEST_F(UiTimerTest, ApplyTakesWhatTheStartStopPressComputed) {
  TimerSettings settings = timer_.Settings();
  TestLedSpeedPress(settings, "5");
  timer_.Apply(settings);
  EXPECT_TRUE(timer_.Enabled());
  EXPECT_EQ(timer_.Interval(), 5);
  ASSERT_TRUE(WaitForTicks(2));

  settings = timer_.Settings();
  TestLedSpeedPress(settings, "0");
  timer_.Apply(settings);
  EXPECT_FALSE(timer_.Enabled());
  EXPECT_EQ(timer_.Interval(), 0);
  const int stoppedAt = ticks_;
  Spin(50);
  EXPECT_EQ(ticks_, stoppedAt);

  // Pressing with "0" again while disabled turns the timer back on, but with interval 0 it stays
  // inactive.
  settings = timer_.Settings();
  TestLedSpeedPress(settings, "0");
  timer_.Apply(settings);
  EXPECT_TRUE(timer_.Enabled());
  EXPECT_FALSE(timer_.Active());
}

}  // namespace
