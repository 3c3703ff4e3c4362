/*
 * Local calendar fields from a time_t, via each platform's reentrant call.
 */
#include "LocalTime.h"

std::tm LocalTime(std::time_t moment) {
  std::tm local{};
#if defined(_WIN32)
  localtime_s(&local, &moment);
#else
  localtime_r(&moment, &local);
#endif
  return local;
}
