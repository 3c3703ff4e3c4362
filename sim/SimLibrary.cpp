// The simulated library put together: the core opens on the rack a rack file names, and the
// panel endpoint watches the library from its first open on.
#include "CorvalaAPI.h"
#include "PanelEndpoint.h"
#include "RackFileChoice.h"
#include "SimCore.h"

extern "C" CorvalaResult CORVALA_CALL Corvala_OpenControllers_std(void) {
  corvala::sim::StartPanelEndpoint();
  return corvala::sim::OpenControllers(&corvala::sim::ChooseRackAtOpen);
}
