/*
 * Reads the calling thread's CPU time and the process's resident memory, with one implementation
 * per OS chosen at compile time: Windows uses GetThreadTimes and GetProcessMemoryInfo, other
 * systems use CLOCK_THREAD_CPUTIME_ID and /proc/self/status.
 */
#include "ProcessFigures.h"

#if defined(_WIN32)
#include <windows.h>

#include <psapi.h>
#else
#include <time.h>

#include <fstream>
#include <string>
#endif

namespace window_bench {

#if defined(_WIN32)

double ThreadCpuMs() {
  FILETIME created{};
  FILETIME exited{};
  FILETIME kernel{};
  FILETIME user{};
  GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
  const auto ticks = [](const FILETIME& t) {
    return (static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
  };
  // FILETIME counts 100 ns units, so kernel plus user time divided by 1e4 is ms: 25,000,000 units
  // give 2,500 ms.
  return static_cast<double>(ticks(kernel) + ticks(user)) / 1e4;
}

long ResidentKb() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  if (GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters) == 0) return 0;
  return static_cast<long>(counters.WorkingSetSize / 1024);
}

const char* ResidentName() {
  return "working set";
}

#else

double ThreadCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

long ResidentKb() {
  std::ifstream status("/proc/self/status");
  std::string key;
  // Each word that is not "VmRSS:" has the rest of its line skipped, so the number read next is
  // that field's kB; returns 0 when the field is absent.
  while (status >> key) {
    if (key == "VmRSS:") {
      long kb = 0;
      status >> kb;
      return kb;
    }
    std::getline(status, key);
  }
  return 0;
}

const char* ResidentName() {
  return "RSS";
}

#endif

}  // namespace window_bench
