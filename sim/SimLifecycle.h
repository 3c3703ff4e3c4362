// Taking the library down, shared by Corvala_CloseControllers_std and CorvalaSim_Reset.
#pragma once

#include "SwitchDelivery.h"

namespace corvala::sim {

// Unbinds every board (enables and callbacks off), marks the library closed and stops the
// delivery thread; outputs keep their state. No callback starts after this returns.
void CloseLibrary(Simulator& sim, SimLock& lock);

}  // namespace corvala::sim
