// The loader in a program built without RUNPATH, with a device library beside it: the
// executable's own directory is not where the console looks, so that library is not loaded.
#include <gtest/gtest.h>

#include "DeviceLibrary.h"

namespace {

TEST(DeviceLibraryBeside, TheExecutablesOwnDirectoryIsNotSearched) {
  DeviceLibrary lib;
  EXPECT_FALSE(lib.Load());
  EXPECT_EQ(lib.Error().rfind("Cannot load the device library libCorvalaAPI.so: ", 0), 0u)
      << lib.Error();
  EXPECT_TRUE(lib.File().empty());
}

}  // namespace
