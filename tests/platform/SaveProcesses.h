// What the tests of saving need of processes and files, on either system: the number of a
// process that has ended, this process's number, and a file held as a live save holds its
// temporary file.
#pragma once

#include <filesystem>
#include <string>

#if defined(_WIN32)
#include <windows.h>

#include "StartedProcess.h"
#include "WinHandles.h"
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include "UniqueFd.h"
#endif

// The saving child (SavingChild.cpp), built beside the test program.
inline std::filesystem::path SavingChildPath() {
#if defined(_WIN32)
  return PathBesideThisProgram(std::filesystem::path(CORVALA_SAVING_CHILD).wstring());
#else
  return CORVALA_SAVING_CHILD;
#endif
}

#if defined(_WIN32)

// A process that ran to its end; its handle is kept so that its number is not reused.
class GoneProcess {
 public:
  GoneProcess() : child_(StartProcess(L"\"" + SavingChildPath().wstring() + L"\"")) {
    if (child_.process) WaitForSingleObject(child_.process.Get(), 60000);
  }

  // 0 when it could not be started.
  unsigned long Id() const { return child_.id; }

 private:
  StartedProcess child_;
};

inline unsigned long ThisProcessId() {
  return GetCurrentProcessId();
}

// Open without sharing, as a live save keeps its file.
class HeldFile {
 public:
  explicit HeldFile(const std::filesystem::path& path)
      : file_(CreateFileW(path.wstring().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {}

  bool Held() const { return static_cast<bool>(file_); }

 private:
  UniqueHandle file_;
};

#else

// A child that ended at once and was reaped.
class GoneProcess {
 public:
  GoneProcess() {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    if (child > 0 && waitpid(child, nullptr, 0) == child) id_ = static_cast<unsigned long>(child);
  }
  unsigned long Id() const { return id_; }

 private:
  unsigned long id_ = 0;
};

inline unsigned long ThisProcessId() {
  return static_cast<unsigned long>(getpid());
}

// Locked, as a live save keeps its file.
class HeldFile {
 public:
  explicit HeldFile(const std::filesystem::path& path)
      : fd_(open(path.c_str(), O_RDONLY | O_CLOEXEC)),
        held_(fd_ && flock(fd_.Get(), LOCK_EX | LOCK_NB) == 0) {}
  bool Held() const { return held_; }

 private:
  UniqueFd fd_;
  bool held_;
};

#endif
