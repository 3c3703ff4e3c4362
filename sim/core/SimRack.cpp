/*
 * Turns each board's BoardConfig into a live Board and checks whole racks before they are built.
 * MakeBoard sizes every per-channel vector from the board's channel ranges, marks faulty switches
 * and dead LEDs, and works out where each control starts; it then calls ResetSwitches, which is
 * also the way back to the rack file's switch positions later. ClosedDirection reads the
 * closedReleased table that MakeBoard fills. CheckRack and its helpers reject a rack with bad
 * limits, duplicates or inconsistent controls, so MakeBoard can assume its input was checked.
 */
#include "SimRack.h"

#include <algorithm>
#include <unordered_set>

#include "ControlEvents.h"

namespace corvala::sim {
namespace {

bool IsClosed(const BoardConfig& config, int32_t switchNumber) {
  return std::find(config.closedSwitches.begin(), config.closedSwitches.end(), switchNumber) !=
         config.closedSwitches.end();
}

// Toggle and selector positions depend on ValidControls allowing at most one of their switches
// closed; a toggle with both closed would read as position 0. A selector with none closed keeps
// the default position 0, and any other kind keeps position 0 and phase 0.
ControlStart StartOf(const BoardConfig& config, const ControlConfig& control) {
  ControlStart start;
  switch (control.kind) {
    case CORVALA_SIM_CONTROL_ENCODER:
      start.phase = EncoderPhase(IsClosed(config, control.switches[0]),
                                 IsClosed(config, control.switches[1]));
      break;
    case CORVALA_SIM_CONTROL_TOGGLE:
      start.position = IsClosed(config, control.switches[0])   ? 0
                       : IsClosed(config, control.switches[1]) ? 2
                                                               : 1;
      break;
    case CORVALA_SIM_CONTROL_SELECTOR:
      for (std::size_t i = 0; i < control.switches.size(); ++i) {
        if (IsClosed(config, control.switches[i])) {
          start.position = static_cast<int32_t>(i);
          break;
        }
      }
      break;
    default:
      break;
  }
  return start;
}

}  // namespace

// Switch and LED numbers outside the board's ranges are ignored here, not rejected. Call
// ResetSwitches only after controlStarts holds one entry per control, which this function builds
// first.
Board MakeBoard(const BoardConfig& config) {
  Board board;
  board.config = config;
  const BOARDCAPS& caps = config.caps;
  board.leds = Channels(caps, ChannelKind::Led);
  board.switches = Channels(caps, ChannelKind::Switch);
  board.digits = Channels(caps, ChannelKind::SevenSegment);
  board.datalines = Channels(caps, ChannelKind::Dataline);
  board.state.leds.assign(board.leds.Size(), 0);
  board.state.digits.assign(board.digits.Size(), ' ');
  board.state.decimalPoints.assign(board.digits.Size(), 0);
  board.state.datalines.assign(board.datalines.Size(), 0);
  board.state.analogValue = config.analogValue;
  board.state.controls.assign(config.controls.size(), 0);
  board.switchFaults.assign(board.switches.Size(), SwitchFault::None);
  const auto markSwitches = [&board](const std::vector<int32_t>& numbers, SwitchFault fault) {
    for (int32_t n : numbers) {
      if (board.switches.Contains(n)) board.switchFaults[board.switches.Index(n)] = fault;
    }
  };
  markSwitches(config.chatteringSwitches, SwitchFault::Chattering);
  // Silent is marked after Chattering, so a switch listed in both ends up Silent.
  markSwitches(config.silentSwitches, SwitchFault::Silent);
  board.deadLeds.assign(board.leds.Size(), 0);
  for (int32_t n : config.deadLeds) {
    if (board.leds.Contains(n)) board.deadLeds[board.leds.Index(n)] = 1;
  }
  for (const ControlConfig& control : config.controls) {
    board.controlStarts.push_back(StartOf(config, control));
    // closedReleased stays empty unless some control reports closed as released; resizing with 0
    // keeps marks already made by earlier controls.
    if (control.closedDirection == CORVALA_SWITCH_PRESSED) continue;
    board.closedReleased.resize(board.switches.Size(), 0);
    for (int32_t n : control.switches) {
      if (board.switches.Contains(n)) board.closedReleased[board.switches.Index(n)] = 1;
    }
  }
  ResetSwitches(board);
  return board;
}

// Plain closed switches are set first, and each control's switches are then overwritten with the
// contacts at its start, so a control's start wins over closedSwitches for its own switches.
void ResetSwitches(Board& board) {
  board.state.switches.assign(board.switches.Size(), 0);
  for (int32_t closed : board.config.closedSwitches) {
    if (board.switches.Contains(closed)) board.state.switches[board.switches.Index(closed)] = 1;
  }
  board.state.controls.assign(board.config.controls.size(), 0);
  for (std::size_t i = 0; i < board.config.controls.size(); ++i) {
    const ControlConfig& control = board.config.controls[i];
    const ControlStart& start = board.controlStarts[i];
    board.state.controls[i] = start.position;
    const bool encoder = control.kind == CORVALA_SIM_CONTROL_ENCODER;
    // Encoders are read at their quadrature phase, toggles and selectors at their position.
    const std::vector<uint8_t> contacts =
        ControlContacts(control, encoder ? start.phase : start.position);
    for (std::size_t k = 0; k < contacts.size(); ++k) {
      // A control switch outside the board's range is skipped rather than indexing past the
      // vector.
      if (!board.switches.Contains(control.switches[k])) continue;
      board.state.switches[board.switches.Index(control.switches[k])] = contacts[k];
    }
  }
}

int32_t ClosedDirection(const Board& board, int32_t switchNumber) {
  // The empty test keeps the common case, no released-reporting control, from indexing an empty
  // vector.
  if (board.closedReleased.empty() || !board.switches.Contains(switchNumber) ||
      board.closedReleased[board.switches.Index(switchNumber)] == 0) {
    return CORVALA_SWITCH_PRESSED;
  }
  return CORVALA_SWITCH_RELEASED;
}

namespace {

// The kinds a board keeps state for; servos are only described.
constexpr ChannelKind kKindsWithState[] = {ChannelKind::Led, ChannelKind::Switch,
                                           ChannelKind::SevenSegment, ChannelKind::Dataline};

bool TooWide(const BOARDCAPS& caps) {
  for (ChannelKind kind : kKindsWithState) {
    // Servos are left out, so a wide servo range never makes a board too wide.
    if (Channels(caps, kind).Size() > kMaxChannelsPerKind) return true;
  }
  return false;
}

bool ValidName(const std::string& name) {
  if (name.empty() || name.size() > CORVALA_SIM_MAX_CONTROL_NAME) return false;
  // Only printable ASCII from space to tilde passes, so tabs, control bytes and bytes of
  // multi-byte characters all fail.
  return std::all_of(name.begin(), name.end(), [](char c) { return c >= ' ' && c <= '~'; });
}

// With count 3, positions 0, 1 and 2 pass; -1 passes only when optional is true, and 3 never does.
bool ValidPosition(int32_t position, std::size_t count, bool optional) {
  return (optional && position == -1) ||
         (position >= 0 && static_cast<std::size_t>(position) < count);
}

bool ValidFaults(const ControlConfig& control) {
  const EncoderFaults& e = control.encoderFaults;
  const SelectorFaults& s = control.selectorFaults;
  // Each kind must leave the other kind's faults at their defaults, so an encoder given a dead
  // selector position is rejected.
  const bool encoderClean = e.bounceCount == 0 && e.bounceMicros == 0 && e.deadContact == -1 &&
                            !e.swapped && e.mergeBelowMicros == 0;
  const bool selectorClean =
      s.shortedA == -1 && s.shortedB == -1 && s.deadPosition == -1 && s.makeBeforeBreakMicros == 0;
  switch (control.kind) {
    case CORVALA_SIM_CONTROL_ENCODER:
      return selectorClean && e.bounceCount >= 0 && e.bounceCount <= kMaxEncoderBounces &&
             e.bounceMicros <= kMaxControlMicros && e.deadContact >= -1 && e.deadContact <= 1 &&
             e.mergeBelowMicros <= kMaxControlMicros;
    case CORVALA_SIM_CONTROL_SELECTOR: {
      const std::size_t n = control.switches.size();
      // Shorting is off when both ends are -1; otherwise both must be real, distinct positions, so
      // shortedA 1 with shortedB -1 fails.
      const bool shorted = s.shortedA == -1 && s.shortedB == -1
                               ? true
                               : ValidPosition(s.shortedA, n, false) &&
                                     ValidPosition(s.shortedB, n, false) &&
                                     s.shortedA != s.shortedB;
      return encoderClean && shorted && ValidPosition(s.deadPosition, n, true) &&
             s.makeBeforeBreakMicros <= kMaxControlMicros;
    }
    case CORVALA_SIM_CONTROL_TOGGLE:
      return encoderClean && selectorClean;
    default:
      return false;
  }
}

// Encoders and toggles always need exactly two switches. Any other kind takes the given count when
// it lies in 2..CORVALA_SIM_MAX_CONTROL_SWITCHES and 0 otherwise, so one switch or too many fails
// the size comparison in ValidControls.
std::size_t SwitchesOfKind(int32_t kind, std::size_t given) {
  switch (kind) {
    case CORVALA_SIM_CONTROL_ENCODER:
    case CORVALA_SIM_CONTROL_TOGGLE:
      return 2;
    default:
      return given >= 2 && given <= CORVALA_SIM_MAX_CONTROL_SWITCHES ? given : 0;
  }
}

// Names unique and printable, every switch the board's and in one control at most, sizes
// and faults within what a control can be, at most one position closed.
bool ValidControls(const BoardConfig& board) {
  const ChannelRange range = Channels(board.caps, ChannelKind::Switch);
  std::unordered_set<std::string> names;
  std::unordered_set<int32_t> taken;
  for (const ControlConfig& control : board.controls) {
    // The insert's second member is false for a name already used on this board.
    if (!ValidName(control.name) || !names.insert(control.name).second) return false;
    if (control.switches.size() != SwitchesOfKind(control.kind, control.switches.size())) {
      return false;
    }
    if (control.closedDirection != CORVALA_SWITCH_PRESSED &&
        control.closedDirection != CORVALA_SWITCH_RELEASED) {
      return false;
    }
    if (control.kind == CORVALA_SIM_CONTROL_ENCODER && control.transitionsPerDetent != 1 &&
        control.transitionsPerDetent != 2 && control.transitionsPerDetent != 4) {
      return false;
    }
    if (!ValidFaults(control)) return false;
    std::size_t closed = 0;
    for (int32_t n : control.switches) {
      // taken spans all controls of the board, which is what rejects a switch shared by two
      // controls.
      if (!range.Contains(n) || !taken.insert(n).second) return false;
      if (IsClosed(board, n)) ++closed;
    }
    // An encoder may have both contacts closed, since that is just one of its phases.
    if (control.kind != CORVALA_SIM_CONTROL_ENCODER && closed > 1) return false;
  }
  return true;
}

}  // namespace

// Checks stop at the first bad board, and the result only says that something is wrong, not which
// board.
int32_t CheckRack(const std::vector<BoardConfig>& rack) {
  if (rack.size() > CORVALA_SIM_MAX_BOARDS) return CORVALA_SIM_ERR_BAD_VALUE;
  std::unordered_set<std::string> identifiers;
  uint64_t channels = 0;
  for (const BoardConfig& board : rack) {
    // Identifiers must be unique across the whole rack; handles only need to be nonzero.
    if (board.handle == 0 || !identifiers.insert(board.identifier).second ||
        board.analogValue < 0 || board.analogValue > CORVALA_SIM_ANALOG_MAX ||
        TooWide(board.caps) || board.analogJitter < 0 ||
        board.analogJitter > CORVALA_SIM_ANALOG_MAX || board.chatterBounces < 0 ||
        board.chatterBounces > kMaxChatterBounces || !ValidControls(board)) {
      return CORVALA_SIM_ERR_BAD_VALUE;
    }
    // Channels are summed over all boards in 64 bits and compared to the rack limit once, after
    // the loop; two boards of 300 channels count as 600.
    channels += ChannelsWithState(board.caps);
  }
  return channels > CORVALA_SIM_MAX_RACK_CHANNELS ? CORVALA_SIM_ERR_BAD_VALUE : API_RESULT_OK;
}

}  // namespace corvala::sim
