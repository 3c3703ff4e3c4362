// Channel faults of a rack file, seen through the library's exports: chattering and silent
// switches, a dead LED and a noisy analog input (examples/faulty-panel.json).
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "CorvalaAPI.h"
#include "CorvalaSim.h"
#include "SimFixture.h"
#include "support/Environment.h"
#include "support/RowName.h"

namespace {

// The example rack: board 0 (handle 23) has the faults, board 1 (handle 24) has none.
constexpr std::size_t kFaulty = 0;
// Rack indices go to the CorvalaSim_ calls, and handles go to the Corvala_ calls and come back in
// callbacks; the switch rows map one to the other.
constexpr std::size_t kHealthy = 1;
constexpr CorvalaHandle kFaultyHandle = 23;
constexpr CorvalaHandle kHealthyHandle = 24;

// One callback invocation as received. The defaulted equality lets EXPECT_EQ compare whole vectors
// element by element, so the order of the directions counts as well as their values.
struct Delivered {
  CorvalaHandle handle;
  int32_t switchNumber;
  int32_t direction;
  bool operator==(const Delivered&) const = default;
};

// Held by Record while it appends and by Events while it copies, so a delivery can't interleave
// with the test reading the list.
std::mutex eventsMutex;
std::vector<Delivered> events;

// Registered for switches on both boards in SetUp; each call appends one entry, so the vector
// keeps arrival order.
bool CORVALA_CALL Record(CorvalaHandle handle, int32_t switchNumber, int32_t direction) {
  std::lock_guard lock(eventsMutex);
  events.push_back({handle, switchNumber, direction});
  return true;
}

class FaultyRack : public SimTest {
 protected:
  // Order matters: the base reset runs first, then the rack file is named, then the library is
  // opened, so the open sees the variable. The board count check confirms that the two-board rack
  // was loaded.
  void SetUp() override {
    SimTest::SetUp();
    // Set before the open on the next line; the open is what the board count check then observes.
    SetEnvironment("CORVALA_SIM_RACK", CORVALA_EXAMPLES_DIR "/faulty-panel.json");
    ASSERT_EQ(Corvala_OpenControllers_std(), API_RESULT_OK);
    ASSERT_EQ(CorvalaSim_BoardCount(), 2u);
    // Each board is bound by identifier, gets Record as its switch callback and has its four
    // output enables turned on.
    for (const char* identifier : {"0FA017", "0FA018"}) {
      const CorvalaHandle handle = OpenAndBind(identifier);
      ASSERT_EQ(Corvala_Switch_Enable_Callback_std(handle, 1, Record), API_RESULT_OK);
      EnableOutputs(handle);
    }
    // Waits until any deliveries caused by setup have landed, then empties the list, so each test
    // sees only the events it causes.
    CorvalaSim_WaitIdle();
    std::lock_guard lock(eventsMutex);
    events.clear();
  }
  // The reset comes before the variable is removed, so the next fixture's open does not pick up
  // this rack.
  void TearDown() override {
    SimTest::TearDown();
    UnsetEnvironment("CORVALA_SIM_RACK");
  }

