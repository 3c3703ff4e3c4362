#include "SimObserver.h"

#include <mutex>

#include "SimCore.h"
#include "SwitchDelivery.h"

namespace corvala::sim {

RackSnapshot SnapshotRack() {
  Simulator& sim = Sim();
  std::lock_guard lock(sim.mutex);
  RackSnapshot snapshot;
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
    copy.switchesClosed = board.state.switches;
    copy.brightness = board.state.brightness;
    copy.analogValue = board.HasAnalog() ? AnalogNow(sim, board) : 0;
  }
  return snapshot;
}

void SetSimListener(SimListener* listener) {
  Sim().listener.store(listener);
}

int MoveSwitch(std::size_t board, int32_t switchNumber, int32_t direction) {
  Simulator& sim = Sim();
  std::lock_guard lock(sim.mutex);
  const CorvalaResult result = QueueSwitch(sim, board, switchNumber, direction);
  if (result == API_RESULT_OK) {
    Board& moved = sim.rack[board];
    moved.state.switches[moved.switches.Index(switchNumber)] =
        direction == CORVALA_SWITCH_PRESSED ? 1 : 0;
  }
  return result;
}

}  // namespace corvala::sim
