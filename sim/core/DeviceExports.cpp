// The sixteen operations of CorvalaAPI.h over the simulated rack (the open as OpenControllers,
// which sim/SimLibrary.cpp exports). Each call runs under the library's lock, is checked in the
// order CorvalaSim.h gives and goes into the journal.
#include <cstddef>
#include <cstring>

#include "CorvalaAPI.h"
#include "CorvalaSim.h"
#include "SimCore.h"
#include "SimObserver.h"
#include "SwitchDelivery.h"

namespace corvala::sim {
namespace {

// Builds the journal entry of one call; arguments the operation lacks stay 0, and the
// zero-initialised text stays empty.
CorvalaSimCall MakeCall(CorvalaSimOp op, CorvalaHandle handle = 0, int32_t arg1 = 0,
                        int32_t arg2 = 0) {
  CorvalaSimCall call{};
  call.op = op;
  call.handle = handle;
  call.arg1 = arg1;
  call.arg2 = arg2;
  return call;
}

CorvalaSimCall MakeTextCall(CorvalaSimOp op, CorvalaHandle handle, int32_t arg1, const char* text) {
  CorvalaSimCall call = MakeCall(op, handle, arg1);
  // The journal records a null text as "(null)", and the body then rejects the null with
  // CORVALA_SIM_ERR_NULL_POINTER.
  const char* shown = text != nullptr ? text : "(null)";
  // Copies at most sizeof text - 1 bytes and terminates them, so a long text is cut short only in
  // the journal; the body still gets the caller's full pointer.
  const std::size_t length = strnlen(shown, sizeof call.text - 1);
  std::memcpy(call.text, shown, length);
  call.text[length] = '\0';
  return call;
}

// Says which listener notification the body owes once the lock is released; only the open and
// close bodies set it.
enum class Lifecycle { kNone, kOpened, kClosed };

// Runs one operation: injected failure, then the open check, then body; journals the call
// and tells the listener once the lock is released.
template <class Body>
CorvalaResult RunOp(CorvalaSimCall call, Body body) {
  Simulator& sim = Sim();
  SimLock lock(sim.mutex);
  // Taken before the body runs, so any version bump made by the body or by switch queueing
  // produces a StateChanged.
  const uint64_t before = sim.version.load(std::memory_order_relaxed);
  Lifecycle lifecycle = Lifecycle::kNone;
  // An injected failure wins over every other check, even on a closed library, and the body then
  // never runs.
  CorvalaResult result = TakeFailure(sim, call.op);
  if (result == API_RESULT_OK) {
    // A closed library rejects every operation except the open, so closing an already closed
    // library returns CORVALA_SIM_ERR_NOT_OPEN without reaching CloseLibrary.
    if (!sim.open && call.op != CORVALA_SIM_OP_OPEN_CONTROLLERS) {
      result = CORVALA_SIM_ERR_NOT_OPEN;
    } else {
      result = body(sim, lock, lifecycle);
    }
  }
  // The journal holds the result the caller gets back, whether it was injected or not.
  call.result = result;
  Record(sim, call);
  // Read before DeliverQueued gives up the lock, so the comparison sees this call's change and not
  // a later caller's.
  const uint64_t after = sim.version.load(std::memory_order_relaxed);
  DeliverQueued(sim, lock);
  if (SimListener* listener = sim.listener.load()) {
    // The listener hears Opened first, then StateChanged with the new version, then Closed.
    if (lifecycle == Lifecycle::kOpened) listener->Opened();
    if (after != before) listener->StateChanged(after);
    if (lifecycle == Lifecycle::kClosed) listener->Closed();
  }
  return result;
}

// Checks every bound board under handle, then changes them all: all or nothing.
template <class Check, class Apply>
CorvalaResult OnBoards(Simulator& sim, CorvalaHandle handle, Check check, Apply apply) {
  const std::vector<std::size_t>* indices = nullptr;
  if (const CorvalaResult r = ResolveHandle(sim, handle, &indices); r != API_RESULT_OK) return r;
  for (std::size_t index : *indices) {
    const Board& board = sim.rack[index];
    if (!board.state.bound) continue;
    // The first failing bound board decides the result; unbound boards under the handle are
    // neither checked nor changed.
    if (const CorvalaResult r = check(board); r != API_RESULT_OK) return r;
  }
  for (std::size_t index : *indices) {
    Board& board = sim.rack[index];
    if (!board.state.bound) continue;
    apply(board);
    StampBoard(sim, board);
  }
  // Bumps version once per successful call, even when apply left every board as it was (for
  // example, setting an LED that is already on); the boards get only their own stamps, not
  // rackChanged.
  sim.version.fetch_add(1, std::memory_order_relaxed);
  return API_RESULT_OK;
}

// The first bound board under handle, for the reading operations.
CorvalaResult FirstBoard(const Simulator& sim, CorvalaHandle handle, const Board** board) {
  const std::vector<std::size_t>* indices = nullptr;
  if (const CorvalaResult r = ResolveHandle(sim, handle, &indices); r != API_RESULT_OK) return r;
  // Reads see only the first bound board in rack order; other boards under the same handle are
  // ignored.
  for (std::size_t index : *indices) {
    if (sim.rack[index].state.bound) {
      *board = &sim.rack[index];
      return API_RESULT_OK;
    }
  }
  return CORVALA_SIM_ERR_NOT_BOUND;
}

bool IsIn(const std::vector<std::size_t>& indices, std::size_t index) {
  for (std::size_t i : indices) {
    if (i == index) return true;
  }
  return false;
}

// Clears the board's callback, drops its queued events and waits out a delivery in flight.
CorvalaResult StopEvents(Simulator& sim, SimLock& lock, CorvalaHandle handle, bool unbind) {
  const std::vector<std::size_t>* indices = nullptr;
  // Its check never fails, so only ResolveHandle's errors stop it. The apply clears the callback
  // and the switch-callback bit, or, when unbinding, clears every enable bit and the bound flag.
  const CorvalaResult r = OnBoards(
      sim, handle, [](const Board&) { return API_RESULT_OK; },
      [unbind](Board& board) {
        board.state.callback = nullptr;
        board.state.enabled =
            unbind ? 0u : board.state.enabled & ~CORVALA_SIM_ENABLED_SWITCH_CALLBACK;
        if (unbind) board.state.bound = false;
      });
  if (r != API_RESULT_OK) return r;
  // ResolveHandle succeeded inside OnBoards, so the handle is in the map and at does not throw.
  indices = &sim.boardsByHandle.at(handle);
  const auto affected = [&](std::size_t index) { return IsIn(*indices, index); };
  // Only events of boards under this handle are dropped; queued events of other handles stay.
  DropQueuedEvents(sim, affected);
  WaitForDeliveryEnd(sim, lock, affected);
  return API_RESULT_OK;
}

// A board whose switch events start reports its closed switches as pressed (or as their
// control reports a closed contact), as the console would otherwise never learn that a
// toggle was already on.
void ReportClosedSwitches(Simulator& sim, std::size_t index) {
  const Board& board = sim.rack[index];
  for (std::size_t k = 0; k < board.state.switches.size(); ++k) {
    if (board.state.switches[k] == 0) continue;
    // Switch numbers start at the range's first: with first 1, the state at k = 4 is switch 5.
    const int32_t number = board.switches.first + static_cast<int32_t>(k);
    // The direction comes from ClosedDirection rather than always being pressed, so a control
    // reporting a closed contact differently is honoured.
    QueueSwitch(sim, index, number, ClosedDirection(board, number));
  }
}

// Sets or clears one enable bit on every bound board under the handle; any non-zero enable counts
// as on. There is no feature check, so enabling LEDs on a board without LEDs succeeds, and the
// later LED set reports CORVALA_SIM_ERR_NO_FEATURE.
CorvalaResult SetEnable(CorvalaSimOp op, CorvalaHandle handle, int32_t enable, uint32_t bit) {
  return RunOp(MakeCall(op, handle, enable), [&](Simulator& sim, SimLock&, Lifecycle&) {
    return OnBoards(
        sim, handle, [](const Board&) { return API_RESULT_OK; },
        [&](Board& board) {
          if (enable != 0) {
            board.state.enabled |= bit;
          } else {
            board.state.enabled &= ~bit;
          }
        });
  });
}

// Feature present, enabled, channel in range: the checks of every output channel.
CorvalaResult CheckChannel(const Board& board, const ChannelRange& range, uint32_t enableBit,
                           int32_t channel) {
  // The order decides which error wins: a board lacking the feature reports NO_FEATURE even when
  // it is also not enabled. An enableBit of 0 skips the enable check.
  if (range.Empty()) return CORVALA_SIM_ERR_NO_FEATURE;
  if (enableBit != 0 && (board.state.enabled & enableBit) == 0) return CORVALA_SIM_ERR_NOT_ENABLED;
  if (!range.Contains(channel)) return CORVALA_SIM_ERR_OUT_OF_RANGE;
  return API_RESULT_OK;
}

// One character a digit from first on; a '.' after a character is that digit's point.
void ShowText(Board& board, const char* text, int32_t first) {
  const ChannelRange& range = board.digits;
  // Counted in 64 bits, so stepping past a last of INT32_MAX cannot overflow before the range
  // check.
  int64_t digit = first;
  bool afterCharacter = false;
  // With digits 0..3 and first 0, "1.23" puts '1' and its point on digit 0, '2' on digit 1 and '3'
  // on digit 2; digit 3 keeps what it showed.
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p == '.' && afterCharacter) {
      // afterCharacter is true only after a digit was written, so digit - 1 is inside the range
      // here.
      board.state.decimalPoints[range.Index(static_cast<int32_t>(digit - 1))] = 1;
      afterCharacter = false;
      continue;
    }
    // Characters past the last digit are dropped. A '.' right after the last character still
    // lands, because it is handled above, before this check.
    if (digit > range.last) break;
    const std::size_t index = range.Index(static_cast<int32_t>(digit));
    // A '.' with no character before it, leading or doubled, takes a digit of its own, shown blank
    // with its point lit.
    const bool point = *p == '.';
    board.state.digits[index] = point ? ' ' : *p;
    board.state.decimalPoints[index] = point ? 1 : 0;
    afterCharacter = !point;
    ++digit;
  }
}

