// Input from the system's own queue, as a user's keyboard gives it, for the tests that check
// that a key gets through whatever the thread is busy with.
#pragma once

#include <windows.h>

namespace win32_test {

// Presses and releases Shift (which types nothing) through SendInput; false when the system
// refused either.
inline bool TapShift() {
  INPUT key[2] = {};
  key[0].type = INPUT_KEYBOARD;
  key[0].ki.wVk = VK_SHIFT;
  key[1] = key[0];
  key[1].ki.dwFlags = KEYEVENTF_KEYUP;
  return SendInput(2, key, sizeof(INPUT)) == 2;
}

}  // namespace win32_test
