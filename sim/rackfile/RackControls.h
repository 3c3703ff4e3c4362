// The controls of a rack file's board: encoders, selectors and three-position toggles over
// its switches, with their faults (docs/rack-files.md).
#pragma once

#include <map>
#include <string>

#include "JsonTree.h"
#include "SimRack.h"

namespace corvala::sim {

// Reads the board's "encoders", "selectors" and "toggles" from members into config.controls,
// in that order, after its switches and their closed list were read. Throws JsonFault at the
// value that is wrong, naming it as what ("boards[0]") followed by the control and the field.
void ReadControls(const std::map<std::string, const JsonNode*>& members, const std::string& what,
                  BoardConfig& config);

}  // namespace corvala::sim