uint32_t DeviceListLength(const Simulator& sim, bool& tooLong) {
  // Counts one byte for the list's final terminator plus each identifier and its own terminator.
  // Four six-character identifiers need 4 × 7 + 1 = 29.
  uint64_t length = 1;
  for (const Board& board : sim.rack) length += board.config.identifier.size() + 1;
  // An empty rack still gets two terminators.
  if (sim.rack.empty()) length = 2;
  // The sum is kept in 64 bits so that a total past UINT32_MAX is caught rather than wrapped.
  tooLong = length > UINT32_MAX;
  return static_cast<uint32_t>(length);
}

}  // namespace

CorvalaResult OpenControllers(RackChooser choose) {
  return RunOp(
      MakeCall(CORVALA_SIM_OP_OPEN_CONTROLLERS),
      [choose](Simulator& sim, SimLock& lock, Lifecycle& lifecycle) -> CorvalaResult {
        // Opening an open library succeeds and changes nothing: the rack is not chosen again,
        // switches stay where they are and no Opened is sent.
        if (sim.open) return API_RESULT_OK;
        bool replaced = false;
        if (const CorvalaResult r = choose(sim.rackConfig, sim.rackDefinedByControl, replaced);
            r != API_RESULT_OK) {
          return r;
        }
        // Boards are rebuilt only when choose replaced rackConfig, and the rebuild leaves every
        // output dark.
        if (replaced) {
          // A replaced rack that fails CheckRack leaves the library closed.
          if (CheckRack(sim.rackConfig) != API_RESULT_OK) return CORVALA_SIM_ERR_RACK_FILE;
          RebuildRack(sim);
        }
        // The delivery thread must start before open is set; if it cannot, the library stays
        // closed.
        if (!StartDelivery(sim, lock)) return CORVALA_SIM_ERR_BUSY;
        // Every open starts with the switches where the rack puts them.
        for (Board& board : sim.rack) ResetSwitches(board);
        sim.open = true;
        // Bumps both version and rackChanged, so the listener gets StateChanged after Opened and
        // observers fetch every board again.
        MarkChanged(sim);
        lifecycle = Lifecycle::kOpened;
        return API_RESULT_OK;
      });
}

}  // namespace corvala::sim

