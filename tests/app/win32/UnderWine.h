// Whether the tests run under Wine, and which one: for the checks whose outcome depends on
// what Wine implements, so that they say what it lacks instead of failing or passing blind.
#pragma once

#include <windows.h>

#include <string>

namespace win32_test {

// Wine's version ("8.0"); empty on Windows.
inline std::string WineVersion() {
  using Version = const char*(CDECL*)();
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  const auto version = ntdll == nullptr ? nullptr
                                        : reinterpret_cast<Version>(reinterpret_cast<void (*)()>(
                                              GetProcAddress(ntdll, "wine_get_version")));
  return version != nullptr ? version() : std::string();
}

}  // namespace win32_test
