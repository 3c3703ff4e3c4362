// The rack a plain run shows: four boards of different kinds.
#pragma once

#include <vector>

#include "SimRack.h"

namespace corvala::sim {

std::vector<BoardConfig> DefaultRack();

}  // namespace corvala::sim
