// Tests of the panel endpoint run the simulated library in this process, each in a place of its
// own (EndpointPlace.h), so they never meet a real console.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "CorvalaAPI.h"
#include "CorvalaSim.h"
#include "EndpointPlace.h"
#include "PanelTransport.h"
#include "support/PanelWrites.h"

// Polls done() until it holds or timeout passes.
inline bool Eventually(const std::function<bool()>& done,
                       std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// Reads (and throws away) until the other end closes; true when it did within timeout.
inline bool ClosedByPeer(PanelConnection& connection,
                         std::chrono::milliseconds timeout = std::chrono::seconds(3)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::uint8_t buffer[65536];
  for (;;) {
    std::size_t got = 0;
    const PanelIo io = connection.Read(buffer, got);
    if (io == PanelIo::Closed || io == PanelIo::Failed) return true;  // reset counts as closed
    if (io == PanelIo::Done) continue;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    if (!WaitForPanelConnection(connection, true, false, left)) return false;
  }
}

// The directory of this test program, where the library and helper programs are built.
inline std::string ProgramDirectory() {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
}

// Switch events delivered to a console's callback, in order: (switch, direction).
class RecordedEvents {
 public:
  using Event = std::pair<std::int32_t, std::int32_t>;

  static bool CORVALA_CALL Record(CorvalaHandle, int32_t number, int32_t direction) {
    std::lock_guard lock(mutex_);
    events_.emplace_back(number, direction);
    return true;
  }
  // What was delivered since last taken, once every queued event has been.
  static std::vector<Event> Take() {
    CorvalaSim_WaitIdle();
    std::lock_guard lock(mutex_);
    return std::exchange(events_, {});
  }

 private:
  static inline std::mutex mutex_;
  static inline std::vector<Event> events_;
};

class EndpointTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CorvalaSim_Reset();
    runtimeDir_ = EnterOwnEndpointPlace();
    ASSERT_FALSE(runtimeDir_.empty());
  }
  void TearDown() override {
    CorvalaSim_Reset();
    LeaveOwnEndpointPlace(runtimeDir_);
  }

  // This process's endpoint.
  std::string OwnEndpoint() const { return PanelEndpointOf(CurrentPanelProcess()); }

  // Opens the library, binds every board of the default rack and enables them as the
  // console does, with a callback that counts events.
  // A rack of one board, 00CAFE with eight LEDs, opened.
  void OpenOneBoardRack() {
    BOARDCAPS caps{};
    caps.nLEDCount = 8;
    caps.nLEDFirst = 1;
    caps.nLEDLast = 8;
    CorvalaSimBoard board{"00CAFE", 0x51, caps, 0};
    ASSERT_EQ(CorvalaSim_DefineRack(&board, 1), 0);
    ASSERT_EQ(Corvala_OpenControllers_std(), API_RESULT_OK);
  }
  void OpenLikeTheConsole() {
    ASSERT_EQ(Corvala_OpenControllers_std(), API_RESULT_OK);
    for (std::size_t i = 0; i < CorvalaSim_BoardCount(); ++i) {
      CorvalaSimBoard board{};
      ASSERT_EQ(CorvalaSim_GetBoard(i, &board), 0);
      CorvalaHandle handle = 0;
      ASSERT_EQ(Corvala_Bind_std(board.identifier, &handle), API_RESULT_OK);
      Corvala_Switch_Enable_Callback_std(handle, 1, &EndpointTest::Count);
      Corvala_LED_Enable_std(handle, 1);
      Corvala_7Segment_Enable_std(handle, 1);
      Corvala_Analog_Enable_std(handle, 1);
      Corvala_Brightness_Enable_std(handle, 1);
    }
  }

  // Opens the library on the rack with controls (tests/panel/data/controls-rack.json), its first
  // board bound with its events recorded (RecordedEvents), what came on enabling taken.
  void OpenControlsRack() {
    UseRackFile(CORVALA_PANEL_TEST_DATA "/controls-rack.json");
    ASSERT_EQ(Corvala_OpenControllers_std(), API_RESULT_OK);
    CorvalaSimBoard board{};
    ASSERT_EQ(CorvalaSim_GetBoard(0, &board), 0);
    CorvalaHandle handle = 0;
    ASSERT_EQ(Corvala_Bind_std(board.identifier, &handle), API_RESULT_OK);
    ASSERT_EQ(Corvala_Switch_Enable_Callback_std(handle, 1, &RecordedEvents::Record),
              API_RESULT_OK);
    RecordedEvents::Take();
  }

  static bool CORVALA_CALL Count(CorvalaHandle handle, int32_t number, int32_t direction) {
    lastHandle.store(handle);
    lastSwitch.store(number);
    lastDirection.store(direction);
    events.fetch_add(1);
    return true;
  }

  static CorvalaHandle HandleOf(std::size_t index) {
    CorvalaSimBoard board{};
    EXPECT_EQ(CorvalaSim_GetBoard(index, &board), 0);
    return board.handle;
  }

  static inline std::atomic<int> events{0};
  static inline std::atomic<CorvalaHandle> lastHandle{0};
  static inline std::atomic<int32_t> lastSwitch{0};
  static inline std::atomic<int32_t> lastDirection{-1};

  std::string runtimeDir_;
};
