// Switch events: on the library's own thread, in order, to each board's callback; stopped
// exactly by disable, unbind, unplug and close; callbacks may call back into the library.
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "SimFixture.h"
#include "support/RowName.h"

namespace {

// The arguments of one callback invocation.
struct Event {
  CorvalaHandle handle;
  int32_t switchNumber;
  int32_t direction;
};

// What the callbacks saw. The callback type carries no context, so it lives here.
struct Recorder {
  // The mutex guards events and threads; count is atomic so waiters can poll it without taking the
  // lock.
  std::mutex mutex;
  std::vector<Event> events;
  std::vector<std::thread::id> threads;
  std::atomic<std::size_t> count{0};
  std::atomic<bool> stopped{false};         // set once a stop call has returned
  std::atomic<std::size_t> lateCalls{0};    // calls that started after that
  std::atomic<bool> slow{false};            // spin a little in every call
  std::function<void(const Event&)> react;  // runs inside the callback, if set

  // Resets all recorded state between tests; react is cleared so a lambda left by one test cannot
  // run in the next.
  void Clear() {
    std::lock_guard lock(mutex);
    events.clear();
    threads.clear();
    count = 0;
    stopped = false;
    lateCalls = 0;
    slow = false;
    react = nullptr;
  }
};

// A function-local static, so every test in this file shares one recorder.
Recorder& Seen() {
  static Recorder recorder;
  return recorder;
}

// The switch callback: it stores the event and its thread, then applies the optional delay and
// reaction. react runs after the lock is released, so a reaction that calls into the library does
// not hold the recorder's mutex.
bool Record(CorvalaHandle handle, int32_t switchNumber, int32_t direction) {
  Recorder& seen = Seen();
  // Checked before recording, so any call that begins after stopped was set counts as late.
  if (seen.stopped.load()) ++seen.lateCalls;
  const Event event{handle, switchNumber, direction};
  {
    std::lock_guard lock(seen.mutex);
    seen.events.push_back(event);
    seen.threads.push_back(std::this_thread::get_id());
  }
  // count is raised only after the event is stored, so a waiter that sees count N finds at least N
  // events.
  ++seen.count;
  if (seen.slow.load()) std::this_thread::sleep_for(std::chrono::microseconds(50));
  if (seen.react) seen.react(event);
  return true;
}

// A second callback, to tell boards' registrations apart.
std::atomic<std::size_t> otherCount{0};
// Only counts its calls; its registration on a different board tells the boards' callbacks apart.
bool CountOther(CorvalaHandle, int32_t, int32_t) {
  ++otherCount;
  return true;
}

class DeliveryTest : public SimTest {
 protected:
  // The recorder and the second counter are reset in both SetUp and TearDown, so no event from one
  // test is seen in another.
  void SetUp() override {
    SimTest::SetUp();
    Seen().Clear();
    otherCount = 0;
  }
  void TearDown() override {
    SimTest::TearDown();
    Seen().Clear();
  }

  // Opens and binds the board, then registers Record. EXPECT is used so the handle is still
  // returned if registration fails.
  static CorvalaHandle Listen(const char* identifier) {
    const CorvalaHandle handle = OpenAndBind(identifier);
    EXPECT_EQ(Corvala_Switch_Enable_Callback_std(handle, 1, Record), API_RESULT_OK);
    return handle;
  }

  // Returns a copy taken under the lock, so the caller can inspect it while delivery goes on.
  static std::vector<Event> Events() {
    std::lock_guard lock(Seen().mutex);
    return Seen().events;
  }

  // Yields in a loop for up to 10 seconds; the ASSERT fails the test if the count never arrives,
  // but it returns only from this helper.
  static void WaitForCount(std::size_t atLeast) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (Seen().count.load() < atLeast && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::yield();
    }
    ASSERT_GE(Seen().count.load(), atLeast);
  }
};

