// The control interface of CorvalaSim.h: define and inspect the rack, inject failures, emit
// switch events, read the journal.
#include <algorithm>
#include <cstring>
#include <mutex>

#include "ControlEvents.h"
#include "CorvalaSim.h"
#include "DefaultRack.h"
#include "SimCore.h"
#include "SimObserver.h"
#include "SwitchDelivery.h"

namespace corvala::sim {
namespace {

// Runs a state-changing control call and tells the listener afterwards.
template <class Body>
int Change(Body body) {
  // Runs body under the lock and compares the version before and after it; the listener hears the
  // new version only when body changed it, so rejected or no-op calls notify no one.
  Simulator& sim = Sim();
  SimLock lock(sim.mutex);
  const uint64_t before = sim.version.load(std::memory_order_relaxed);
  const int result = body(sim, lock);
  const uint64_t after = sim.version.load(std::memory_order_relaxed);
  // Events the body queued, such as a turn's, are handed to delivery before the call returns.
  DeliverQueued(sim, lock);
  if (after != before) {
    if (SimListener* listener = sim.listener.load()) listener->StateChanged(after);
  }
  return result;
}

// Reads the board at index under the lock.
template <class Body>
int Read(std::size_t index, Body body) {
  // An unknown index gives CORVALA_SIM_ERR_UNKNOWN_BOARD without calling body.
  Simulator& sim = Sim();
  std::lock_guard lock(sim.mutex);
  if (index >= sim.rack.size()) return CORVALA_SIM_ERR_UNKNOWN_BOARD;
  return body(sim, sim.rack[index]);
}

// NO_FEATURE when the board has no channels of that kind, OUT_OF_RANGE when it has some but not
// this one.
int ReadChannel(const ChannelRange& range, int32_t channel) {
  if (range.Empty()) return CORVALA_SIM_ERR_NO_FEATURE;
  if (!range.Contains(channel)) return CORVALA_SIM_ERR_OUT_OF_RANGE;
  return API_RESULT_OK;
}

void SetFailure(CorvalaSimOp op, CorvalaResult code, bool always) {
  // An op outside the enum is ignored, with no error.
  if (op < 0 || op >= CORVALA_SIM_OP_COUNT) return;
  Simulator& sim = Sim();
  std::lock_guard lock(sim.mutex);
  // Each op has a next-call slot and an always slot; the flag picks which one gets code.
  InjectedFailure& failure = sim.failures[static_cast<std::size_t>(op)];
  (always ? failure.always : failure.next) = code;
}

// The first bound board under handle, for the emitters.
int BoardOfHandle(const Simulator& sim, CorvalaHandle handle, std::size_t& index) {
  // Several boards may share a handle; the first bound one in boardsByHandle's order is chosen.
  // The checks run in order: not open, then unknown handle, then none bound.
  if (!sim.open) return CORVALA_SIM_ERR_NOT_OPEN;
  const auto found = sim.boardsByHandle.find(handle);
  if (found == sim.boardsByHandle.end()) return CORVALA_SIM_ERR_UNKNOWN_BOARD;
  for (std::size_t i : found->second) {
    if (sim.rack[i].state.bound) {
      index = i;
      return API_RESULT_OK;
    }
  }
  return CORVALA_SIM_ERR_NOT_BOUND;
}

// The control at index of the board at index, checked as a source of switch events.
int FindControl(Simulator& sim, std::size_t board, std::size_t control, Board*& found) {
  // found is set only once the board passes CheckEventSource; callers use it only on
  // API_RESULT_OK.
  if (const CorvalaResult r = CheckEventSource(sim, board); r != API_RESULT_OK) return r;
  found = &sim.rack[board];
  if (control >= found->config.controls.size()) return CORVALA_SIM_ERR_BAD_VALUE;
  return API_RESULT_OK;
}

// A hand moved the control: its switches read where it now stands, and panels see it.
void Moved(Simulator& sim, Board& board, const ControlConfig& control, int32_t phaseOrPosition) {
  const std::vector<uint8_t> contacts = ControlContacts(control, phaseOrPosition);
  for (std::size_t k = 0; k < contacts.size(); ++k) {
    // Switch numbers map through the board's switch range to their state slots.
    board.state.switches[board.switches.Index(control.switches[k])] = contacts[k];
  }
  MarkBoardChanged(sim, board);
}

}  // namespace
}  // namespace corvala::sim

