// A moment on the calendar of the system's time zone.
#pragma once

#include <ctime>

// moment broken down in local time, daylight saving included. Safe on any thread: no buffer
// is shared with std::localtime or other callers.
std::tm LocalTime(std::time_t moment);