// "00C3D4" is the switch board. Three events are emitted by handle and one by rack index, and all
// four must arrive in that order with the same handle.
TEST_F(DeliveryTest, EventsArriveInOrderOnTheLibrarysOwnThread) {
  const CorvalaHandle handle = Listen("00C3D4");
  ASSERT_EQ(CorvalaSim_EmitSwitch(handle, 1, CORVALA_SWITCH_PRESSED), API_RESULT_OK);
  ASSERT_EQ(CorvalaSim_EmitSwitch(handle, 32, CORVALA_SWITCH_PRESSED), API_RESULT_OK);
  ASSERT_EQ(CorvalaSim_EmitSwitch(handle, 1, CORVALA_SWITCH_RELEASED), API_RESULT_OK);
  ASSERT_EQ(CorvalaSim_PressSwitch(kSwitchBoard, 17, CORVALA_SWITCH_PRESSED), API_RESULT_OK);
  // The events are read right after WaitIdle, which relies on it returning only once queued events
  // have been delivered.
  CorvalaSim_WaitIdle();
  const std::vector<Event> events = Events();
  ASSERT_EQ(events.size(), 4u);
  // Pairs of switch number and direction; a press is checked as 1 and a release as 0.
  const int32_t expected[4][2] = {{1, 1}, {32, 1}, {1, 0}, {17, 1}};
  for (std::size_t i = 0; i < events.size(); ++i) {
    EXPECT_EQ(events[i].handle, kSwitchHandle);
    EXPECT_EQ(events[i].switchNumber, expected[i][0]) << i;
    EXPECT_EQ(events[i].direction, expected[i][1]) << i;
  }
  std::lock_guard lock(Seen().mutex);
  // No callback ran on the test's own thread.
  for (const std::thread::id& id : Seen().threads) EXPECT_NE(id, std::this_thread::get_id());
}

TEST_F(DeliveryTest, ABurstOfAHundredThousandArrivesCompleteAndInOrder) {
  const CorvalaHandle handle = Listen("00A1B2");
  constexpr std::size_t kBurst = 100000;
  ASSERT_EQ(CorvalaSim_EmitBurst(handle, kBurst), API_RESULT_OK);
  CorvalaSim_WaitIdle();
  const std::vector<Event> events = Events();
  ASSERT_EQ(events.size(), kBurst);
  std::size_t wrong = 0;
  for (std::size_t k = 0; k < kBurst; ++k) {
    // Event k of a burst is switch (k / 2) % 128: pressed when k is even, released when k is odd.
    // For example, k 255 is switch 127 released, and k 256 wraps to switch 0 pressed.
    const int32_t sw = static_cast<int32_t>((k / 2) % 128);
    const int32_t dir = k % 2 == 0 ? CORVALA_SWITCH_PRESSED : CORVALA_SWITCH_RELEASED;
    if (events[k].switchNumber != sw || events[k].direction != dir || events[k].handle != handle) {
      ++wrong;
    }
  }
  EXPECT_EQ(wrong, 0u);
  EXPECT_EQ(events[0].switchNumber, 0);
  EXPECT_EQ(events[255].switchNumber, 127);
  EXPECT_EQ(events[256].switchNumber, 0);
}

// The five burst events on the second board go only to CountOther, and the single emit on the
// first board goes only to Record.
TEST_F(DeliveryTest, EachBoardCallsItsOwnCallback) {
  Listen("00A1B2");
  const CorvalaHandle other = OpenAndBind("0F0F0F");
  ASSERT_EQ(Corvala_Switch_Enable_Callback_std(other, 1, CountOther), API_RESULT_OK);
  ASSERT_EQ(CorvalaSim_EmitBurst(other, 5), API_RESULT_OK);
  ASSERT_EQ(CorvalaSim_EmitSwitch(kFullHandle, 9, CORVALA_SWITCH_PRESSED), API_RESULT_OK);
  CorvalaSim_WaitIdle();
  EXPECT_EQ(otherCount.load(), 5u);
  EXPECT_EQ(Seen().count.load(), 1u);
}

struct EmitCase {
  const char* name;
  bool open;
  CorvalaHandle handle;
  int32_t switchNumber;
  int32_t direction;
  int expected;
};

class EmitRefusalTest : public DeliveryTest, public ::testing::WithParamInterface<EmitCase> {};

