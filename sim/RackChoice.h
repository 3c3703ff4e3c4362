// The one place where Corvala_OpenControllers_std decides which rack it opens on.
#pragma once

#include <vector>

#include "SimRack.h"

namespace corvala::sim {

// Called at every open, under the library's lock, with the rack the library holds (the
// default rack, or the one CorvalaSim_DefineRack gave when definedByControl). May replace it
// (a rack file, say) and then sets replaced, so the boards are rebuilt dark and blank.
// Returns 0, or a CORVALA_SIM_ERR_* code that Open then returns, keeping the library closed.
int32_t ChooseRackAtOpen(std::vector<BoardConfig>& rack, bool definedByControl, bool& replaced);

}  // namespace corvala::sim
