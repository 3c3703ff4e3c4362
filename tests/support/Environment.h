// Setting and removing a variable of the test's own environment, on every OS alike.
#pragma once

#include <cstdlib>

inline void SetEnvironment(const char* name, const char* value) {
#if defined(_WIN32)
  _putenv_s(name, value);
#else
  setenv(name, value, 1);
#endif
}

inline void UnsetEnvironment(const char* name) {
#if defined(_WIN32)
  _putenv_s(name, "");  // an empty value removes it
#else
  unsetenv(name);
#endif
}
