// The loader in a program built without RUNPATH, with a device library beside it: found by
// the executable's own directory.
#include <gtest/gtest.h>

#include "DeviceLibrary.h"

namespace {

TEST(DeviceLibraryBeside, TheExecutablesDirectoryIsTriedByAbsolutePath) {
  DeviceLibrary lib;
  ASSERT_TRUE(lib.Load()) << lib.Error();
  // The stand-in beside this program answers 101.
  EXPECT_EQ(lib.Table().OpenControllers(), 101);
}

}  // namespace
