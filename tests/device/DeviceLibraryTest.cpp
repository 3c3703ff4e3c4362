// The loader against stand-in libraries loaded by path and against the simulated library
// found in its private directory from the test program's.
#include "DeviceLibrary.h"

#include <dlfcn.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

bool Empty(const DeviceTable& t) {
#define CORVALA_UNSET_(Name, Member, TAG) !t.Member&&
  return CORVALA_OPERATIONS(CORVALA_UNSET_) true;
#undef CORVALA_UNSET_
}

// The file the operation's code was loaded from.
std::string FileOf(void* address) {
  Dl_info info{};
  if (dladdr(address, &info) == 0 || info.dli_fname == nullptr) return {};
  char resolved[PATH_MAX];
  return realpath(info.dli_fname, resolved) ? resolved : info.dli_fname;
}

TEST(DeviceLibrary, AMissingFileIsReportedWithTheLoadersReason) {
  DeviceLibrary lib;
  EXPECT_FALSE(lib.LoadFile("/nonexistent/libCorvalaAPI.so"));
  EXPECT_EQ(lib.Error(),
            "Cannot load the device library /nonexistent/libCorvalaAPI.so: "
            "/nonexistent/libCorvalaAPI.so: cannot open shared object file: No such file or "
            "directory");
  EXPECT_FALSE(lib.Loaded());
  EXPECT_TRUE(Empty(lib.Table()));
}

TEST(DeviceLibrary, ALibraryLackingOneOperationIsReleasedAndNamed) {
  DeviceLibrary lib;
  EXPECT_FALSE(lib.LoadFile(CORVALA_STUB_PARTIAL));
  EXPECT_EQ(lib.Error(), std::string("The device library ") + CORVALA_STUB_PARTIAL +
                             " lacks the operation Corvala_LED_Set_std");
  EXPECT_FALSE(lib.Loaded());
  EXPECT_TRUE(Empty(lib.Table()));
  // Released again: the loader keeps no reference of its own.
  EXPECT_EQ(dlopen(CORVALA_STUB_PARTIAL, RTLD_NOW | RTLD_NOLOAD), nullptr);
}

TEST(DeviceLibrary, EveryEntryReachesTheOperationOfItsName) {
  DeviceLibrary lib;
  ASSERT_TRUE(lib.LoadFile(CORVALA_STUB_FULL)) << lib.Error();
  EXPECT_TRUE(lib.Error().empty());
  const DeviceTable& t = lib.Table();
  std::uint32_t size = 0;
  CorvalaHandle handle = 0;
  BOARDCAPS caps{};
  std::int32_t value = 0;
  // The stand-in answers 101 .. 116 in the contract's order of operations.
  EXPECT_EQ(t.OpenControllers(), 101);
  EXPECT_EQ(t.GetDeviceList(nullptr, &size, nullptr), 102);
  EXPECT_EQ(t.Bind("x", &handle), 103);
  EXPECT_EQ(t.GetBoardInfo(1, &caps), 104);
  EXPECT_EQ(t.Switch_Enable_Callback(1, 1, nullptr), 105);
  EXPECT_EQ(t.LED_Enable(1, 1), 106);
  EXPECT_EQ(t.SevenSegment_Enable(1, 1), 107);
  EXPECT_EQ(t.Analog_Enable(1, 1), 108);
  EXPECT_EQ(t.Brightness_Enable(1, 1), 109);
  EXPECT_EQ(t.LED_Set(1, 1, true), 110);
  EXPECT_EQ(t.SevenSegment_Display(1, "8", 0), 111);
  EXPECT_EQ(t.Dataline_Set(1, 1, true), 112);
  EXPECT_EQ(t.Brightness_Set(1, 3), 113);
  EXPECT_EQ(t.Analog_GetValue(1, 0, &value), 114);
  EXPECT_EQ(t.UnBind(1), 115);
  EXPECT_EQ(t.CloseControllers(), 116);
}

TEST(DeviceLibrary, UnloadEmptiesTheTableAndAFailedLoadDropsTheOldLibrary) {
  DeviceLibrary lib;
  ASSERT_TRUE(lib.LoadFile(CORVALA_STUB_FULL));
  lib.Unload();
  EXPECT_FALSE(lib.Loaded());
  EXPECT_TRUE(Empty(lib.Table()));

  ASSERT_TRUE(lib.LoadFile(CORVALA_STUB_FULL));
  EXPECT_FALSE(lib.LoadFile(CORVALA_STUB_PARTIAL));
  EXPECT_TRUE(Empty(lib.Table()));
  ASSERT_TRUE(lib.LoadFile(CORVALA_STUB_FULL));
  EXPECT_TRUE(lib.Error().empty());
}

TEST(DeviceLibrary, LoadFindsTheSimulatedLibraryInItsPrivateDirectory) {
  DeviceLibrary lib;
  ASSERT_TRUE(lib.Load()) << lib.Error();
  EXPECT_TRUE(lib.Error().empty());
  EXPECT_EQ(lib.File(), CORVALA_SIM_FILE);
  // Kept mapped after the loader lets go: the simulator keeps its state for the process's
  // lifetime, and the leak checker must still see it at exit.
  EXPECT_NE(dlopen("libCorvalaAPI.so", RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE), nullptr);
  const DeviceTable& t = lib.Table();
  EXPECT_EQ(FileOf(reinterpret_cast<void*>(t.OpenControllers)), CORVALA_SIM_FILE);
  ASSERT_EQ(t.OpenControllers(), API_RESULT_OK);
  std::uint32_t size = 0;
  EXPECT_EQ(t.GetDeviceList(nullptr, &size, nullptr), API_RESULT_OK);
  EXPECT_GE(size, 3u);
  EXPECT_EQ(t.CloseControllers(), API_RESULT_OK);
}

}  // namespace
