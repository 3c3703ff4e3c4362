/*
 * Provides the harness's wall clock from std::chrono::steady_clock and the calling thread's CPU
 * time from GetThreadTimes on Windows or CLOCK_THREAD_CPUTIME_ID elsewhere, both in seconds.
 */
#include "Clocks.h"

#include <chrono>

#if defined(_WIN32)
#include <windows.h>
#else
#include <time.h>
#endif

namespace benchmark::internal {

double WallSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

#if defined(_WIN32)
double ThreadCpuSeconds() {
  FILETIME created{};
  FILETIME exited{};
  FILETIME kernel{};
  FILETIME user{};
  // A failed query reports zero CPU time.
  if (GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user) == 0) return 0;
  const auto ticks = [](const FILETIME& t) {
    // Joins the two 32-bit halves into one 64-bit tick count.
    return (static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
  };
  // FILETIME counts 100 ns.
  return static_cast<double>(ticks(kernel) + ticks(user)) * 1e-7;
}
#else
double ThreadCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}
#endif

}  // namespace benchmark::internal