  // Waits for idle before copying, so every event the test triggered is already in the list.
  // Returning a copy lets assertions run without holding the lock.
  static std::vector<Delivered> Events() {
    CorvalaSim_WaitIdle();
    std::lock_guard lock(eventsMutex);
    return events;
  }
};

// board is a rack index; delivered lists the expected callback directions, and an empty list means
// no callback at all.
struct SwitchRow {
  const char* name;
  std::size_t board;
  int32_t switchNumber;
  int32_t direction;
  std::vector<int32_t> delivered;  // the directions the callback gets, in order
};

class SwitchFaults : public FaultyRack, public testing::WithParamInterface<SwitchRow> {};

// Pressing a switch is expected to produce exactly the listed callbacks, all carrying that board's
// handle and the pressed switch's number.
TEST_P(SwitchFaults, DeliverWhatTheContactDoes) {
  const SwitchRow& row = GetParam();
  ASSERT_EQ(CorvalaSim_PressSwitch(row.board, row.switchNumber, row.direction), API_RESULT_OK);
  // Callbacks report handles, not rack indices, so the row's index is mapped to the handle bound
  // in SetUp.
  const CorvalaHandle handle = row.board == kFaulty ? kFaultyHandle : kHealthyHandle;
  std::vector<Delivered> expected;
  for (int32_t direction : row.delivered) expected.push_back({handle, row.switchNumber, direction});
  EXPECT_EQ(Events(), expected);
}

// Switch 3 on board 0 turns one change into five alternating events that end at the requested
// direction. Switch 12 delivers nothing either way. Switch 4 next to it, and switch 3 on board 1,
// each deliver a single event, so the fault belongs to one switch on one board.
INSTANTIATE_TEST_SUITE_P(
    FaultyRack, SwitchFaults,
    testing::Values(
        SwitchRow{"ChatteringPress", kFaulty, 3, CORVALA_SWITCH_PRESSED, {1, 0, 1, 0, 1}},
        SwitchRow{"ChatteringRelease", kFaulty, 3, CORVALA_SWITCH_RELEASED, {0, 1, 0, 1, 0}},
        SwitchRow{"SilentPress", kFaulty, 12, CORVALA_SWITCH_PRESSED, {}},
        SwitchRow{"SilentRelease", kFaulty, 12, CORVALA_SWITCH_RELEASED, {}},
        SwitchRow{"HealthyNeighbour", kFaulty, 4, CORVALA_SWITCH_PRESSED, {1}},
        SwitchRow{"SameNumberOnAHealthyBoard", kHealthy, 3, CORVALA_SWITCH_PRESSED, {1}}),
    RowName());

// Worked total: 32 requested, plus 2 changes of switch 3 times 4 extra events each (8), minus
// switch 12's 2 events, gives 38. Switch 3 alone accounts for 2 times 5, which is 10.
TEST_F(FaultyRack, ABurstOverTheBoardBouncesOnlyTheChatteringSwitchAndSkipsTheSilentOne) {
  // 16 switches pressed and released in turn: 32 events asked for.
  ASSERT_EQ(CorvalaSim_EmitBurst(kFaultyHandle, 32), API_RESULT_OK);
  const std::vector<Delivered> delivered = Events();
  // Switch 3 brings 4 extra events per change, switch 12 none of its 2.
  EXPECT_EQ(delivered.size(), 32u + 2 * 4 - 2);
  EXPECT_EQ(std::count_if(delivered.begin(), delivered.end(),
                          [](const Delivered& e) { return e.switchNumber == 3; }),
            10);
  EXPECT_EQ(std::count_if(delivered.begin(), delivered.end(),
                          [](const Delivered& e) { return e.switchNumber == 12; }),
            0);
}

// On the faulty board, LED 6 still reads back exactly what was last set, both on and off.
TEST_F(FaultyRack, ADeadLedReadsBackAsTold) {
  ASSERT_EQ(Corvala_LED_Set_std(kFaultyHandle, 6, true), API_RESULT_OK);
  EXPECT_EQ(Led(kFaulty, 6), 1);
  ASSERT_EQ(Corvala_LED_Set_std(kFaultyHandle, 6, false), API_RESULT_OK);
  EXPECT_EQ(Led(kFaulty, 6), 0);
}

// With the input set to 500, the bounds 460 and 540 allow a jitter of 40 either way. Board 1 at
// 300 must return 300 on each of its 50 reads.
TEST_F(FaultyRack, TheNoisyInputJittersWithinItsAmplitudeAndTheOtherHoldsStill) {
  ASSERT_EQ(CorvalaSim_SetAnalog(kFaulty, 500), 0);
  ASSERT_EQ(CorvalaSim_SetAnalog(kHealthy, 300), 0);
  const std::vector<int32_t> noisy = AnalogReads(kFaultyHandle, 400);
  const auto [low, high] = std::minmax_element(noisy.begin(), noisy.end());
  EXPECT_GE(*low, 460);
  EXPECT_LE(*high, 540);
  // Uniform over 81 values: 400 reads cover far more than a handful of them.
  EXPECT_GT(std::set<int32_t>(noisy.begin(), noisy.end()).size(), 20u);
  const std::vector<int32_t> still = AnalogReads(kHealthyHandle, 50);
  EXPECT_EQ(std::set<int32_t>(still.begin(), still.end()), std::set<int32_t>{300});
}

// Checks the clamping at both ends. Set to MAX minus 3, a jitter of 40 could go past MAX, so the
// top read must stop at MAX and the lowest may reach MAX minus 43. Set to 2, the reads stay
// between 0 and 42 and never go negative.
TEST_F(FaultyRack, NoiseStaysWithinTheInputsRange) {
  ASSERT_EQ(CorvalaSim_SetAnalog(kFaulty, CORVALA_SIM_ANALOG_MAX - 3), 0);
  const std::vector<int32_t> top = AnalogReads(kFaultyHandle, 200);
  EXPECT_LE(*std::max_element(top.begin(), top.end()), CORVALA_SIM_ANALOG_MAX);
  EXPECT_GE(*std::min_element(top.begin(), top.end()), CORVALA_SIM_ANALOG_MAX - 43);
  ASSERT_EQ(CorvalaSim_SetAnalog(kFaulty, 2), 0);
  const std::vector<int32_t> bottom = AnalogReads(kFaultyHandle, 200);
  EXPECT_GE(*std::min_element(bottom.begin(), bottom.end()), 0);
  EXPECT_LE(*std::max_element(bottom.begin(), bottom.end()), 42);
}

}  // namespace
