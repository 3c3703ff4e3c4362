// corvala-console.exe run as its own process, its standard streams given as pipes as a
// terminal or a script gives them: the same command line as on Linux, answered before any
// window, and the one line that names the device library once the window is open.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "RowName.h"
#include "WideText.h"
#include "WinHandles.h"

namespace {

std::wstring BesideThisProgram(const char* file) {
  std::wstring path(MAX_PATH, L'\0');
  path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
  path.resize(path.find_last_of(L"\\/") + 1);
  return path + WideFromUtf8(file);
}

std::string ThisProgramsDirectory() {
  const std::wstring path = BesideThisProgram("");
  return Utf8FromWide(path.substr(0, path.size() - 1));
}

// One end of a pipe the child writes; read here.
struct Pipe {
  UniqueHandle read;
  UniqueHandle write;  // inherited by the child, closed here once it has started
  std::string text;

  bool Make() {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE r = nullptr;
    HANDLE w = nullptr;
    if (CreatePipe(&r, &w, &inherit, 0) == FALSE) return false;
    read = UniqueHandle(r);
    write = UniqueHandle(w);
    return SetHandleInformation(r, HANDLE_FLAG_INHERIT, 0) != FALSE;
  }
  // Takes what is waiting without blocking; false once the child's end is closed.
  bool Drain() {
    DWORD available = 0;
    if (PeekNamedPipe(read.Get(), nullptr, 0, nullptr, &available, nullptr) == FALSE) return false;
    while (available > 0) {
      char buffer[4096];
      DWORD got = 0;
      const DWORD want = available < sizeof buffer ? available : DWORD{sizeof buffer};
      if (ReadFile(read.Get(), buffer, want, &got, nullptr) == FALSE || got == 0) return false;
      text.append(buffer, got);
      available -= got;
    }
    return true;
  }
};

class Console {
 public:
  bool Start(const std::vector<std::wstring>& args) {
    if (!out_.Make() || !err_.Make()) return false;
    std::wstring command = L"\"" + BesideThisProgram(CORVALA_CONSOLE_PROGRAM) + L"\"";
    for (const std::wstring& arg : args) command += L" " + arg;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nullptr;
    startup.hStdOutput = out_.write.Get();
    startup.hStdError = err_.write.Get();
    PROCESS_INFORMATION started{};
    if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                       &startup, &started) == FALSE)
      return false;
    process_ = UniqueHandle(started.hProcess);
    CloseHandle(started.hThread);
    out_.write.Reset();
    err_.write.Reset();
    return true;
  }
  ~Console() {
    if (process_ && WaitForSingleObject(process_.Get(), 0) != WAIT_OBJECT_0)
      TerminateProcess(process_.Get(), 1);
  }
  Console() = default;
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // Waits for the end (or until done holds of standard error); the exit code at the end.
  template <class Done>
  std::optional<DWORD> Wait(Done done, std::chrono::seconds limit = std::chrono::seconds(120)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
      out_.Drain();
      err_.Drain();
      if (done(err_.text)) return std::nullopt;
      if (WaitForSingleObject(process_.Get(), 0) == WAIT_OBJECT_0) {
        out_.Drain();
        err_.Drain();
        DWORD code = 0;
        GetExitCodeProcess(process_.Get(), &code);
        return code;
      }
      if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  const std::string& Out() const { return out_.text; }
  const std::string& Err() const { return err_.text; }

 private:
  Pipe out_;
  Pipe err_;
  UniqueHandle process_;
};

struct Row {
  const char* name;
  std::vector<std::wstring> args;
  DWORD status;
  std::string out;  // what standard output begins with
  std::string err;  // what standard error begins with
};

class WindowsConsoleProgram : public ::testing::TestWithParam<Row> {};

TEST_P(WindowsConsoleProgram, AnswersOnTheStreamsItWasGivenAndExits) {
  Console console;
  ASSERT_TRUE(console.Start(GetParam().args)) << GetLastError();
  const std::optional<DWORD> status = console.Wait([](const std::string&) { return false; });
  ASSERT_TRUE(status.has_value()) << "still running; err: " << console.Err();
  EXPECT_EQ(*status, GetParam().status) << console.Err();
  EXPECT_EQ(console.Out().substr(0, GetParam().out.size()), GetParam().out) << console.Out();
  EXPECT_EQ(console.Err().substr(0, GetParam().err.size()), GetParam().err) << console.Err();
  if (GetParam().out.empty()) {
    EXPECT_EQ(console.Out(), "");
  }
  if (GetParam().err.empty()) {
    EXPECT_EQ(console.Err(), "");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Console, WindowsConsoleProgram,
    ::testing::Values(
        Row{"Help", {L"--help"}, 0, "usage: corvala-console [--help | --version]\n", ""},
        Row{"Version", {L"--version"}, 0, "corvala-console " CORVALA_EXPECTED_VERSION "\n", ""},
        Row{"UnknownOption",
            {L"--frobnicate"},
            2,
            "",
            "corvala-console: unknown option --frobnicate\nusage: corvala-console "},
        // Qt's options are the Qt window's: here they are unknown.
        Row{"NoToolkitOptions",
            {L"-style", L"fusion"},
            2,
            "",
            "corvala-console: unknown option -style\n"},
        Row{"PlainArgumentBeyondAscii",
            {L"\"r\u00e4ck.json\""},
            2,
            "",
            "corvala-console: unexpected argument 'r\xC3\xA4"
            "ck.json'\n"}),
    RowName{});

TEST(WindowsConsoleProgramHelp, SaysWhereTheLibraryIsLookedFor) {
  Console console;
  ASSERT_TRUE(console.Start({L"--help"}));
  ASSERT_TRUE(console.Wait([](const std::string&) { return false; }).has_value());
  EXPECT_NE(console.Out().find("CorvalaAPI.dll from the console's own folder"), std::string::npos)
      << console.Out();
  EXPECT_EQ(console.Out().find("Qt"), std::string::npos) << console.Out();
}

// With no arguments the window opens; its one line names the library the search found, whole.
TEST(WindowsConsoleLibrary, IsNamedOnStandardErrorOnceTheWindowIsOpen) {
  Console console;
  ASSERT_TRUE(console.Start({}));
  const std::optional<DWORD> ended =
      console.Wait([](const std::string& err) { return err.find('\n') != std::string::npos; });
  ASSERT_FALSE(ended.has_value()) << "the console ended with " << *ended << ": " << console.Err();
  EXPECT_EQ(console.Err(),
            "corvala-console: device library " + ThisProgramsDirectory() + "\\CorvalaAPI.dll\n");
  EXPECT_EQ(console.Out(), "");
}

}  // namespace
