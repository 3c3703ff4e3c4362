// A runtime directory of the process's own (0700, under /tmp), with XDG_RUNTIME_DIR pointed
// at it, made on first use: where the simulated library puts its panel endpoint in a test or
// benchmark that must not meet the user's own.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

inline const std::string& OwnRuntimeDir(const char* prefix) {
  static const std::string dir = [prefix] {
    std::string pattern = std::string("/tmp/") + prefix + "-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
      std::perror("mkdtemp");
      std::abort();
    }
    setenv("XDG_RUNTIME_DIR", pattern.c_str(), 1);
    return pattern;
  }();
  return dir;
}
