// The loader in a program whose directory (its RUNPATH) holds no device library.
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "DeviceLibrary.h"

namespace {

TEST(DeviceLibraryAlone, AMissingLibraryIsReportedByItsFileName) {
  DeviceLibrary lib;
  EXPECT_FALSE(lib.Load());
  EXPECT_EQ(lib.Error(),
            "Cannot load the device library libCorvalaAPI.so: libCorvalaAPI.so: cannot open "
            "shared object file: No such file or directory");
  EXPECT_FALSE(lib.Loaded());
}

TEST(DeviceLibraryAlone, TheCurrentDirectoryIsNeverSearched) {
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  // This directory holds a loadable libCorvalaAPI.so.
  ASSERT_EQ(chdir(CORVALA_STUB_DIR), 0);
  DeviceLibrary lib;
  const bool loaded = lib.Load();
  ASSERT_EQ(chdir(previous), 0);
  EXPECT_FALSE(loaded);
  EXPECT_EQ(lib.Error().rfind("Cannot load the device library libCorvalaAPI.so: ", 0), 0u);
}

}  // namespace
