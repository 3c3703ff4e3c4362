// Opening on a rack file: what RackChoice asks when the library opens.
#pragma once

#include <cstdint>
#include <vector>

#include "SimRack.h"

namespace corvala::sim {

// When CORVALA_SIM_RACK names a file and the control interface has not defined the rack,
// replaces rack with the file's boards (replaced set) and hands their closed switches to the
// panel endpoint. An unreadable or invalid file explains itself on standard error and gives
// CORVALA_SIM_ERR_RACK_FILE; otherwise 0.
int32_t ApplyRackFileAtOpen(std::vector<BoardConfig>& rack, bool definedByControl, bool& replaced);

}  // namespace corvala::sim
