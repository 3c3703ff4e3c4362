// The simulated library unloaded while its delivery thread runs, then loaded again. This
// program does not link the library, so the loader's reference is the only one: unloading
// really lets go of it.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "DeviceLibrary.h"
#include "LoaderFacts.h"

namespace {

std::vector<char> DeviceList(const DeviceTable& t) {
  std::uint32_t size = 0;
  if (t.GetDeviceList(nullptr, &size, nullptr) != API_RESULT_OK) return {};
  std::vector<char> list(size);
  if (t.GetDeviceList(list.data(), &size, nullptr) != API_RESULT_OK) return {};
  return list;
}

TEST(DeviceLibraryReload, UnloadingAnOpenLibraryKeepsItAndItsStateForTheProcess) {
  DeviceLibrary lib;
  ASSERT_TRUE(lib.Load()) << lib.Error();
  // Opening starts the library's delivery thread.
  ASSERT_EQ(lib.Table().OpenControllers(), API_RESULT_OK);
  const std::vector<char> before = DeviceList(lib.Table());
  ASSERT_FALSE(before.empty());
  CorvalaHandle handle = 0;
  ASSERT_EQ(lib.Table().Bind(before.data(), &handle), API_RESULT_OK);

  lib.Unload();
  // Still mapped: its thread's code stays where it runs.
  EXPECT_TRUE(LibraryIsMapped(kDeviceLibraryFile));

  ASSERT_TRUE(lib.Load()) << lib.Error();
  const DeviceTable& t = lib.Table();
  // The same library, still open, with its board still bound under the same handle.
  EXPECT_EQ(DeviceList(t), before);
  BOARDCAPS caps{};
  EXPECT_EQ(t.GetBoardInfo(handle, &caps), API_RESULT_OK);
  EXPECT_EQ(t.UnBind(handle), API_RESULT_OK);
  EXPECT_EQ(t.CloseControllers(), API_RESULT_OK);
  lib.Unload();

  // Opened and closed again after a reload, as a console started anew in-process would.
  ASSERT_TRUE(lib.Load()) << lib.Error();
  EXPECT_EQ(lib.Table().OpenControllers(), API_RESULT_OK);
  EXPECT_EQ(lib.Table().CloseControllers(), API_RESULT_OK);
}

}  // namespace
