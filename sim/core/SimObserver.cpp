/*
 * Provides the read side for the panel and tests: each function takes sim.mutex, copies out what
 * it needs and lets go, so callers work only on copies. ChangedBoards and SnapshotBoard work as a
 * pair. The caller keeps the generation and stamp of its last ChangedBoards, asks which board
 * indices changed since then, and copies those boards one by one. A generation mismatch makes
 * SnapshotBoard and AnalogValues return nothing. MoveSwitch is the one writer, moving a switch
 * through the same queue that feeds callbacks.
 */
#include "SimObserver.h"

#include <mutex>

#include "SimCore.h"
#include "SwitchDelivery.h"

namespace corvala::sim {

namespace {

// Copies board into copy, reusing the copy's buffers.
void CopyBoard(const Simulator& sim, const Board& board, BoardSnapshot& copy) {
  copy.config = board.config;
  copy.leds = board.leds;
  copy.switches = board.switches;
  copy.digits = board.digits;
  copy.datalines = board.datalines;
  copy.bound = board.state.bound;
  copy.unplugged = board.state.unplugged;
  copy.enabled = board.state.enabled;
  // The panel shows what lights: a dead LED stays dark whatever the library was told.
  copy.ledsOn.resize(board.state.leds.size());
  for (std::size_t i = 0; i < board.state.leds.size(); ++i) {
    copy.ledsOn[i] = board.deadLeds[i] != 0 ? 0 : board.state.leds[i];
  }
  // assign reuses the capacity of copy's vectors when the same snapshot is refreshed.
  copy.digitCharacters.assign(board.state.digits.begin(), board.state.digits.end());
  copy.decimalPoints.assign(board.state.decimalPoints.begin(), board.state.decimalPoints.end());
  copy.datalinesOn.assign(board.state.datalines.begin(), board.state.datalines.end());
  copy.switchesClosed.assign(board.state.switches.begin(), board.state.switches.end());
  copy.controls.assign(board.state.controls.begin(), board.state.controls.end());
  copy.brightness = board.state.brightness;
  // Sampled at copy time with noise included, so two snapshots can differ with nothing changed.
  copy.analogValue = board.HasAnalog() ? AnalogNow(sim, board) : 0;
}

}  // namespace

RackSnapshot SnapshotRack() {
  Simulator& sim = Sim();
  std::lock_guard lock(sim.mutex);
  RackSnapshot snapshot;
  snapshot.version = sim.version.load(std::memory_order_relaxed);
  snapshot.open = sim.open;
  snapshot.boards.resize(sim.rack.size());
  for (std::size_t i = 0; i < sim.rack.size(); ++i) CopyBoard(sim, sim.rack[i], snapshot.boards[i]);
  return snapshot;
}

RackChanges ChangedBoards(uint64_t generation, uint64_t since) {
  Simulator& sim = Sim();
  std::lock_guard lock(sim.mutex);
  RackChanges changes;
  changes.generation = sim.generation;
  changes.stamp = sim.stamps;
  changes.version = sim.version.load(std::memory_order_relaxed);
  changes.open = sim.open;
  changes.boardCount = sim.rack.size();
  // With since 10, a board stamped 12 is listed and one stamped 9 is not. When rackChanged is past
  // 10 or the rack was rebuilt, every board is listed.
  const bool all = generation != sim.generation || sim.rackChanged > since;
  for (std::size_t i = 0; i < sim.rack.size(); ++i) {
    if (all || sim.rack[i].changed > since) changes.boards.push_back(i);
  }
  return changes;
}

bool SnapshotBoard(uint64_t generation, std::size_t index, BoardSnapshot& copy) {
  Simulator& sim = Sim();
  std::lock_guard lock(sim.mutex);
  // A rebuilt rack or an index past the end returns false and leaves copy untouched.
  if (generation != sim.generation || index >= sim.rack.size()) return false;
  CopyBoard(sim, sim.rack[index], copy);
  return true;
}

std::vector<int32_t> AnalogValues(uint64_t generation) {
  Simulator& sim = Sim();
  std::lock_guard lock(sim.mutex);
  std::vector<int32_t> values;
  if (generation != sim.generation) return values;
  values.reserve(sim.rack.size());
  for (const Board& board : sim.rack)
    values.push_back(board.HasAnalog() ? AnalogNow(sim, board) : 0);
  return values;
}

std::size_t QueuedSwitchEvents() {
  Simulator& sim = Sim();
  std::lock_guard lock(sim.mutex);
  // A burst or a move is one entry however many events it holds; the run being delivered counts as
  // one more.
  return sim.queue.size() + (sim.inFlight ? 1 : 0);
}

std::optional<std::chrono::milliseconds> PanelPatience() {
  // An atomic load, taken without the lock.
  const uint32_t set = Sim().panelPatience.load();
  if (set == 0) return std::nullopt;
  return std::chrono::milliseconds(set);
}

void SetSimListener(SimListener* listener) {
  Sim().listener.store(listener);
}

int MoveSwitch(std::size_t board, int32_t switchNumber, int32_t direction) {
  Simulator& sim = Sim();
  SimLock lock(sim.mutex);
  // Queued first; the stored switch position changes only when QueueSwitch returns 0.
  const CorvalaResult result = QueueSwitch(sim, board, switchNumber, direction);
  if (result == API_RESULT_OK) {
    Board& moved = sim.rack[board];
    // Pressed closes the switch; any other direction opens it.
    moved.state.switches[moved.switches.Index(switchNumber)] =
        direction == CORVALA_SWITCH_PRESSED ? 1 : 0;
    // Stamped for ChangedBoards only; version is not bumped.
    StampBoard(sim, moved);
  }
  // Runs even on failure, so the lock is released and any owed wake-up is sent.
  DeliverQueued(sim, lock);
  return result;
}

}  // namespace corvala::sim
