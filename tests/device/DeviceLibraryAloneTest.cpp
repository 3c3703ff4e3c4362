// The loader in a program whose directory (its RUNPATH) holds no device library.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "DeviceLibrary.h"
#include "LoaderFacts.h"

namespace {

TEST(DeviceLibraryAlone, AMissingLibraryIsReportedByItsFileName) {
  DeviceLibrary lib;
  EXPECT_FALSE(lib.Load());
  EXPECT_EQ(lib.Error(), std::string("Cannot load the device library ") + kDeviceLibraryFile +
                             ": " + MissingLibraryReason(kDeviceLibraryFile));
  EXPECT_FALSE(lib.Loaded());
}

TEST(DeviceLibraryAlone, TheCurrentDirectoryIsNeverSearched) {
  namespace fs = std::filesystem;
  const fs::path previous = fs::current_path();
  // This directory holds a loadable device library.
  ASSERT_TRUE(fs::exists(fs::path(CORVALA_STUB_DIR) / kDeviceLibraryFile));
  fs::current_path(CORVALA_STUB_DIR);
  DeviceLibrary lib;
  const bool loaded = lib.Load();
  fs::current_path(previous);
  EXPECT_FALSE(loaded);
  EXPECT_EQ(lib.Error(), std::string("Cannot load the device library ") + kDeviceLibraryFile +
                             ": " + MissingLibraryReason(kDeviceLibraryFile));
}

}  // namespace
