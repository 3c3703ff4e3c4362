// A place of the benchmark's own for its endpoint and its files, made on first use, so that
// it never meets the user's own console. On POSIX a private runtime directory (0700, under
// /tmp) that XDG_RUNTIME_DIR names, where the library serves; on Windows, whose endpoints are
// pipes named by user and process, a scratch directory for files only.
#pragma once

#include <string>

#if defined(_WIN32)
#include <filesystem>
#include <system_error>

#include <windows.h>

inline const std::string& BenchPlace(const char* prefix) {
  static const std::string dir = [prefix] {
    const std::filesystem::path place =
        std::filesystem::temp_directory_path() /
        (std::string(prefix) + "-" + std::to_string(GetCurrentProcessId()));
    std::error_code ignored;
    std::filesystem::create_directories(place, ignored);
    return place.string();
  }();
  return dir;
}
#else
#include "RuntimeDir.h"

inline const std::string& BenchPlace(const char* prefix) {
  return OwnRuntimeDir(prefix);
}
#endif
