/*
 * Holds the single Simulator and the helpers that each export relies on. Sim creates it on first
 * use with the default rack, and RebuildRack derives the boards and the handle map from
 * rackConfig. Change tracking is split: version counts changes for the listener, while stamps,
 * rackChanged and generation let the panel fetch only what changed. AnalogNow adds jitter over a
 * held or sweeping signal. TakeFailure, ResolveHandle and Record are the steps around each
 * operation, and CloseLibrary takes the library down.
 */
#include "SimCore.h"

#include <algorithm>
#include <atomic>

#include "DefaultRack.h"
#include "SwitchDelivery.h"

namespace corvala::sim {

Simulator& Sim() {
  // A function-local static is initialised once even when first callers race; the object is never
  // deleted.
  static Simulator* const sim = [] {
    auto* created = new Simulator;
    created->rackConfig = DefaultRack();
    RebuildRack(*created);
    return created;
  }();
  return *sim;
}

void RebuildRack(Simulator& sim) {
  sim.rack.clear();
  sim.boardsByHandle.clear();
  sim.rack.reserve(sim.rackConfig.size());
  // Board i and rackConfig[i] share an index; boards sharing a handle collect under one map entry
  // in rack order.
  for (std::size_t i = 0; i < sim.rackConfig.size(); ++i) {
    sim.rack.push_back(MakeBoard(sim.rackConfig[i]));
    sim.boardsByHandle[sim.rackConfig[i].handle].push_back(i);
  }
  sim.analogEpoch = std::chrono::steady_clock::now();
  // A new generation tells observers that any board indices they hold are stale, and the fresh
  // rackChanged makes ChangedBoards list every board.
  ++sim.generation;
  sim.rackChanged = ++sim.stamps;
}

void MarkChanged(Simulator& sim) {
  sim.version.fetch_add(1, std::memory_order_relaxed);
  // rackChanged takes the newest stamp, so every board counts as changed since any earlier stamp.
  sim.rackChanged = ++sim.stamps;
}

void MarkBoardChanged(Simulator& sim, Board& board) {
  sim.version.fetch_add(1, std::memory_order_relaxed);
  StampBoard(sim, board);
}

void StampBoard(Simulator& sim, Board& board) {
  board.changed = ++sim.stamps;
}

namespace {

// The next jitter of a noisy input, -amplitude..amplitude: a small generator of the library's
// own, so every read differs without seeding anything global.
int32_t Jitter(int32_t amplitude) {
  static std::atomic<uint64_t> state{0x9E3779B97F4A7C15ull};
  uint64_t x = state.fetch_add(0x9E3779B97F4A7C15ull, std::memory_order_relaxed);
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  x ^= x >> 31;
  // The span is 2a+1, computed in 64 bits: amplitude 3 gives 7, x % 7 is 0..6, and subtracting 3
  // gives -3..3.
  const auto span = static_cast<uint64_t>(2 * int64_t{amplitude} + 1);
  return static_cast<int32_t>(static_cast<int64_t>(x % span) - amplitude);
}

int32_t Clamped(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, 0, CORVALA_SIM_ANALOG_MAX));
}

// The value without noise: where it holds, or the slow sweep a rack asked for.
int32_t AnalogSignal(const Simulator& sim, const Board& board) {
  if (board.state.analogFixed || !board.config.analogSweep) return board.state.analogValue;
  // A triangle wave: up from the start value to the top, down to 0, up again.
  constexpr int64_t kMillisecondsPerStep = 8;
  constexpr int64_t kPeriod = 2 * CORVALA_SIM_ANALOG_MAX;
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now() - sim.analogEpoch)
                           .count();
  // Moves one step per 8 ms from the start value: start s after 400 ms sits at s + 50 while that
  // stays at or below the top. Positions past the top fold back down as kPeriod - position.
  const int64_t position = (board.state.analogValue + elapsed / kMillisecondsPerStep) % kPeriod;
  return static_cast<int32_t>(position <= CORVALA_SIM_ANALOG_MAX ? position : kPeriod - position);
}

}  // namespace

int32_t AnalogNow(const Simulator& sim, const Board& board) {
  const int32_t signal = AnalogSignal(sim, board);
  const int32_t amplitude = board.config.analogJitter;
  // The noise is added in 64 bits and clamped to 0..CORVALA_SIM_ANALOG_MAX, so a signal at 0 never
  // reads negative.
  return amplitude == 0 ? signal : Clamped(int64_t{signal} + Jitter(amplitude));
}

void Record(Simulator& sim, const CorvalaSimCall& call) {
  if (!sim.journaling) return;
  // The oldest call is dropped first once the limit is reached; with journaling off, nothing is
  // kept.
  if (sim.journal.size() >= kJournalLimit) sim.journal.pop_front();
  sim.journal.push_back(call);
}

CorvalaResult TakeFailure(Simulator& sim, CorvalaSimOp op) {
  InjectedFailure& failure = sim.failures[static_cast<std::size_t>(op)];
  // A one-shot next wins over always and is cleared as it is taken; always stays until it is
  // changed.
  if (failure.next != 0) {
    const CorvalaResult code = failure.next;
    failure.next = 0;
    return code;
  }
  return failure.always;
}

CorvalaResult ResolveHandle(const Simulator& sim, CorvalaHandle handle,
                            const std::vector<std::size_t>** indices) {
  const auto found = sim.boardsByHandle.find(handle);
  if (found == sim.boardsByHandle.end()) return CORVALA_SIM_ERR_UNKNOWN_BOARD;
  bool anyBound = false;
  for (std::size_t index : found->second) {
    if (sim.rack[index].state.bound) anyBound = true;
  }
  // A handle whose boards are all unbound is NOT_BOUND even if some are unplugged; only a bound
  // unplugged board yields UNPLUGGED.
  if (!anyBound) return CORVALA_SIM_ERR_NOT_BOUND;
  for (std::size_t index : found->second) {
    const BoardState& state = sim.rack[index].state;
    if (state.bound && state.unplugged) return CORVALA_SIM_ERR_UNPLUGGED;
  }
  *indices = &found->second;
  return API_RESULT_OK;
}

bool OnDeliveryThread(const Simulator& sim) {
  return sim.deliveryThreadId == std::this_thread::get_id();
}

void CloseLibrary(Simulator& sim, SimLock& lock) {
  const bool wasOpen = sim.open;
  for (Board& board : sim.rack) {
    board.state.bound = false;
    board.state.enabled = 0;
    board.state.callback = nullptr;
  }
  sim.open = false;
  StopDelivery(sim, lock);
  // Closing a library that was not open does not bump version.
  if (wasOpen) MarkChanged(sim);
}

}  // namespace corvala::sim
