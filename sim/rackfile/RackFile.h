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
// Files larger than this are refused unread. The largest rack the limits allow (256 boards of
// 65,536 channels of each kind) takes 42 KB, a board listing all its 65,536 switches closed
// 450 KB; the reader's tree takes some 65 bytes for every byte of a file of short numbers.
inline constexpr std::size_t kRackFileMaxBytes = 4u * 1024u * 1024u;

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