using namespace corvala::sim;

extern "C" {

int CorvalaSim_DefineRack(const CorvalaSimBoard* boards, size_t count) {
  // A null array is accepted only for an empty rack.
  if (boards == nullptr && count > 0) return CORVALA_SIM_ERR_NULL_POINTER;
  std::vector<BoardConfig> rack;
  rack.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    // One null identifier rejects the whole rack before anything changes.
    if (boards[i].identifier == nullptr) return CORVALA_SIM_ERR_NULL_POINTER;
    BoardConfig config;
    config.identifier = boards[i].identifier;
    config.handle = boards[i].handle;
    config.caps = boards[i].caps;
    config.analogValue = boards[i].analogValue;
    rack.push_back(std::move(config));
  }
  // Checked before taking the lock; only the swap happens under it, and never while the library is
  // open.
  if (const int32_t r = CheckRack(rack); r != API_RESULT_OK) return r;
  return Change([&](Simulator& sim, SimLock&) {
    if (sim.open) return CORVALA_SIM_ERR_BUSY;
    sim.rackConfig = std::move(rack);
    // Marks the rack as the control's, so the next open keeps it rather than reading a rack file.
    sim.rackDefinedByControl = true;
    RebuildRack(sim);
    MarkChanged(sim);
    return API_RESULT_OK;
  });
}

void CorvalaSim_Reset(void) {
  Simulator& sim = Sim();
  SimLock lock(sim.mutex);
  // Taken before CloseLibrary clears open, to decide whether listeners hear Closed.
  const bool wasOpen = sim.open;
  // Closing first stops delivery before the rack it delivers for is rebuilt.
  CloseLibrary(sim, lock);
  sim.rackConfig = DefaultRack();
  sim.rackDefinedByControl = false;
  RebuildRack(sim);
  // Injected failures, the journal and panel patience all go back to their start, and journaling
  // is turned on again.
  sim.failures = {};
  sim.journal.clear();
  sim.journaling = true;
  sim.panelPatience.store(0);
  MarkChanged(sim);
  const uint64_t version = sim.version.load(std::memory_order_relaxed);
  // The lock is released before the listener runs; StateChanged comes before Closed.
  lock.unlock();
  if (SimListener* listener = sim.listener.load()) {
    listener->StateChanged(version);
    if (wasOpen) listener->Closed();
  }
}

size_t CorvalaSim_BoardCount(void) {
  Simulator& sim = Sim();
  std::lock_guard lock(sim.mutex);
  return sim.rack.size();
}

int CorvalaSim_GetBoard(size_t index, CorvalaSimBoard* board) {
  if (board == nullptr) return CORVALA_SIM_ERR_NULL_POINTER;
  return Read(index, [&](Simulator&, const Board& found) {
    // Points at the board's stored identifier, not a copy, so it lives only as long as that config
    // does.
    board->identifier = found.config.identifier.c_str();
    board->handle = found.config.handle;
    board->caps = found.config.caps;
    board->analogValue = found.config.analogValue;
    return API_RESULT_OK;
  });
}

void CorvalaSim_FailNext(CorvalaSimOp op, CorvalaResult code) {
  SetFailure(op, code, false);
}

void CorvalaSim_FailAlways(CorvalaSimOp op, CorvalaResult code) {
  SetFailure(op, code, true);
}

// Clears both the next-call and the always slot of every op.
void CorvalaSim_ClearFailures(void) {
  Simulator& sim = Sim();
  std::lock_guard lock(sim.mutex);
  sim.failures = {};
}

