// A program of ours built beside the test program, run as its own process with pipes for its
// standard output and error, as a terminal or a script starts it: what it prints, and how it
// ends.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "WideText.h"
#include "WinHandles.h"
#include "support/StartedProcess.h"

namespace win32_test {

inline std::wstring BesideThisProgram(const char* file) {
  return PathBesideThisProgram(WideFromUtf8(file));
}

inline std::string ThisProgramsDirectory() {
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

class ProgramRun {
 public:
  // program: the file name of a program built beside this one.
  explicit ProgramRun(const char* program) : program_(program) {}
  // Starts it with args (quoted as need be by the caller).
  bool Start(const std::vector<std::wstring>& args) {
    if (!out_.Make() || !err_.Make()) return false;
    std::wstring command = L"\"" + BesideThisProgram(program_) + L"\"";
    for (const std::wstring& arg : args) command += L" " + arg;
    STARTUPINFOW startup{};
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nullptr;
    startup.hStdOutput = out_.write.Get();
    startup.hStdError = err_.write.Get();
    process_ = StartProcess(command, startup, true).process;
    if (!process_) return false;
    out_.write.Reset();
    err_.write.Reset();
    return true;
  }
  ~ProgramRun() {
    if (process_ && WaitForSingleObject(process_.Get(), 0) != WAIT_OBJECT_0)
      TerminateProcess(process_.Get(), 1);
  }
  ProgramRun(const ProgramRun&) = delete;
  ProgramRun& operator=(const ProgramRun&) = delete;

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
  const char* program_;
  Pipe out_;
  Pipe err_;
  UniqueHandle process_;
};

// One run of a program's command line: its arguments, the exit status, and what standard output
// and standard error begin with (either empty: nothing at all on that stream).
struct ProgramRow {
  const char* name;
  std::vector<std::wstring> args;
  DWORD status;
  std::string out;
  std::string err;
};

// Runs program with the row's arguments to its end and checks what it answered.
inline void ExpectAnswered(const char* program, const ProgramRow& row) {
  ProgramRun run(program);
  ASSERT_TRUE(run.Start(row.args)) << GetLastError();
  const std::optional<DWORD> status = run.Wait([](const std::string&) { return false; });
  ASSERT_TRUE(status.has_value()) << "still running; err: " << run.Err();
  EXPECT_EQ(*status, row.status) << run.Err();
  EXPECT_EQ(run.Out().substr(0, row.out.size()), row.out) << run.Out();
  EXPECT_EQ(run.Err().substr(0, row.err.size()), row.err) << run.Err();
  if (row.out.empty()) {
    EXPECT_EQ(run.Out(), "");
  }
  if (row.err.empty()) {
    EXPECT_EQ(run.Err(), "");
  }
}

}  // namespace win32_test
