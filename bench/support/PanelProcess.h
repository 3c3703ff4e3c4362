// corvala-panel started beside the benchmark program as a process of its own, attached to an
// endpoint, and its memory read while it runs; ended when this goes.
#pragma once

#include <string>

#if defined(_WIN32)
#include <windows.h>
// After windows.h, which it needs.
#include <psapi.h>

#include "StartedProcess.h"
#include "WinHandles.h"

class PanelProcess {
 public:
  explicit PanelProcess(const std::string& endpoint)
      : process_(StartProcess(L"\"" + PathBesideThisProgram(L"corvala-panel.exe") +
                              L"\" --endpoint \"" + std::wstring(endpoint.begin(), endpoint.end()) +
                              L"\"")
                     .process) {}
  ~PanelProcess() {
    if (!process_) return;
    TerminateProcess(process_.Get(), 0);
    WaitForSingleObject(process_.Get(), 5000);
  }
  PanelProcess(const PanelProcess&) = delete;
  PanelProcess& operator=(const PanelProcess&) = delete;

  bool Started() const { return static_cast<bool>(process_); }
  // Its working set now and at its peak, in MiB; -1 when it cannot be read.
  double ResidentMiB() const { return Counters(false); }
  double PeakResidentMiB() const { return Counters(true); }

 private:
  double Counters(bool peak) const {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof(counters);
    if (!process_ || GetProcessMemoryInfo(process_.Get(), &counters, sizeof(counters)) == FALSE)
      return -1;
    return static_cast<double>(peak ? counters.PeakWorkingSetSize : counters.WorkingSetSize) /
           (1024.0 * 1024.0);
  }

  UniqueHandle process_;
};
#else
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

extern char** environ;

class PanelProcess {
 public:
  explicit PanelProcess(const std::string& endpoint) {
    const std::string program =
        (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "corvala-panel").string();
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::vector<std::string> args = {program, "--endpoint", endpoint};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) pid_ = -1;
  }
  ~PanelProcess() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  PanelProcess(const PanelProcess&) = delete;
  PanelProcess& operator=(const PanelProcess&) = delete;

  bool Started() const { return pid_ > 0; }
  // VmRSS and VmHWM, in MiB; -1 when they cannot be read.
  double ResidentMiB() const { return StatusMiB("VmRSS"); }
  double PeakResidentMiB() const { return StatusMiB("VmHWM"); }

 private:
  double StatusMiB(const std::string& field) const {
    std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
    std::string line;
    while (std::getline(in, line)) {
      if (line.rfind(field + ":", 0) == 0)
        return static_cast<double>(std::atol(line.c_str() + field.size() + 1)) / 1024.0;
    }
    return -1;
  }

  pid_t pid_ = -1;
};
#endif