using namespace corvala::sim;

extern "C" {

CorvalaResult CORVALA_CALL Corvala_GetDeviceList_std(char* buffer, uint32_t* size,
                                                     void* /*reserved*/) {
  // Uses a two-call pattern. A null buffer gets the needed size in *size; a *size that is too
  // small gets the needed size back with CORVALA_SIM_ERR_BUFFER_TOO_SMALL. The list is each
  // identifier ended by '\0', then one more '\0'.
  return RunOp(MakeCall(CORVALA_SIM_OP_GET_DEVICE_LIST),
               [&](Simulator& sim, SimLock&, Lifecycle&) -> CorvalaResult {
                 if (size == nullptr) return CORVALA_SIM_ERR_NULL_POINTER;
                 bool tooLong = false;
                 const uint32_t needed = DeviceListLength(sim, tooLong);
                 // Checked before the buffer is looked at, so even a size query fails on an
                 // oversize list.
                 if (tooLong) return CORVALA_SIM_ERR_BAD_VALUE;
                 if (buffer == nullptr) {
                   *size = needed;
                   return API_RESULT_OK;
                 }
                 if (*size < needed) {
                   *size = needed;
                   return CORVALA_SIM_ERR_BUFFER_TOO_SMALL;
                 }
                 char* out = buffer;
                 for (const Board& board : sim.rack) {
                   const std::string& id = board.config.identifier;
                   std::memcpy(out, id.data(), id.size());
                   out += id.size();
                   *out++ = '\0';
                 }
                 *out++ = '\0';
                 // For an empty rack this writes the second terminator that needed = 2 counted.
                 if (sim.rack.empty()) *out = '\0';
                 *size = needed;
                 return API_RESULT_OK;
               });
}

// Binds the first board in rack order whose identifier matches exactly and hands back its handle.
// Other boards sharing that handle are not bound by this call.
CorvalaResult CORVALA_CALL Corvala_Bind_std(const char* identifier, CorvalaHandle* handle) {
  return RunOp(MakeTextCall(CORVALA_SIM_OP_BIND, 0, 0, identifier),
               [&](Simulator& sim, SimLock&, Lifecycle&) -> CorvalaResult {
                 if (identifier == nullptr || handle == nullptr) {
                   return CORVALA_SIM_ERR_NULL_POINTER;
                 }
                 for (Board& board : sim.rack) {
                   if (board.config.identifier != identifier) continue;
                   if (board.state.unplugged) return CORVALA_SIM_ERR_UNPLUGGED;
                   // Binding an already bound board succeeds again without a version change.
                   if (!board.state.bound) {
                     board.state.bound = true;
                     MarkBoardChanged(sim, board);
                   }
                   *handle = board.config.handle;
                   return API_RESULT_OK;
                 }
                 return CORVALA_SIM_ERR_UNKNOWN_BOARD;
               });
}

CorvalaResult CORVALA_CALL Corvala_GetBoardInfo_std(CorvalaHandle board, BOARDCAPS* caps) {
  return RunOp(MakeCall(CORVALA_SIM_OP_GET_BOARD_INFO, board),
               [&](Simulator& sim, SimLock&, Lifecycle&) -> CorvalaResult {
                 if (caps == nullptr) return CORVALA_SIM_ERR_NULL_POINTER;
                 const Board* found = nullptr;
                 if (const CorvalaResult r = FirstBoard(sim, board, &found); r != API_RESULT_OK) {
                   return r;
                 }
                 *caps = found->config.caps;
                 return API_RESULT_OK;
               });
}

CorvalaResult CORVALA_CALL Corvala_Switch_Enable_Callback_std(CorvalaHandle board, int32_t enable,
                                                              CorvalaSwitchCallback callback) {
  return RunOp(MakeCall(CORVALA_SIM_OP_SWITCH_ENABLE_CALLBACK, board, enable),
               [&](Simulator& sim, SimLock& lock, Lifecycle&) -> CorvalaResult {
                 // An enable of 0 ignores callback and stops events without unbinding the boards.
                 if (enable == 0) return StopEvents(sim, lock, board, false);
                 if (callback == nullptr) return CORVALA_SIM_ERR_NULL_POINTER;
                 // Filled during the apply, which runs only when OnBoards succeeds, so a failure
                 // leaves this empty and reports nothing.
                 std::vector<std::size_t> starting;  // boards whose events were off
                 const CorvalaResult r = OnBoards(
                     sim, board, [](const Board&) { return API_RESULT_OK; },
                     [&](Board& target) {
                       if ((target.state.enabled & CORVALA_SIM_ENABLED_SWITCH_CALLBACK) == 0) {
                         // The board's index is recovered from its address within sim.rack.
                         starting.push_back(static_cast<std::size_t>(&target - sim.rack.data()));
                       }
                       target.state.callback = callback;
                       target.state.enabled |= CORVALA_SIM_ENABLED_SWITCH_CALLBACK;
                     });
                 // Only boards whose events were off report their closed switches; replacing the
                 // callback on an already enabled board sends no report.
                 for (std::size_t index : starting) ReportClosedSwitches(sim, index);
                 return r;
               });
}

CorvalaResult CORVALA_CALL Corvala_LED_Enable_std(CorvalaHandle board, int32_t enable) {
  return SetEnable(CORVALA_SIM_OP_LED_ENABLE, board, enable, CORVALA_SIM_ENABLED_LED);
}

CorvalaResult CORVALA_CALL Corvala_7Segment_Enable_std(CorvalaHandle board, int32_t enable) {
  return SetEnable(CORVALA_SIM_OP_7SEGMENT_ENABLE, board, enable, CORVALA_SIM_ENABLED_7SEGMENT);
}

CorvalaResult CORVALA_CALL Corvala_Analog_Enable_std(CorvalaHandle board, int32_t enable) {
  return SetEnable(CORVALA_SIM_OP_ANALOG_ENABLE, board, enable, CORVALA_SIM_ENABLED_ANALOG);
}

CorvalaResult CORVALA_CALL Corvala_Brightness_Enable_std(CorvalaHandle board, int32_t enable) {
  return SetEnable(CORVALA_SIM_OP_BRIGHTNESS_ENABLE, board, enable, CORVALA_SIM_ENABLED_BRIGHTNESS);
}

// on is stored as 1 or 0, and the journal's arg2 holds the same value.
CorvalaResult CORVALA_CALL Corvala_LED_Set_std(CorvalaHandle board, int32_t led, bool on) {
  return RunOp(MakeCall(CORVALA_SIM_OP_LED_SET, board, led, on ? 1 : 0), [&](Simulator& sim,
                                                                             SimLock&, Lifecycle&) {
    return OnBoards(
        sim, board,
        [&](const Board& b) { return CheckChannel(b, b.leds, CORVALA_SIM_ENABLED_LED, led); },
        [&](Board& b) { b.state.leds[b.leds.Index(led)] = on ? 1 : 0; });
  });
}

CorvalaResult CORVALA_CALL Corvala_7Segment_Display_std(CorvalaHandle board, const char* text,
                                                        int32_t first) {
  return RunOp(MakeTextCall(CORVALA_SIM_OP_7SEGMENT_DISPLAY, board, first, text),
               [&](Simulator& sim, SimLock&, Lifecycle&) -> CorvalaResult {
                 if (text == nullptr) return CORVALA_SIM_ERR_NULL_POINTER;
                 return OnBoards(
                     sim, board,
                     [&](const Board& b) {
                       // Only first is range-checked; text running past the last digit is cut off
                       // by ShowText.
                       return CheckChannel(b, b.digits, CORVALA_SIM_ENABLED_7SEGMENT, first);
                     },
                     [&](Board& b) { ShowText(b, text, first); });
               });
}

CorvalaResult CORVALA_CALL Corvala_Dataline_Set_std(CorvalaHandle board, int32_t line, bool on) {
  return RunOp(MakeCall(CORVALA_SIM_OP_DATALINE_SET, board, line, on ? 1 : 0),
               [&](Simulator& sim, SimLock&, Lifecycle&) {
                 return OnBoards(
                     sim, board,
                     [&](const Board& b) { return CheckChannel(b, b.datalines, 0, line); },
                     [&](Board& b) { b.state.datalines[b.datalines.Index(line)] = on ? 1 : 0; });
               });
}

CorvalaResult CORVALA_CALL Corvala_Brightness_Set_std(CorvalaHandle board, int32_t level) {
  return RunOp(MakeCall(CORVALA_SIM_OP_BRIGHTNESS_SET, board, level),
               [&](Simulator& sim, SimLock&, Lifecycle&) {
                 return OnBoards(
                     sim, board,
                     [](const Board& b) -> CorvalaResult {
                       // Only the brightness enable bit is checked; level is stored as given, with
                       // no feature or range check.
                       return (b.state.enabled & CORVALA_SIM_ENABLED_BRIGHTNESS) != 0
                                  ? API_RESULT_OK
                                  : CORVALA_SIM_ERR_NOT_ENABLED;
                     },
                     [&](Board& b) { b.state.brightness = level; });
               });
}

CorvalaResult CORVALA_CALL Corvala_Analog_GetValue_std(CorvalaHandle board, int32_t channel,
                                                       int32_t* value) {
  return RunOp(MakeCall(CORVALA_SIM_OP_ANALOG_GET_VALUE, board, channel),
               [&](Simulator& sim, SimLock&, Lifecycle&) -> CorvalaResult {
                 if (value == nullptr) return CORVALA_SIM_ERR_NULL_POINTER;
                 const Board* found = nullptr;
                 if (const CorvalaResult r = FirstBoard(sim, board, &found); r != API_RESULT_OK) {
                   return r;
                 }
                 // Checks run in the order feature, enabled, channel; channel 0 is the only analog
                 // channel accepted.
                 if (!found->HasAnalog()) return CORVALA_SIM_ERR_NO_FEATURE;
                 if ((found->state.enabled & CORVALA_SIM_ENABLED_ANALOG) == 0) {
                   return CORVALA_SIM_ERR_NOT_ENABLED;
                 }
                 if (channel != 0) return CORVALA_SIM_ERR_OUT_OF_RANGE;
                 *value = AnalogNow(sim, *found);
                 return API_RESULT_OK;
               });
}

CorvalaResult CORVALA_CALL Corvala_UnBind_std(CorvalaHandle board) {
  return RunOp(MakeCall(CORVALA_SIM_OP_UNBIND, board),
               [&](Simulator& sim, SimLock& lock, Lifecycle&) {
                 // Unbinds every board under the handle; their outputs keep their state.
                 return StopEvents(sim, lock, board, true);
               });
}

CorvalaResult CORVALA_CALL Corvala_CloseControllers_std(void) {
  return RunOp(MakeCall(CORVALA_SIM_OP_CLOSE_CONTROLLERS),
               [](Simulator& sim, SimLock& lock, Lifecycle& lifecycle) -> CorvalaResult {
                 // Reached only on an open library, since RunOp returns NOT_OPEN otherwise.
                 CloseLibrary(sim, lock);
                 lifecycle = Lifecycle::kClosed;
                 return API_RESULT_OK;
               });
}

}  // extern "C"
