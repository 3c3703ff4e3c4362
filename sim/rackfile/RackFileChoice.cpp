/*
 * Decides at each open whether the held rack stays or is replaced by the boards of the rack file
 * the environment names; a file that fails to read or parse fails the open instead.
 */
#include "RackFileChoice.h"

#include <cstdio>
#include <cstdlib>

#include "CorvalaSim.h"
#include "RackFile.h"

namespace corvala::sim {

int32_t ChooseRackAtOpen(std::vector<BoardConfig>& rack, bool definedByControl, bool& replaced) {
  replaced = false;
  const char* path = std::getenv(kRackFileVariable);
  if (definedByControl || path == nullptr || path[0] == '\0') return API_RESULT_OK;
  RackFileResult file = ReadRackFile(path);
  if (!file.ok) {
    std::fprintf(stderr, "corvala-sim: %s\n", file.error.c_str());
    return CORVALA_SIM_ERR_RACK_FILE;
  }
  // The boards are moved in only after a successful read, so a bad file leaves both rack and
  // replaced as they were.
  rack = std::move(file.boards);
  replaced = true;
  return API_RESULT_OK;
}

}  // namespace corvala::sim