int CorvalaSim_EmitSwitch(CorvalaHandle handle, int32_t switchNumber, int32_t direction) {
  Simulator& sim = Sim();
  SimLock lock(sim.mutex);
  std::size_t index = 0;
  // Goes by handle and needs the library open and a bound board, unlike CorvalaSim_PressSwitch,
  // which goes by board index.
  if (const int r = BoardOfHandle(sim, handle, index); r != API_RESULT_OK) return r;
  const int result = QueueSwitch(sim, index, switchNumber, direction);
  DeliverQueued(sim, lock);
  return result;
}

int CorvalaSim_EmitBurst(CorvalaHandle handle, size_t count) {
  Simulator& sim = Sim();
  SimLock lock(sim.mutex);
  std::size_t index = 0;
  if (const int r = BoardOfHandle(sim, handle, index); r != API_RESULT_OK) return r;
  const int result = QueueBurst(sim, index, count);
  DeliverQueued(sim, lock);
  return result;
}

void CorvalaSim_WaitIdle(void) {
  Simulator& sim = Sim();
  SimLock lock(sim.mutex);
  WaitUntilIdle(sim, lock);
}

int CorvalaSim_GetLed(size_t board, int32_t led, int* on) {
  if (on == nullptr) return CORVALA_SIM_ERR_NULL_POINTER;
  return Read(board, [&](Simulator&, const Board& found) {
    const int r = ReadChannel(found.leds, led);
    if (r == API_RESULT_OK) *on = found.state.leds[found.leds.Index(led)];
    return r;
  });
}

int CorvalaSim_GetDigit(size_t board, int32_t digit, char* character, int* decimalPoint) {
  if (character == nullptr || decimalPoint == nullptr) return CORVALA_SIM_ERR_NULL_POINTER;
  return Read(board, [&](Simulator&, const Board& found) {
    // Digits and decimal points share one index, so both come from the same slot.
    const int r = ReadChannel(found.digits, digit);
    if (r == API_RESULT_OK) {
      *character = found.state.digits[found.digits.Index(digit)];
      *decimalPoint = found.state.decimalPoints[found.digits.Index(digit)];
    }
    return r;
  });
}

int CorvalaSim_GetDataline(size_t board, int32_t line, int* on) {
  if (on == nullptr) return CORVALA_SIM_ERR_NULL_POINTER;
  return Read(board, [&](Simulator&, const Board& found) {
    const int r = ReadChannel(found.datalines, line);
    if (r == API_RESULT_OK) *on = found.state.datalines[found.datalines.Index(line)];
    return r;
  });
}

int CorvalaSim_GetBrightness(size_t board, int32_t* level) {
  if (level == nullptr) return CORVALA_SIM_ERR_NULL_POINTER;
  return Read(board, [&](Simulator&, const Board& found) {
    *level = found.state.brightness;
    return API_RESULT_OK;
  });
}

int CorvalaSim_GetAnalog(size_t board, int32_t* value) {
  if (value == nullptr) return CORVALA_SIM_ERR_NULL_POINTER;
  return Read(board, [&](Simulator& sim, const Board& found) {
    if (!found.HasAnalog()) return CORVALA_SIM_ERR_NO_FEATURE;
    *value = AnalogNow(sim, found);
    return API_RESULT_OK;
  });
}

int CorvalaSim_SetAnalog(size_t board, int32_t value) {
  return Change([&](Simulator& sim, SimLock&) {
    if (board >= sim.rack.size()) return CORVALA_SIM_ERR_UNKNOWN_BOARD;
    Board& found = sim.rack[board];
    if (!found.HasAnalog()) return CORVALA_SIM_ERR_NO_FEATURE;
    // Accepts 0 through CORVALA_SIM_ANALOG_MAX inclusive; analogFixed then marks this value as the
    // one to read.
    if (value < 0 || value > CORVALA_SIM_ANALOG_MAX) return CORVALA_SIM_ERR_BAD_VALUE;
    found.state.analogFixed = true;
    found.state.analogValue = value;
    MarkBoardChanged(sim, found);
    return API_RESULT_OK;
  });
}

