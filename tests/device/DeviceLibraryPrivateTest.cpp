// The loader in a program built without RUNPATH whose ../lib/corvala holds a device library,
// as an installed console's does: found there and opened by absolute path.
#include <gtest/gtest.h>

#include "DeviceLibrary.h"

namespace {

TEST(DeviceLibraryPrivate, ThePrivateDirectoryIsTriedByAbsolutePath) {
  DeviceLibrary lib;
  ASSERT_TRUE(lib.Load()) << lib.Error();
  // The stand-in in the private directory answers 101.
  EXPECT_EQ(lib.Table().OpenControllers(), 101);
  EXPECT_EQ(lib.File(), CORVALA_STUB_PRIVATE_FILE);
}

}  // namespace