// When open, only "00C3D4" and "01E5F6" are bound, so kFullHandle counts as unbound here.
TEST_P(EmitRefusalTest, RefusesAndDeliversNothing) {
  const EmitCase& c = GetParam();
  if (c.open) {
    Listen("00C3D4");
    Listen("01E5F6");
  }
  // Switches 0 and 33 fall outside the switch board's range, since switch 32 is accepted
  // elsewhere; direction 2 is neither press nor release.
  EXPECT_EQ(CorvalaSim_EmitSwitch(c.handle, c.switchNumber, c.direction), c.expected);
  CorvalaSim_WaitIdle();
  // No refused emit may deliver anything.
  EXPECT_EQ(Seen().count.load(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Emits, EmitRefusalTest,
    ::testing::Values(
        EmitCase{"NotOpen", false, kSwitchHandle, 1, 1, CORVALA_SIM_ERR_NOT_OPEN},
        EmitCase{"UnknownHandle", true, 0x3333, 1, 1, CORVALA_SIM_ERR_UNKNOWN_BOARD},
        EmitCase{"UnboundBoard", true, kFullHandle, 1, 1, CORVALA_SIM_ERR_NOT_BOUND},
        EmitCase{"SwitchBelowFirst", true, kSwitchHandle, 0, 1, CORVALA_SIM_ERR_OUT_OF_RANGE},
        EmitCase{"SwitchPastLast", true, kSwitchHandle, 33, 1, CORVALA_SIM_ERR_OUT_OF_RANGE},
        EmitCase{"BadDirection", true, kSwitchHandle, 3, 2, CORVALA_SIM_ERR_BAD_VALUE},
        EmitCase{"BoardWithoutSwitches", true, kDigitHandle, 1, 1, CORVALA_SIM_ERR_NO_FEATURE}),
    RowName());

TEST_F(DeliveryTest, PressSwitchChecksTheRackIndex) {
  Listen("00C3D4");
  // Rack index 4 is past the default four boards, and switch 40 is past the switch board's range.
  EXPECT_EQ(CorvalaSim_PressSwitch(4, 1, CORVALA_SWITCH_PRESSED), CORVALA_SIM_ERR_UNKNOWN_BOARD);
  EXPECT_EQ(CorvalaSim_PressSwitch(kSwitchBoard, 40, CORVALA_SWITCH_PRESSED),
            CORVALA_SIM_ERR_OUT_OF_RANGE);
  // A burst of zero events is accepted and delivers nothing.
  EXPECT_EQ(CorvalaSim_EmitBurst(kSwitchHandle, 0), API_RESULT_OK);
  CorvalaSim_WaitIdle();
  EXPECT_EQ(Seen().count.load(), 0u);
}

// No callback is registered while these events are emitted.
TEST_F(DeliveryTest, EventsOfABoardWithoutCallbackAreDropped) {
  const CorvalaHandle handle = OpenAndBind("00C3D4");
  ASSERT_EQ(CorvalaSim_EmitBurst(handle, 10), API_RESULT_OK);
  ASSERT_EQ(CorvalaSim_PressSwitch(kSwitchBoard, 2, CORVALA_SWITCH_PRESSED), API_RESULT_OK);
  // Registering a callback afterwards does not replay the earlier events; they were dropped, not
  // queued.
  ASSERT_EQ(Corvala_Switch_Enable_Callback_std(handle, 1, Record), API_RESULT_OK);
  CorvalaSim_WaitIdle();
  EXPECT_EQ(Seen().count.load(), 0u);
}

// --- Stopping delivery: after the call returns, no new callback starts ----------------------

struct StopCase {
  // name labels the case; stop is the call that must end delivery.
  const char* name;
  std::function<void()> stop;
};

class StopDeliveryTest : public DeliveryTest, public ::testing::WithParamInterface<StopCase> {};

// The slow callback and a burst of a million keep delivery running when stop is called; waiting
// for 20 events first makes sure delivery has started.
TEST_P(StopDeliveryTest, NoCallbackStartsAfterTheStopReturns) {
  const CorvalaHandle handle = Listen("00A1B2");
  Seen().slow = true;
  ASSERT_EQ(CorvalaSim_EmitBurst(handle, 1000000), API_RESULT_OK);
  WaitForCount(20);
  GetParam().stop();
  // Set only after stop has returned, so Record counts as late any call that begins from here on.
  Seen().stopped = true;
  const std::size_t atStop = Seen().count.load();
  CorvalaSim_WaitIdle();
  // The extra wait gives any straggling callback time to show up in count or lateCalls.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(Seen().lateCalls.load(), 0u);
  EXPECT_EQ(Seen().count.load(), atStop);
  // Shows the burst was really cut short rather than finished before the stop.
  EXPECT_LT(atStop, 1000000u);
}

INSTANTIATE_TEST_SUITE_P(
    Stops, StopDeliveryTest,
    ::testing::Values(
        StopCase{"DisableCallback",
                 [] {
                   // The lambda returns void, so ASSERT can be used inside it.
                   ASSERT_EQ(Corvala_Switch_Enable_Callback_std(kFullHandle, 0, nullptr),
                             API_RESULT_OK);
                 }},
        StopCase{"UnBind", [] { ASSERT_EQ(Corvala_UnBind_std(kFullHandle), API_RESULT_OK); }},
        StopCase{"Unplug",
                 [] { ASSERT_EQ(CorvalaSim_SetUnplugged(kFullBoard, 1), API_RESULT_OK); }},
        StopCase{"Close", [] { ASSERT_EQ(Corvala_CloseControllers_std(), API_RESULT_OK); }},
        StopCase{"Reset", [] { CorvalaSim_Reset(); }}),
    RowName());

TEST_F(DeliveryTest, DisablingOneBoardKeepsTheOthersEvents) {
  Listen("00A1B2");
  Listen("00C3D4");
  // Only the first board's callback is disabled, so only the switch board's event is recorded.
  ASSERT_EQ(Corvala_Switch_Enable_Callback_std(kFullHandle, 0, nullptr), API_RESULT_OK);
  ASSERT_EQ(CorvalaSim_EmitSwitch(kFullHandle, 1, CORVALA_SWITCH_PRESSED), API_RESULT_OK);
  ASSERT_EQ(CorvalaSim_EmitSwitch(kSwitchHandle, 2, CORVALA_SWITCH_PRESSED), API_RESULT_OK);
  CorvalaSim_WaitIdle();
  const std::vector<Event> events = Events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].handle, kSwitchHandle);
}

