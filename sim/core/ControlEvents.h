// What a control's switches report when it is turned or moved: each change of a contact, with
// the control's faults applied, at its time from the start of the move. Decided from the
// control's config and the rate asked for alone, never from the clock, so a move always gives
// the same events in the same order.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "SimRack.h"

namespace corvala::sim {

struct TimedSwitchEvent {
  int32_t switchNumber = 0;
  int32_t direction = 0;
  int64_t atNanos = 0;  // from the start of the move; never before the event ahead of it
};

// A move's events in delivery order, made one at a time, so a long turn is never held whole.
class ControlEvents {
 public:
  virtual ~ControlEvents() = default;
  // The next event; false when there is none left.
  virtual bool Next(TimedSwitchEvent& event) = 0;
  // How long the move takes, from its start: the next move starts no earlier than that.
  int64_t DurationNanos() const { return duration_; }

 protected:
  int64_t duration_ = 0;
};

// The longest bounce, merge window or make-before-break a rack may give a control.
inline constexpr uint32_t kMaxControlMicros = 1000000;
// The fastest turn, in detents a second.
inline constexpr uint32_t kMaxDetentsPerSecond = 1000;

// An encoder's quadrature phase, 0..3: contacts (A, B) open-open, closed-open, closed-closed,
// open-closed. Clockwise goes up.
int32_t EncoderPhase(bool aClosed, bool bClosed);
// The phase an encoder is in at position (detents from open), from its phase at 0.
int32_t EncoderPhaseAt(const ControlConfig& control, int32_t startPhase, int32_t position);

// What the board reads on each of the control's switches (in the order of
// ControlConfig::switches, 1 closed) with the encoder at phase or the selector or toggle at
// position, faults applied: swapped contacts, a dead contact or position (never closed),
// shorted positions (both closed).
std::vector<uint8_t> ControlContacts(const ControlConfig& control, int32_t phaseOrPosition);

// Turning an encoder from phase by detents (negative: counter-clockwise) at detentsPerSecond
// (1..kMaxDetentsPerSecond). Transition k (from 0) of the turn's |detents| *
// transitionsPerDetent happens k + 1 intervals after its start. With faults:
// - bounce: the contact then goes back and forth bounceCount times, spread over bounceMicros
//   (or the interval, when that is shorter), and settles where it went;
// - a dead contact's changes are never reported;
// - swapped: contact A is reported on switch b and B on a;
// - mergeBelowMicros: the board samples its inputs every mergeBelowMicros and reports, at each
//   sample, the switches that differ from what it last reported, in switch-number order. When
//   the interval is at least that long, every transition is reported on its own; shorter,
//   transitions between two samples are merged (both contacts change at once) or lost.
std::unique_ptr<ControlEvents> EncoderTurn(const ControlConfig& control, int32_t phase,
                                           int32_t detents, uint32_t detentsPerSecond);

// Moving a selector or toggle from one position to another: the switches that open, in
// position order, then those that close, at once; with make-before-break the closing ones
// come first and the opening ones makeBeforeBreakMicros later.
std::unique_ptr<ControlEvents> PositionMove(const ControlConfig& control, int32_t from, int32_t to);

}  // namespace corvala::sim
