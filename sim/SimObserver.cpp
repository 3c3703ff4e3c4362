/*
 * Copies the rack's configuration and output state, with the version, under the simulator's lock,
 * so observers get one consistent picture; the listener pointer is stored atomically without the
 * lock.
 */
#include "SimObserver.h"

#include <mutex>

#include "SimCore.h"

namespace corvala::sim {

RackSnapshot SnapshotRack() {
  Simulator& sim = Sim();
  std::lock_guard lock(sim.mutex);
  RackSnapshot snapshot;
  // Read under the same lock as the boards, so the version matches the state copied with it.
  snapshot.version = sim.version.load(std::memory_order_relaxed);
  snapshot.open = sim.open;
  snapshot.boards.reserve(sim.rack.size());
  for (const Board& board : sim.rack) {
    BoardSnapshot& copy = snapshot.boards.emplace_back();
    copy.config = board.config;
    copy.leds = board.leds;
    copy.switches = board.switches;
    copy.digits = board.digits;
    copy.datalines = board.datalines;
    copy.bound = board.state.bound;
    copy.unplugged = board.state.unplugged;
    copy.enabled = board.state.enabled;
    copy.ledsOn = board.state.leds;
    copy.digitCharacters = board.state.digits;
    copy.decimalPoints = board.state.decimalPoints;
    copy.datalinesOn = board.state.datalines;
    copy.brightness = board.state.brightness;
    // Analog is read through AnalogNow at the moment of the snapshot; boards without analog show
    // 0.
    copy.analogValue = board.HasAnalog() ? AnalogNow(sim, board) : 0;
  }
  return snapshot;
}

void SetSimListener(SimListener* listener) {
  Sim().listener.store(listener);
}

}  // namespace corvala::sim
