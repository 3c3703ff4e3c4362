// Windows: the simulated library has no panel endpoint, which is a Unix domain socket. The
// rack is served to no panel; everything else of the library works as on Linux.
#include "PanelEndpoint.h"

namespace corvala::sim {

void StartPanelEndpoint() {}

}  // namespace corvala::sim
