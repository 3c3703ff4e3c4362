// The Debian package as an operator gets it: unpacked with dpkg-deb into an empty directory,
// its console run offscreen, first on the simulated library it ships, then on a stand-in for
// the board maker's library found through LD_LIBRARY_PATH.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/ChildProcess.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class Package : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    unpacked_ = new ScratchDirectory;
    const ProgramRun run =
        RunProgram("/usr/bin/dpkg-deb", {"-x", CORVALA_PACKAGE_FILE, unpacked_->Path().string()});
    unpackedOk_ = run.status == 0;
    unpackError_ = run.err;
  }
  static void TearDownTestSuite() {
    delete unpacked_;
    unpacked_ = nullptr;
  }

  void SetUp() override {
    ASSERT_TRUE(unpackedOk_) << "dpkg-deb -x " CORVALA_PACKAGE_FILE ": " << unpackError_;
    // The console's endpoint goes to a private directory of this test, so the panel sees
    // only this console.
    runtimeDir_ = scratch_.Path() / "runtime";
    fs::create_directory(runtimeDir_);
    fs::permissions(runtimeDir_, fs::perms::owner_all);
  }

  static fs::path Root() { return unpacked_->Path(); }

  // The unpacked console, started offscreen with the given extra environment.
  bool StartConsole(ChildProcess& console, std::vector<std::string> env) {
    env.push_back("QT_QPA_PLATFORM=offscreen");
    env.push_back("XDG_RUNTIME_DIR=" + runtimeDir_.string());
    env.push_back("CORVALA_SIM_RACK=");
    return console.Start((Root() / "usr/bin/corvala-console").string(), {}, env);
  }

  ProgramRun Panel(const std::vector<std::string>& args) {
    return RunProgram((Root() / "usr/bin/corvala-panel").string(), args,
                      {"XDG_RUNTIME_DIR=" + runtimeDir_.string()});
  }

  ScratchDirectory scratch_;
  fs::path runtimeDir_;

 private:
  static inline ScratchDirectory* unpacked_ = nullptr;
  static inline bool unpackedOk_ = false;
  static inline std::string unpackError_;
};

TEST_F(Package, HoldsTheProgramsTheirLibraryAndTheirDesktopFiles) {
  for (const char* file :
       {"usr/bin/corvala-console", "usr/bin/corvala-panel", "usr/lib/corvala/libCorvalaAPI.so",
        "usr/share/applications/org.corvala.Console.desktop",
        "usr/share/applications/org.corvala.Panel.desktop",
        "usr/share/metainfo/org.corvala.Console.metainfo.xml",
        "usr/share/icons/hicolor/scalable/apps/org.corvala.Console.svg",
        "usr/share/icons/hicolor/48x48/apps/org.corvala.Console.png",
        "usr/share/man/man1/corvala-console.1.gz", "usr/share/man/man1/corvala-panel.1.gz",
        "usr/share/doc/corvala-console/copyright", "usr/share/doc/corvala-console/README.md",
        "usr/share/doc/corvala-console/rack-files.md",
        "usr/share/doc/corvala-console/examples/home-cockpit.json"}) {
    EXPECT_TRUE(fs::is_regular_file(Root() / file)) << file;
  }
  // Nowhere the system's loader or the programs' own directory would find it by itself.
  EXPECT_FALSE(fs::exists(Root() / "usr/bin/libCorvalaAPI.so"));
  EXPECT_FALSE(fs::exists(Root() / "usr/lib/libCorvalaAPI.so"));
  EXPECT_FALSE(fs::exists(Root() / "usr/lib/x86_64-linux-gnu/libCorvalaAPI.so"));
}

TEST_F(Package, TheProgramsAnswerWithTheProjectVersion) {
  const ProgramRun console =
      RunProgram((Root() / "usr/bin/corvala-console").string(), {"--version"});
  EXPECT_EQ(console.status, 0) << console.err;
  EXPECT_EQ(console.out, "corvala-console " CORVALA_EXPECTED_VERSION "\n");
  const ProgramRun panel = Panel({"--version"});
  EXPECT_EQ(panel.status, 0) << panel.err;
  EXPECT_EQ(panel.out, "corvala-panel " CORVALA_EXPECTED_VERSION "\n");
}

TEST_F(Package, TheConsoleRunsOnTheSimulatedLibraryItShips) {
  ChildProcess console;
  ASSERT_TRUE(StartConsole(console, {"LD_LIBRARY_PATH="}));
  const std::string loaded = "corvala-console: device library " +
                             (Root() / "usr/lib/corvala/libCorvalaAPI.so").string() + "\n";
  ASSERT_TRUE(console.WaitForErr([&](const std::string& err) { return !err.empty(); }))
      << console.Err();
  EXPECT_EQ(Count(console.Err(), "corvala-console: "), 1u) << console.Err();
  EXPECT_NE(console.Err().find(loaded), std::string::npos) << console.Err();

  // The panel attaches to that library and sees the default rack bound and enabled.
  const std::string pid = std::to_string(console.Pid());
  ProgramRun listed;
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  do {
    listed = Panel({"--console", pid, "--list"});
    if (listed.status == 0 && Count(listed.out, " bound plugged\n") == 4) break;
    std::this_thread::sleep_for(50ms);
  } while (std::chrono::steady_clock::now() < deadline);
  ASSERT_EQ(listed.status, 0) << listed.err;
  EXPECT_EQ(listed.out.rfind("console " + pid + ", 4 boards\n", 0), 0u) << listed.out;
  EXPECT_EQ(Count(listed.out,
                  " bound plugged\n  enabled switch-events leds digits analog "
                  "brightness\n"),
            4u)
      << listed.out;
  EXPECT_NE(listed.out.find("board 0 00A1B2 type "), std::string::npos) << listed.out;
  console.Stop();
}

TEST_F(Package, AStandInOnTheLoaderPathIsLoadedInstead) {
  const fs::path record = scratch_.Path() / "calls";
  ChildProcess console;
  ASSERT_TRUE(StartConsole(console, {"LD_LIBRARY_PATH=" CORVALA_STAND_IN_DIR,
                                     "CORVALA_RECORD_FILE=" + record.string()}));
  ASSERT_TRUE(console.WaitForErr([&](const std::string& err) { return !err.empty(); }))
      << console.Err();
  EXPECT_EQ(Count(console.Err(), "corvala-console: "), 1u) << console.Err();
  EXPECT_NE(console.Err().find("corvala-console: device library " CORVALA_STAND_IN_DIR
                               "/libCorvalaAPI.so\n"),
            std::string::npos)
      << console.Err();

  // What the stand-in was called with: the console opened it, read its one board, bound it
  // and enabled every feature.
  const std::string expected =
      "OpenControllers\nGetDeviceList size\nGetDeviceList list\nBind 00BEEF\nGetBoardInfo 7\n"
      "Switch_Enable_Callback 7 1\nLED_Enable 7 1\n7Segment_Enable 7 1\nAnalog_Enable 7 1\n"
      "Brightness_Enable 7 1\n";
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (ReadWholeFile(record).size() < expected.size() &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(20ms);
  }
  EXPECT_EQ(ReadWholeFile(record).substr(0, expected.size()), expected);

  // The simulated library was never loaded, so there is no endpoint to attach to.
  const ProgramRun listed = Panel({"--console", std::to_string(console.Pid()), "--list"});
  EXPECT_EQ(listed.status, 1) << listed.out;
  console.Stop();
}

}  // namespace
