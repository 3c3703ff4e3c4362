// Tests of the panel endpoint run the simulated library in this process, each with an
// endpoint directory of its own (XDG_RUNTIME_DIR), so they never meet a real console.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "CorvalaAPI.h"
#include "CorvalaSim.h"
#include "PanelEndpointPath.h"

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

// The directory of this test program, where the library and helper programs are built.
inline std::string ProgramDirectory() {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
}

class EndpointTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CorvalaSim_Reset();
    unsetenv("CORVALA_SIM_RACK");
    char pattern[] = "/tmp/panel-endpoint-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    runtimeDir_ = pattern;  // mkdtemp makes it 0700
    setenv("XDG_RUNTIME_DIR", runtimeDir_.c_str(), 1);
  }
  void TearDown() override {
    CorvalaSim_Reset();
    unsetenv("CORVALA_SIM_RACK");
    unsetenv("XDG_RUNTIME_DIR");
    std::filesystem::remove_all(runtimeDir_);
  }

  // This process's endpoint.
  std::string OwnEndpoint() const { return runtimeDir_ + "/" + PanelEndpointFileName(getpid()); }

  // Opens the library, binds every board of the default rack and enables them as the
  // console does, with a callback that counts events.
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
