// The simulated library's panel endpoint: a Unix domain socket, private to the user, through
// which corvala-panel watches the rack and presses switches, turns analog inputs and pulls
// cables. It serves from a successful Corvala_OpenControllers_std until
// Corvala_CloseControllers_std, on a thread of its own, so no device call ever waits on it.
//
// One endpoint per process, at <PanelEndpointDirectory>/<PanelEndpointFileName> (mode 0600).
// A stale socket left there by a crashed console is removed; a peer of another user is
// refused. A panel gets the whole rack after its Hello, then the boards that changed, at most
// every kPublishInterval; a panel that does not keep up (more than its backlog allowance
// unsent) or sends anything malformed, oversized or out of range is disconnected.
#pragma once

#include <chrono>
#include <cstddef>

namespace corvala::sim {

inline constexpr std::chrono::milliseconds kPublishInterval{16};
// How often the analog inputs, which drift without a state change, are sent anew.
inline constexpr std::chrono::milliseconds kAnalogRefreshInterval{100};
// Unsent bytes a panel may have beyond one full snapshot before it is dropped.
inline constexpr std::size_t kPanelBacklogAllowance = 1u << 20;
// Panels served at once; further ones are closed at once.
inline constexpr std::size_t kMaxPanels = 16;

// Makes the endpoint the simulator's listener, so that it serves from every open to the
// following close. Called where the library opens; calls after the first change nothing.
void StartPanelEndpoint();

}  // namespace corvala::sim
