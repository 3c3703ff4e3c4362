/*
 * Takes the library down; a change is marked only when it was open, so closing twice reports one
 * change.
 */
#include "SimLifecycle.h"

namespace corvala::sim {

void CloseLibrary(Simulator& sim, SimLock& lock) {
  const bool wasOpen = sim.open;
  for (Board& board : sim.rack) {
    board.state.bound = false;
    board.state.enabled = 0;
    board.state.callback = nullptr;
  }
  sim.open = false;
  StopDelivery(sim, lock);
  if (wasOpen) MarkChanged(sim);
}

}  // namespace corvala::sim
