#include "RackChoice.h"

#include "RackFileChoice.h"

namespace corvala::sim {

int32_t ChooseRackAtOpen(std::vector<BoardConfig>& rack, bool definedByControl, bool& replaced) {
  // The held rack (default or control-defined), unless a rack file names another.
  return ApplyRackFileAtOpen(rack, definedByControl, replaced);
}

}  // namespace corvala::sim
