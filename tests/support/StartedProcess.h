// Windows only: a program of ours started as a child process, as the tests and the benchmarks
// start theirs. Its process handle is owned by the caller, its thread's is closed at once.
#pragma once

#include <windows.h>

#include <string>

#include "WinHandles.h"

// A file in the folder of this program.
inline std::wstring PathBesideThisProgram(const std::wstring& file) {
  std::wstring path(MAX_PATH, L'\0');
  path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
  path.resize(path.find_last_of(L"\\/") + 1);
  return path + file;
}

struct StartedProcess {
  UniqueHandle process;  // null when it did not start (GetLastError says why)
  DWORD id = 0;
};

// CreateProcessW of command, the whole command line with the program quoted. startup as given
// (its size is set here); the handles marked inheritable go to the child only with inherit.
inline StartedProcess StartProcess(std::wstring command, STARTUPINFOW startup = {},
                                   bool inherit = false) {
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, inherit ? TRUE : FALSE, 0, nullptr,
                     nullptr, &startup, &started) == FALSE)
    return {};
  const UniqueHandle thread(started.hThread);
  return {UniqueHandle(started.hProcess), started.dwProcessId};
}
