// The boundary of every window procedure of the window: no exception may leave one. Its
// caller is the system's message dispatch, which an exception either ends the process in or
// is lost in halfway through a message, leaving the window in whatever state it reached.
#pragma once

#include <windows.h>

#include <utility>

// handler()'s result; onFailure when it throws. What the handler changed before it threw
// stays, so handlers change their state only once what can fail (an allocation) is done.
template <typename Handler>
LRESULT GuardedWindowProc(LRESULT onFailure, Handler&& handler) noexcept {
  try {
    return std::forward<Handler>(handler)();
  } catch (...) {
    return onFailure;
  }
}
