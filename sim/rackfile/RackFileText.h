// A rack file's text, read whole from a regular file only: a FIFO without a writer, a pipe
// without a server or a device would otherwise hold the open of the library for as long as
// nobody feeds it.
#pragma once

#include <cstddef>
#include <string>

namespace corvala::sim {

enum class RackFileFault { None, Unreadable, NotRegular, TooLarge };

struct RackFileText {
  RackFileFault fault = RackFileFault::None;
  std::string text;  // None: the file's whole content
  // Unreadable: the system's reason. NotRegular: what it is instead ("a FIFO"), or empty when
  // the system does not say.
  std::string detail;
};

// Opens path (8-bit text as the environment gives it: the ANSI code page on Windows) without
// waiting for anyone, refuses what the open gave unless it is a regular file, and reads at most
// limit bytes of it.
RackFileText ReadRackFileText(const std::string& path, std::size_t limit);

}  // namespace corvala::sim
