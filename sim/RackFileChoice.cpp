/*
 * Chooses the rack at open: the held rack stays when the control interface defined it or no rack
 * file is named; otherwise the file's boards replace it and their closed switches go to the panel
 * endpoint.
 */
#include "RackFileChoice.h"

#include <cstdio>
#include <cstdlib>

#include "CorvalaSim.h"
#include "PanelEndpoint.h"
#include "RackFile.h"

namespace corvala::sim {

int32_t ApplyRackFileAtOpen(std::vector<BoardConfig>& rack, bool definedByControl, bool& replaced) {
  replaced = false;
  const char* path = std::getenv(kRackFileVariable);
  if (definedByControl || path == nullptr || path[0] == '\0') {
    SetInitialClosedSwitches({});
    return API_RESULT_OK;
  }
  RackFileResult file = ReadRackFile(path);
  if (!file.ok) {
    std::fprintf(stderr, "corvala-sim: %s\n", file.error.c_str());
    SetInitialClosedSwitches({});
    return CORVALA_SIM_ERR_RACK_FILE;
  }
  std::vector<std::vector<std::int32_t>> closed;
  // The rack is cleared only after a good read, so a file that fails to read leaves the held rack
  // intact.
  rack.clear();
  for (RackFileBoard& board : file.boards) {
    rack.push_back(std::move(board.config));
    // closed stays index for index with rack, one entry for each board.
    closed.push_back(std::move(board.closedSwitches));
  }
  replaced = true;
  SetInitialClosedSwitches(std::move(closed));
  return API_RESULT_OK;
}

}  // namespace corvala::sim