// --- Calling back into the library from the callback -----------------------------------------

struct ReentryCase {
  const char* name;
  std::function<void(const Event&)> react;
  // The number of callbacks expected from a burst of 10 when react runs in each one.
  std::size_t expectedEvents;  // of a burst of 10
};

class ReentryTest : public DeliveryTest, public ::testing::WithParamInterface<ReentryCase> {};

// react is installed before the burst, so it runs on the very first event.
TEST_P(ReentryTest, TheCallbackMayCallTheLibrary) {
  const CorvalaHandle handle = Listen("00A1B2");
  EnableOutputs(handle);
  Seen().react = GetParam().react;
  ASSERT_EQ(CorvalaSim_EmitBurst(handle, 10), API_RESULT_OK);
  WaitForCount(GetParam().expectedEvents);
  CorvalaSim_WaitIdle();
  // After idle, a short wait lets any extra delivery show before the count is checked.
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(Seen().count.load(), GetParam().expectedEvents);
}

INSTANTIATE_TEST_SUITE_P(
    Calls, ReentryTest,
    ::testing::Values(
        ReentryCase{"LedSet",
                    [](const Event& e) {
                      // The LED set from inside the callback reads back at once, matching the
                      // direction: pressed sets it to 1, released to 0.
                      EXPECT_EQ(Corvala_LED_Set_std(e.handle, e.switchNumber % 64,
                                                    e.direction == CORVALA_SWITCH_PRESSED),
                                API_RESULT_OK);
                      int on = -1;
                      EXPECT_EQ(CorvalaSim_GetLed(kFullBoard, e.switchNumber % 64, &on),
                                API_RESULT_OK);
                      EXPECT_EQ(on, e.direction);
                    },
                    10},
        ReentryCase{"DisableOwnCallback",
                    [](const Event& e) {
                      // Disabling its own callback stops delivery after the first of the ten
                      // events.
                      EXPECT_EQ(Corvala_Switch_Enable_Callback_std(e.handle, 0, nullptr),
                                API_RESULT_OK);
                    },
                    1},
        ReentryCase{"UnBindOwnBoard",
                    [](const Event& e) { EXPECT_EQ(Corvala_UnBind_std(e.handle), API_RESULT_OK); },
                    1},
        ReentryCase{"WaitIdle", [](const Event&) { CorvalaSim_WaitIdle(); }, 10},
        ReentryCase{"EmitMore",
                    [](const Event& e) {
                      // Only the first event, switch 0 pressed, emits one more event, so 11
                      // callbacks run in total.
                      if (e.switchNumber == 0 && e.direction == CORVALA_SWITCH_PRESSED) {
                        EXPECT_EQ(CorvalaSim_EmitSwitch(e.handle, 99, CORVALA_SWITCH_PRESSED),
                                  API_RESULT_OK);
                      }
                    },
                    11},
        ReentryCase{"CloseTheLibrary",
                    [](const Event&) { EXPECT_EQ(Corvala_CloseControllers_std(), API_RESULT_OK); },
                    1}),
    RowName());

// The library is closed from inside a callback, and a second open, bind and registration must
// deliver again.
TEST_F(DeliveryTest, ReopenAfterACloseFromInsideTheCallbackDeliversAgain) {
  const CorvalaHandle handle = Listen("00C3D4");
  Seen().react = [](const Event& e) {
    // The close result is not checked here; the loop below waits until the library reports closed.
    if (e.switchNumber == 5) Corvala_CloseControllers_std();
  };
  ASSERT_EQ(CorvalaSim_EmitSwitch(handle, 5, CORVALA_SWITCH_PRESSED), API_RESULT_OK);
  WaitForCount(1);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Polls for up to 10 seconds until the library is closed before it is opened again.
  while (CorvalaSim_IsOpen() != 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::yield();
  }
  Listen("00C3D4");
  ASSERT_EQ(CorvalaSim_EmitSwitch(handle, 6, CORVALA_SWITCH_PRESSED), API_RESULT_OK);
  CorvalaSim_WaitIdle();
  const std::vector<Event> events = Events();
  // Exactly two events: the one that triggered the close and the one sent after reopening.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1].switchNumber, 6);
}

}  // namespace
