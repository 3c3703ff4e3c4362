// The registry over the simulated library, reached through the loader as the console does.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "BoardRegistry.h"
#include "CorvalaSim.h"
#include "DeviceLibrary.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Each test gets a reset simulator, the library loaded through the loader, and a registry whose
// sinks record into the fields below. TearDown undoes this in the console's closing order.
class RegistryOnSim : public ::testing::Test {
 protected:
  void SetUp() override {
    CorvalaSim_Reset();
    ASSERT_TRUE(library.Load()) << library.Error();
    // The first sink clears the board list and the second appends to it. The log sink runs on the
    // library's delivery thread, so it records under logMutex together with the caller's thread
    // id. Errors go to their own list.
    AttachRegistry(library.Table(),
                   BoardSinks{[this] { boardLines.clear(); },
                              [this](const std::string& l) { boardLines.push_back(l); },
                              [this](const std::string& l) {
                                std::lock_guard lock(logMutex);
                                logLines.push_back(l);
                                logThreads.push_back(std::this_thread::get_id());
                              },
                              [this](const std::string& m) { errors.push_back(m); },
                              {}});
  }

  void TearDown() override {
    // As the window closes: unbind in registry order, close, then release the registry.
    const DeviceTable& t = RegistryTable();
    // A null UnBind means the registry's table holds no operations, so unbinding and closing are
    // skipped. The registry is released and the simulator reset either way, so the next test
    // starts from the default rack.
    if (t.UnBind != nullptr) {
      for (const CorvalaHandle h : Registry().BoardHandles) t.UnBind(h);
      t.CloseControllers();
    }
    ReleaseRegistry();
    CorvalaSim_Reset();
  }

  DeviceLibrary library;
  std::vector<std::string> boardLines;
  std::vector<std::string> errors;
  std::mutex logMutex;
  std::vector<std::string> logLines;
  std::vector<std::thread::id> logThreads;
};

// LoadBoards lists the default rack's four boards in order. It binds each to a nonzero handle and
// enables every feature, as CORVALA_SIM_ENABLED_ALL on each board shows.
TEST_F(RegistryOnSim, TheDefaultRackIsListedAndEveryBoardEnabled) {
  LoadBoards();

  EXPECT_THAT(errors, IsEmpty());
  EXPECT_THAT(boardLines,
              ElementsAre("00A1B2 64 LEDs/128 switches/16 7Seg", "00C3D4 0 LEDs/32 switches/0 7Seg",
                          "01E5F6 0 LEDs/0 switches/8 7Seg", "0F0F0F 32 LEDs/16 switches/4 7Seg"));
  EXPECT_THAT(Registry().BoardIds, ElementsAre("00A1B2", "00C3D4", "01E5F6", "0F0F0F"));
  ASSERT_EQ(CorvalaSim_BoardCount(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    std::uint32_t bits = 0;
    ASSERT_EQ(CorvalaSim_GetEnabled(i, &bits), 0);
    EXPECT_EQ(bits, CORVALA_SIM_ENABLED_ALL) << "board " << i;
    EXPECT_NE(Registry().BoardHandles[i], 0u);
  }
}

TEST_F(RegistryOnSim, AnOpenFailureOfTheLibraryIsShownWithItsCode) {
  // The next OpenControllers fails with 42. The error line carries that code, and no board is
  // listed or registered.
  CorvalaSim_FailNext(CORVALA_SIM_OP_OPEN_CONTROLLERS, 42);
  LoadBoards();

  EXPECT_THAT(errors, ElementsAre("Error cannot connect to Nemvik cards: 42"));
  EXPECT_THAT(boardLines, IsEmpty());
  EXPECT_THAT(Registry().BoardIds, IsEmpty());
}

TEST_F(RegistryOnSim, ABurstFromTheLibrarysThreadReachesTheLogCompleteAndInOrder) {
  LoadBoards();
  ASSERT_FALSE(Registry().BoardHandles.empty());
  constexpr std::size_t kEvents = 100000;
  ASSERT_EQ(CorvalaSim_EmitBurst(Registry().BoardHandles[0], kEvents), 0);
  // Waits until the library's thread has delivered every event, so the log is complete when read.
  CorvalaSim_WaitIdle();

  std::lock_guard lock(logMutex);
  ASSERT_EQ(logLines.size(), kEvents);
  // The burst presses and releases switch 0, then 1, ... through the board's 128 switches.
  for (std::size_t k = 0; k < kEvents; ++k) {
    // Worked value: k = 257 gives switch (257 / 2) % 128 = 0, and since k is odd, Dir 0, a
    // release.
    const std::string expected =
        "00A1B2  SW:" + std::to_string((k / 2) % 128) + "  Dir:" + (k % 2 == 0 ? "1" : "0");
    ASSERT_EQ(logLines[k], expected) << "event " << k;
  }
  // Every line came from one single thread, never the test's own.
  for (const std::thread::id& id : logThreads) {
    ASSERT_NE(id, std::this_thread::get_id());
    ASSERT_EQ(id, logThreads.front());
  }
}

}  // namespace
