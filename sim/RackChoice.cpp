#include "RackChoice.h"

#include "CorvalaAPI.h"

namespace corvala::sim {

int32_t ChooseRackAtOpen(std::vector<BoardConfig>& /*rack*/, bool /*definedByControl*/,
                         bool& replaced) {
  replaced = false;
  // Only the held rack for now: the default one or what the control interface defined.
  return API_RESULT_OK;
}

}  // namespace corvala::sim
