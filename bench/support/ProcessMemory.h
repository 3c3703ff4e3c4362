// The memory a process holds in RAM now (resident set; on Windows its working set), in
// megabytes: what the benchmarks measure growth and footprints by.
#pragma once

#if defined(_WIN32)
#include <windows.h>
// After windows.h, which it needs.
#include <psapi.h>

// process: a handle with PROCESS_QUERY_LIMITED_INFORMATION; this process when omitted.
inline double ResidentMegabytes(HANDLE process = GetCurrentProcess()) {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof(counters);
  if (GetProcessMemoryInfo(process, &counters, sizeof(counters)) == FALSE) return 0;
  return static_cast<double>(counters.WorkingSetSize) / 1e6;
}
#else
#include <unistd.h>

#include <cstdio>

inline double ResidentMegabytes() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1e6;
}
#endif
