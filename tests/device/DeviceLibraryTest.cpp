// The loader against stand-in libraries loaded by path and against the simulated library
// found in its private directory from the test program's.
#include "DeviceLibrary.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "LoaderFacts.h"

namespace {

bool Empty(const DeviceTable& t) {
#define CORVALA_UNSET_(Name, Member, TAG) !t.Member&&
  return CORVALA_OPERATIONS(CORVALA_UNSET_) true;
#undef CORVALA_UNSET_
}

TEST(DeviceLibrary, AMissingFileIsReportedWithTheLoadersReason) {
  DeviceLibrary lib;
  const std::string missing = MissingLibraryPath();
  EXPECT_FALSE(lib.LoadFile(missing));
  EXPECT_EQ(lib.Error(),
            "Cannot load the device library " + missing + ": " + MissingLibraryReason(missing));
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
  EXPECT_FALSE(LibraryIsMapped(CORVALA_STUB_PARTIAL));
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

TEST(DeviceLibrary, LoadFindsTheSimulatedLibraryWhereThePlatformLooks) {
  DeviceLibrary lib;
  ASSERT_TRUE(lib.Load()) << lib.Error();
  EXPECT_TRUE(lib.Error().empty());
  const DeviceTable& t = lib.Table();
#if defined(_WIN32)
  // The application's directory is where Windows finds it; the file found is named whole.
  EXPECT_EQ(lib.File(), ExecutableDirectory() + PathSeparator() + kDeviceLibraryFile);
  EXPECT_EQ(FileOf(reinterpret_cast<void*>(t.OpenControllers)),
            ExecutableDirectory() + PathSeparator() + kDeviceLibraryFile);
#else
  // Linux: the private directory, by absolute path.
  EXPECT_EQ(lib.File(), CORVALA_SIM_FILE);
  EXPECT_EQ(FileOf(reinterpret_cast<void*>(t.OpenControllers)), CORVALA_SIM_FILE);
#endif
  // Kept mapped after the loader lets go: the simulator keeps its state for the process's
  // lifetime, and the leak checker must still see it at exit.
  EXPECT_TRUE(KeepMapped(kDeviceLibraryFile));
  ASSERT_EQ(t.OpenControllers(), API_RESULT_OK);
  std::uint32_t size = 0;
  EXPECT_EQ(t.GetDeviceList(nullptr, &size, nullptr), API_RESULT_OK);
  EXPECT_GE(size, 3u);
  EXPECT_EQ(t.CloseControllers(), API_RESULT_OK);
}

// Paths are handed to the system as wide text: a library in a folder whose name has letters
// beyond ASCII loads like any other.
TEST(DeviceLibrary, ALibraryInAFolderWithNonAsciiLettersLoads) {
  namespace fs = std::filesystem;
  const fs::path dir =
      fs::temp_directory_path() / fs::path(u8"corvala-Gr\u00fc\u00dfe-\u65e5\u672c");
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path copy = dir / kDeviceLibraryFile;
  fs::copy_file(CORVALA_STUB_FULL, copy);
  const auto u8 = copy.u8string();
  const std::string path(u8.begin(), u8.end());
  {
    DeviceLibrary lib;
    ASSERT_TRUE(lib.LoadFile(path)) << lib.Error();
    EXPECT_EQ(lib.Table().OpenControllers(), 101);
    const std::string loaded = FileOf(reinterpret_cast<void*>(lib.Table().OpenControllers));
    EXPECT_TRUE(fs::equivalent(fs::path(std::u8string(loaded.begin(), loaded.end())), copy))
        << loaded;
  }
  fs::remove_all(dir);
}

#if defined(_WIN32)

// A copy of the whole stand-in in a folder of its own, changed by edit before it is written.
std::string CopyOfStub(const std::string& folder,
                       const std::function<void(std::vector<char>&)>& edit) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / folder;
  std::error_code ignored;
  fs::remove_all(dir, ignored);
  fs::create_directories(dir);
  std::ifstream in(CORVALA_STUB_FULL, std::ios::binary);
  std::vector<char> image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  edit(image);
  const fs::path copy = dir / kDeviceLibraryFile;
  std::ofstream(copy, std::ios::binary)
      .write(image.data(), static_cast<std::streamsize>(image.size()));
  return copy.string();
}

// The image's machine field (after "PE\0\0" at the offset the DOS header gives).
void SetMachine(std::vector<char>& image, unsigned machine) {
  const auto at = [&](std::size_t i) { return static_cast<unsigned char>(image.at(i)); };
  const std::size_t pe = at(0x3C) | at(0x3D) << 8 | at(0x3E) << 16 | std::size_t{at(0x3F)} << 24;
  image.at(pe + 4) = static_cast<char>(machine & 0xFF);
  image.at(pe + 5) = static_cast<char>(machine >> 8);
}

// What an operator who unpacked the wrong zip is told: the library's width, the console's,
// and which console to use.
TEST(DeviceLibrary, ALibraryOfTheOtherWidthIsNamedWithTheConsoleToUse) {
  const bool wide = sizeof(void*) == 8;
  const std::string path = CopyOfStub("corvala-other-width", [&](std::vector<char>& image) {
    SetMachine(image, wide ? 0x014C : 0x8664);
  });
  DeviceLibrary lib;
  EXPECT_FALSE(lib.LoadFile(path));
  EXPECT_EQ(lib.Error(),
            "Cannot load the device library " + path + ": " +
                (wide ? "it is a 32-bit (x86) library and this console is 64-bit (x64): use the "
                        "console of the windows-x86 zip with it"
                      : "it is a 64-bit (x64) library and this console is 32-bit (x86): use the "
                        "console of the windows-x64 zip with it"));
}

TEST(DeviceLibrary, AFileThatIsNoLibraryIsNamedInTheSystemsText) {
  const std::string path =
      CopyOfStub("corvala-no-image", [](std::vector<char>& image) { image.assign(512, 'x'); });
  DeviceLibrary lib;
  EXPECT_FALSE(lib.LoadFile(path));
  const std::string head = "Cannot load the device library " + path + ": ";
  ASSERT_EQ(lib.Error().rfind(head, 0), 0u) << lib.Error();
  // The system's text names the file where it says "%1".
  const std::string reason = lib.Error().substr(head.size());
  EXPECT_EQ(reason.find("%1"), std::string::npos) << reason;
  EXPECT_NE(reason.find(path), std::string::npos) << reason;
}

// The library is there; a DLL it imports is not, in any folder the search looks in.
TEST(DeviceLibrary, ALibraryWhoseOwnDllIsMissingIsToldFromAMissingLibrary) {
  DeviceLibrary lib;
  EXPECT_FALSE(lib.LoadFile(CORVALA_STUB_NEEDY));
  EXPECT_EQ(lib.Error().rfind(std::string("Cannot load the device library ") + CORVALA_STUB_NEEDY +
                                  ": the library is there, but a DLL it needs is missing (",
                              0),
            0u)
      << lib.Error();
}

#endif

}  // namespace
