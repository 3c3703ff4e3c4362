// The loader in a program built without RUNPATH, with a device library beside it: on Linux the
// executable's own directory is not where the console looks; on Windows it is.
#include <gtest/gtest.h>

#include "DeviceLibrary.h"

namespace {

#if defined(_WIN32)
// Windows looks in the application's directory first, as the board maker's installer expects.
TEST(DeviceLibraryBeside, TheApplicationsDirectoryIsSearched) {
  DeviceLibrary lib;
  ASSERT_TRUE(lib.Load()) << lib.Error();
  EXPECT_EQ(lib.Table().OpenControllers(), 101);
}
#else
TEST(DeviceLibraryBeside, TheExecutablesOwnDirectoryIsNotSearched) {
  DeviceLibrary lib;
  EXPECT_FALSE(lib.Load());
  EXPECT_EQ(lib.Error().rfind("Cannot load the device library libCorvalaAPI.so: ", 0), 0u)
      << lib.Error();
  EXPECT_TRUE(lib.File().empty());
}
#endif

}  // namespace