int CorvalaSim_GetEnabled(size_t board, uint32_t* enabledBits) {
  if (enabledBits == nullptr) return CORVALA_SIM_ERR_NULL_POINTER;
  return Read(board, [&](Simulator&, const Board& found) {
    *enabledBits = found.state.enabled;
    return API_RESULT_OK;
  });
}

int CorvalaSim_IsOpen(void) {
  Simulator& sim = Sim();
  std::lock_guard lock(sim.mutex);
  return sim.open ? 1 : 0;
}

int CorvalaSim_SetUnplugged(size_t board, int unplugged) {
  return Change([&](Simulator& sim, SimLock& lock) {
    if (board >= sim.rack.size()) return CORVALA_SIM_ERR_UNKNOWN_BOARD;
    BoardState& state = sim.rack[board].state;
    const bool pull = unplugged != 0;
    // Asking for the state the board already has returns OK without marking a change, so the
    // listener is not called.
    if (state.unplugged == pull) return API_RESULT_OK;
    state.unplugged = pull;
    MarkBoardChanged(sim, sim.rack[board]);
    // On unplugging, the board's queued events are dropped and the call waits for any delivery to
    // that board already under way before returning.
    if (pull) {
      const auto affected = [board](std::size_t index) { return index == board; };
      DropQueuedEvents(sim, affected);
      WaitForDeliveryEnd(sim, lock, affected);
    }
    return API_RESULT_OK;
  });
}

int CorvalaSim_IsUnplugged(size_t board) {
  Simulator& sim = Sim();
  std::lock_guard lock(sim.mutex);
  // -1 marks an unknown board, apart from the 0 and 1 of a known one.
  if (board >= sim.rack.size()) return -1;
  return sim.rack[board].state.unplugged ? 1 : 0;
}

// Goes by board index, without BoardOfHandle's open and bound checks.
int CorvalaSim_PressSwitch(size_t board, int32_t switchNumber, int32_t direction) {
  Simulator& sim = Sim();
  SimLock lock(sim.mutex);
  const int result = QueueSwitch(sim, board, switchNumber, direction);
  DeliverQueued(sim, lock);
  return result;
}

size_t CorvalaSim_ControlCount(size_t board) {
  Simulator& sim = Sim();
  std::lock_guard lock(sim.mutex);
  // An unknown board gives 0, the same as a board without controls.
  return board < sim.rack.size() ? sim.rack[board].config.controls.size() : 0;
}

int CorvalaSim_GetControl(size_t board, size_t control, CorvalaSimControl* out) {
  if (out == nullptr) return CORVALA_SIM_ERR_NULL_POINTER;
  return Read(board, [&](const Simulator&, const Board& b) {
    if (control >= b.config.controls.size()) return CORVALA_SIM_ERR_BAD_VALUE;
    const ControlConfig& c = b.config.controls[control];
    *out = CorvalaSimControl{};
    std::strncpy(out->name, c.name.c_str(), CORVALA_SIM_MAX_CONTROL_NAME);
    out->kind = c.kind;
    out->switchCount = static_cast<int32_t>(c.switches.size());
    std::copy(c.switches.begin(), c.switches.end(), out->switches);
    // Only encoders report transitionsPerDetent; other kinds give 0.
    out->transitionsPerDetent = c.kind == CORVALA_SIM_CONTROL_ENCODER ? c.transitionsPerDetent : 0;
    out->closedDirection = c.closedDirection;
    // For an encoder this is the detents turned so far; for a selector or toggle it is the
    // position index.
    out->position = b.state.controls[control];
    return API_RESULT_OK;
  });
}

