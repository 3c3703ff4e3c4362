#pragma once

#include <cstdint>
#include <vector>

#include "SimRack.h"

namespace corvala::sim {

// The library's choice of rack at every open (a RackChooser): when CORVALA_SIM_RACK names a
// file and the control interface has not defined the rack, replaces rack with the file's boards
// (closed switches included) and sets replaced; otherwise keeps the held rack. An unreadable or
// invalid file explains itself on standard error and gives CORVALA_SIM_ERR_RACK_FILE; else 0.
int32_t ChooseRackAtOpen(std::vector<BoardConfig>& rack, bool definedByControl, bool& replaced);

}  // namespace corvala::sim
