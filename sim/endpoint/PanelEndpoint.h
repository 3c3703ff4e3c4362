// The simulated library's panel endpoint, private to the user, on the platform's transport
// (protocol/PanelTransport.h: a Unix domain socket, or a named pipe on Windows), through
// which corvala-panel watches the rack and presses switches, turns analog inputs and pulls
// cables. It serves from a successful Corvala_OpenControllers_std until
// Corvala_CloseControllers_std, on a thread of its own, so no device call ever waits on it.
//
// One endpoint per process, PanelEndpointOf(its process id); on POSIX a socket (mode 0600)
// created inside the private directory as opened and checked, never through a name that
// could have been swapped. A stale endpoint left by a crashed console is removed or never
// listed; a peer of another user is refused. A panel gets the whole rack after its Hello, then the
// boards that changed, at most every kPublishInterval. The endpoint keeps its own copy of the rack
// and brings it up to date one changed board at a time, so the library's lock is never held for the
// whole rack.
//
// Under load: a connection must say Hello within kHelloDeadline and finish a frame it started
// within kFrameDeadline; connections that have not said Hello are at most
// kMaxWaitingConnections, the oldest closed at once to make room for a newer one, so they
// cannot keep a panel out. At most kAcceptsPerRound connections are taken from the endpoint's
// backlog in one round, after the panels already connected are served: a burst holds few
// descriptors, and cannot push out a panel whose Hello is already there. When accepting fails
// for want of descriptors, the socket is left alone for kAcceptBackoff. A panel's requests are not
// read while more than kPanelReplyBound of what it was sent is unsent or more than
// kSwitchEventBound switch events wait for the console (a connection's Hello is read
// regardless, since it queues none): a flooding panel waits in its own socket, and no request is
// dropped once read. Each panel has at most kRequestsPerRound requests served
// before the others' turn, and the panel served first changes every round. A panel still taking
// what it was sent (more than kPanelReplyBound unsent) gets no update meanwhile; once it has caught
// up, one update brings the boards that changed meanwhile to their latest state, so a panel slower
// than the rack's changes lags but keeps up. A panel that does not read what it is sent is
// disconnected: at once when more than its backlog allowance is unsent, or once it has taken
// nothing for kPanelStuckAfter while what is unsent and what was held back from it are past that
// allowance, or while requests of its own wait unread behind what it has not taken (each is owed a
// reply it does not take: a panel that writes and never reads has stopped reading too). So is a
// panel that sends anything malformed, oversized or out of range. A Hello that finds kMaxPanels
// attached takes the place of the panel whose requests have waited so for the longest, and is
// refused only when none waits so: the places are never all held by panels that write and do not
// read, however fast they come and go. A panel that reads has taken something since one that does
// not last did, so it is not the one that gives way while such a panel holds a place.
#pragma once

#include <chrono>
#include <cstddef>

namespace corvala::sim {

inline constexpr std::chrono::milliseconds kPublishInterval{16};
// How often the analog inputs, which sweep or jitter without a state change, are sent anew.
inline constexpr std::chrono::milliseconds kAnalogRefreshInterval{100};
// Unsent bytes a panel may have beyond one full snapshot before it is dropped.
inline constexpr std::size_t kPanelBacklogAllowance = 1u << 20;
// How long a panel may take nothing at all, once it is past that allowance with what was held
// back from it or its requests wait behind what it has not taken, before it is dropped: a panel
// process not scheduled for a moment on a loaded machine is not one that stopped reading.
// CorvalaSim_SetPanelPatience changes it for tests.
inline constexpr std::chrono::milliseconds kPanelStuckAfter{3000};
// Panels served at once (after their Hello); a further Hello takes the place of one held back by
// its own requests, or is answered by closing.
inline constexpr std::size_t kMaxPanels = 16;
// Connections that have not said Hello yet.
inline constexpr std::size_t kMaxWaitingConnections = 32;
// Connections taken from the socket's backlog in one round.
inline constexpr std::size_t kAcceptsPerRound = 8;
// How long the socket goes unwatched after accepting failed for want of descriptors.
inline constexpr std::chrono::milliseconds kAcceptBackoff{100};
inline constexpr std::chrono::milliseconds kHelloDeadline{2000};
inline constexpr std::chrono::milliseconds kFrameDeadline{2000};
// Backpressure: unsent bytes of a panel, and switch events queued, above which no more of a
// panel's requests are read.
inline constexpr std::size_t kPanelReplyBound = 16u * 1024u;
inline constexpr std::size_t kSwitchEventBound = 64;
inline constexpr std::size_t kRequestsPerRound = 32;

// Makes the endpoint the simulator's listener, so that it serves from every open to the
// following close. Called where the library opens; calls after the first change nothing.
void StartPanelEndpoint();

}  // namespace corvala::sim