int CorvalaSim_TurnEncoder(size_t board, size_t control, int32_t detents,
                           uint32_t detentsPerSecond) {
  return Change([&](Simulator& sim, SimLock&) {
    Board* found = nullptr;
    if (const int r = FindControl(sim, board, control, found); r != API_RESULT_OK) return r;
    const ControlConfig& encoder = found->config.controls[control];
    // Detents must lie within ±CORVALA_SIM_MAX_TURN_DETENTS and the rate within
    // 1..kMaxDetentsPerSecond; this is checked before 0 detents is accepted as a no-op.
    if (encoder.kind != CORVALA_SIM_CONTROL_ENCODER || detents < -CORVALA_SIM_MAX_TURN_DETENTS ||
        detents > CORVALA_SIM_MAX_TURN_DETENTS || detentsPerSecond < 1 ||
        detentsPerSecond > kMaxDetentsPerSecond) {
      return CORVALA_SIM_ERR_BAD_VALUE;
    }
    if (detents == 0) return API_RESULT_OK;
    int32_t& position = found->state.controls[control];
    const int32_t startPhase = found->controlStarts[control].phase;
    // The phase the turn starts from, derived from the position before the move.
    const int32_t phase = EncoderPhaseAt(encoder, startPhase, position);
    // Wraps rather than overflows: only the phase, modulo 4, must stay right.
    position =
        static_cast<int32_t>(static_cast<uint32_t>(position) + static_cast<uint32_t>(detents));
    // The switches jump to the final phase at once, while the timed events that lead there are
    // queued. Example: start phase 0, 4 transitions per detent, 3 detents from position 0: 12
    // transitions are queued and the final phase is (0 + 12) & 3 = 0.
    Moved(sim, *found, encoder, EncoderPhaseAt(encoder, startPhase, position));
    QueueMove(sim, board, EncoderTurn(encoder, phase, detents, detentsPerSecond));
    return API_RESULT_OK;
  });
}

int CorvalaSim_SetPosition(size_t board, size_t control, int32_t position) {
  return Change([&](Simulator& sim, SimLock&) {
    Board* found = nullptr;
    if (const int r = FindControl(sim, board, control, found); r != API_RESULT_OK) return r;
    const ControlConfig& moved = found->config.controls[control];
    // A toggle has three positions; a selector has one per switch, so a 4-switch selector takes
    // 0..3.
    const int32_t positions =
        moved.kind == CORVALA_SIM_CONTROL_TOGGLE ? 3 : static_cast<int32_t>(moved.switches.size());
    if (moved.kind == CORVALA_SIM_CONTROL_ENCODER || position < 0 || position >= positions) {
      return CORVALA_SIM_ERR_BAD_VALUE;
    }
    int32_t& now = found->state.controls[control];
    // Moving to where it already stands queues nothing and changes nothing.
    if (now == position) return API_RESULT_OK;
    // from is saved before now is overwritten, since PositionMove diffs the old contacts against
    // the new.
    const int32_t from = now;
    now = position;
    Moved(sim, *found, moved, position);
    QueueMove(sim, board, PositionMove(moved, from, position));
    return API_RESULT_OK;
  });
}

uint64_t CorvalaSim_StateVersion(void) {
  // Read without the lock; the relaxed load orders no other memory.
  return Sim().version.load(std::memory_order_relaxed);
}

size_t CorvalaSim_JournalCount(void) {
  Simulator& sim = Sim();
  std::lock_guard lock(sim.mutex);
  return sim.journal.size();
}

int CorvalaSim_JournalEntry(size_t index, CorvalaSimCall* call) {
  if (call == nullptr) return CORVALA_SIM_ERR_NULL_POINTER;
  Simulator& sim = Sim();
  std::lock_guard lock(sim.mutex);
  // An out-of-range index gives OUT_OF_RANGE; a valid one copies the whole entry.
  if (index >= sim.journal.size()) return CORVALA_SIM_ERR_OUT_OF_RANGE;
  *call = sim.journal[index];
  return API_RESULT_OK;
}

void CorvalaSim_ClearJournal(void) {
  Simulator& sim = Sim();
  std::lock_guard lock(sim.mutex);
  sim.journal.clear();
}

void CorvalaSim_SetJournaling(int on) {
  Simulator& sim = Sim();
  std::lock_guard lock(sim.mutex);
  // Any nonzero value turns journaling on.
  sim.journaling = on != 0;
}

void CorvalaSim_SetPanelPatience(uint32_t milliseconds) {
  // An atomic store, so it takes no lock.
  Sim().panelPatience.store(milliseconds);
}

}  // extern "C"
