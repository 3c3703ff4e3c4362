// Rack files: a JSON description of the virtual boards the simulated library opens on
// (docs/rack-files.md).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "SimRack.h"

// The environment variable that names a rack file.
inline constexpr const char* kRackFileVariable = "CORVALA_SIM_RACK";
// Files larger than this are refused unread.
inline constexpr std::size_t kRackFileMaxBytes = 16u * 1024u * 1024u;

// The boards of a rack file as the library holds them, closed switches ascending.
struct RackFileResult {
  bool ok = false;
  std::vector<corvala::sim::BoardConfig> boards;
  // When not ok: "<name>:<line>:<column>: <what is wrong>" (line and column from 1).
  std::string error;
};

// Parses the text of a rack file; name is what error messages call it. Every fault, in the JSON
// itself or in what it says, is reported with the file, line and column where it is.
RackFileResult ParseRackFile(std::string_view text, const std::string& name);

// Reads and parses the file at path.
RackFileResult ReadRackFile(const std::string& path);
