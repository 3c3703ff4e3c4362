// The event log: the queue between the library's thread and the UI thread, and the form
// core's drain that shows its lines in slices within a time budget.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "EventLogQueue.h"
#include "FormCore.h"
#include "RecordingView.h"

namespace {

std::string Line(int i) {
  return "line " + std::to_string(i);
}

// --- the queue ---------------------------------------------------------------------------

TEST(EventLogQueue, OneWakePerBatchAndAgainAfterTheQueueIsEmptied) {
  int wakes = 0;
  EventLogQueue queue([&] { return ++wakes > 0; });
  queue.Push("a");
  queue.Push("b");
  queue.Push("c");
  EXPECT_EQ(wakes, 1);
  EventLogQueue::Batch batch = queue.Take(2);
  EXPECT_EQ(batch.lines, (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(batch.more);
  queue.Push("d");  // the consumer still owes itself a round: no second wake
  EXPECT_EQ(wakes, 1);
  batch = queue.Take(10);
  EXPECT_EQ(batch.lines, (std::vector<std::string>{"c", "d"}));
  EXPECT_FALSE(batch.more);
  EXPECT_FALSE(batch.overflowed);
  queue.Push("e");
  EXPECT_EQ(wakes, 2);
}

TEST(EventLogQueue, FullQueueDropsTheOldestAndSaysSoOnce) {
  EventLogQueue queue([] { return true; }, 3);
  for (int i = 0; i < 5; ++i) queue.Push(Line(i));
  EXPECT_EQ(queue.Pending(), 3u);
  EXPECT_EQ(queue.Dropped(), 2u);
  EventLogQueue::Batch batch = queue.Take(100);
  EXPECT_EQ(batch.lines, (std::vector<std::string>{Line(2), Line(3), Line(4)}));
  EXPECT_TRUE(batch.overflowed);
  queue.Push("next");
  EXPECT_FALSE(queue.Take(100).overflowed);
}

TEST(EventLogQueue, ClosedQueueDropsAndNeverWakes) {
  int wakes = 0;
  EventLogQueue queue([&] { return ++wakes > 0; });
  queue.Push("kept until close");
  queue.Close();
  queue.Push("late");
  EXPECT_EQ(wakes, 1);
  EXPECT_EQ(queue.Pending(), 0u);
  EXPECT_TRUE(queue.Take(10).lines.empty());
}

TEST(EventLogQueue, AWakeThatCouldNotBeSentIsTriedAgainByTheNextLine) {
  // The first post fails, as on a full message queue: the log must not wait for it for good.
  int attempts = 0;
  EventLogQueue queue([&] { return ++attempts > 1; });
  queue.Push("lost wake");
  queue.Push("woken");
  EXPECT_EQ(attempts, 2);
  queue.Push("already woken");
  EXPECT_EQ(attempts, 2);
  EXPECT_EQ(queue.Take(10).lines,
            (std::vector<std::string>{"lost wake", "woken", "already woken"}));
}

TEST(EventLogQueue, ProducersOnManyThreadsKeepTheirOrderAndLoseNothing) {
  constexpr int kThreads = 4;
  constexpr int kLines = 20000;
  std::atomic<int> wakes{0};
  EventLogQueue queue(
      [&] {
        wakes.fetch_add(1, std::memory_order_relaxed);
        return true;
      },
      kThreads * kLines);
  std::vector<std::thread> producers;
  for (int t = 0; t < kThreads; ++t)
    producers.emplace_back([&queue, t] {
      for (int i = 0; i < kLines; ++i) queue.Push(std::to_string(t) + ":" + std::to_string(i));
    });
  std::vector<int> next(kThreads, 0);
  int taken = 0;
  bool ordered = true;
  while (taken < kThreads * kLines) {
    for (const std::string& line : queue.Take(500).lines) {
      const int t = line[0] - '0';
      ordered = ordered && std::stoi(line.substr(2)) == next[static_cast<std::size_t>(t)];
      ++next[static_cast<std::size_t>(t)];
      ++taken;
    }
  }
  for (std::thread& p : producers) p.join();
  EXPECT_TRUE(ordered);
  EXPECT_EQ(taken, kThreads * kLines);
  EXPECT_EQ(queue.Pending(), 0u);
  EXPECT_EQ(queue.Dropped(), 0u);
  EXPECT_LT(wakes.load(), kThreads * kLines);  // batches, not one wake per line
}

// --- the form's drain ---------------------------------------------------------------------

class FormLogDrain : public ::testing::Test {
 protected:
  // A form without a library: the log works all the same.
  TForm1Core& Make(TForm1Options options) {
    core_ = std::make_unique<TForm1Core>(view_, std::move(options));
    return *core_;
  }
  void Push(TForm1Core& core, int from, int to) {
    for (int i = from; i < to; ++i) core.AppendLogLine(Line(i));
  }
  RecordingView view_;
  std::unique_ptr<TForm1Core> core_;
};

TEST_F(FormLogDrain, AWakeGathersOnceThenShowsTheBatchInOneAppend) {
  TForm1Core& core = Make({});
  Push(core, 0, 3);
  EXPECT_EQ(view_.wakesPosted.load(), 1);
  core.LogWake();
  core.LogWake();  // a second wake while gathering starts nothing new
  EXPECT_EQ(view_.gatheringStarts, std::vector<int>{10});
  EXPECT_TRUE(view_.logOps.empty());
  core.LogGatheringDone();
  EXPECT_EQ(view_.logOps, std::vector<std::string>{"line 0\nline 1\nline 2"});
  // Emptied: the next line wakes, and gathers anew.
  Push(core, 3, 4);
  EXPECT_EQ(view_.wakesPosted.load(), 2);
  core.LogWake();
  EXPECT_EQ(view_.gatheringStarts, (std::vector<int>{10, 10}));
}

TEST_F(FormLogDrain, WithoutGatheringTheWakeShowsTheLinesAtOnce) {
  TForm1Options options;
  options.logCoalesceMs = 0;
  TForm1Core& core = Make(std::move(options));
  Push(core, 0, 2);
  core.LogWake();
  EXPECT_TRUE(view_.gatheringStarts.empty());
  EXPECT_EQ(view_.LogLines(), (std::vector<std::string>{Line(0), Line(1)}));
}

TEST_F(FormLogDrain, ALongBacklogIsShownOneSliceATurnWhenTheBudgetIsSpent) {
  TForm1Options options;
  options.logCoalesceMs = 0;  // drain on the wake itself
  options.logSliceLines = 100;
  options.logDrainBudgetMs = 0;  // one slice a turn
  std::int64_t now = 0;
  options.drainClockNs = [&now] { return now += 1000; };
  TForm1Core& core = Make(std::move(options));
  Push(core, 0, 1000);
  core.LogWake();
  EXPECT_EQ(view_.LogLines().size(), 100u);
  EXPECT_EQ(view_.drainsPosted, 1);
  // Each posted turn shows the next slice and posts the next turn, until nothing is left.
  for (int turn = 2; turn <= 10; ++turn) {
    core.DrainLog();
    EXPECT_EQ(view_.LogLines().size(), 100u * static_cast<unsigned>(turn)) << turn;
  }
  EXPECT_EQ(view_.drainsPosted, 9);
  EXPECT_EQ(view_.logOps.size(), 10u);
  const std::vector<std::string> lines = view_.LogLines();
  bool ordered = true;
  for (int i = 0; i < 1000 && ordered; ++i) ordered = lines[static_cast<std::size_t>(i)] == Line(i);
  EXPECT_TRUE(ordered);
  EXPECT_EQ(lines.back(), Line(999));
}

TEST_F(FormLogDrain, WhenTheNextTurnCannotBePostedTheDrainGoesOnNow) {
  TForm1Options options;
  options.logCoalesceMs = 0;
  options.logSliceLines = 100;
  options.logDrainBudgetMs = 0;  // one slice a turn, if a turn can be had
  std::int64_t now = 0;
  options.drainClockNs = [&now] { return now += 1000; };
  TForm1Core& core = Make(std::move(options));
  view_.drainPostsSucceed = false;
  Push(core, 0, 1000);
  core.LogWake();
  // Nothing would ever come back for the rest: it is shown in this turn.
  EXPECT_EQ(view_.LogLines().size(), 1000u);
  EXPECT_EQ(core.LogQueue()->Pending(), 0u);
  // And the next line wakes again.
  Push(core, 1000, 1001);
  EXPECT_EQ(view_.wakesPosted.load(), 2);
}

TEST_F(FormLogDrain, AnotherSliceOnlyWhenItIsLikelyToFitTheBudget) {
  TForm1Options options;
  options.logSliceLines = 10;
  options.logDrainBudgetMs = 8;
  // Every slice takes 3 ms: after two (6 ms) a third would end at 9 ms, past the budget.
  std::int64_t now = 0;
  options.drainClockNs = [&now] {
    const std::int64_t t = now;
    now += 3'000'000;
    return t;
  };
  TForm1Core& core = Make(std::move(options));
  Push(core, 0, 100);
  core.DrainLog();
  EXPECT_EQ(view_.logOps.size(), 2u);
  EXPECT_EQ(view_.LogLines().size(), 20u);
  EXPECT_EQ(view_.drainsPosted, 1);
}

TEST_F(FormLogDrain, AFullQueueClearsTheLogBeforeTheLinesItKept) {
  TForm1Core& core = Make({});
  const int capacity = static_cast<int>(core.LogQueue()->capacity());
  Push(core, 0, 10);
  core.DrainLogNow();
  ASSERT_EQ(view_.LogLines().size(), 10u);
  // More than the queue holds arrive before the next drain: the oldest are cut.
  Push(core, 10, 10 + capacity + 5);
  core.DrainLogNow();
  ASSERT_GE(view_.logOps.size(), 3u);
  EXPECT_EQ(view_.logOps[1], RecordingView::kCleared);
  const std::vector<std::string> lines = view_.LogLines();
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(capacity));
  EXPECT_EQ(lines.front(), Line(15));
  EXPECT_EQ(lines.back(), Line(10 + capacity + 4));
  // Shown since: the next batch appends again.
  Push(core, 0, 1);
  core.DrainLogNow();
  EXPECT_NE(view_.logOps.back(), RecordingView::kCleared);
  EXPECT_EQ(view_.LogLines().back(), Line(0));
}

TEST_F(FormLogDrain, DrainNowStopsTheGatheringAndShowsEverything) {
  TForm1Core& core = Make({});
  Push(core, 0, 1200);
  core.LogWake();
  core.DrainLogNow();
  EXPECT_EQ(view_.gatheringStops, 1);
  EXPECT_EQ(view_.LogLines().size(), 1200u);
  EXPECT_EQ(core.LogQueue()->Pending(), 0u);
  // The gathering is over: the next wake starts it again.
  Push(core, 0, 1);
  core.LogWake();
  EXPECT_EQ(view_.gatheringStarts.size(), 2u);
}

}  // namespace
