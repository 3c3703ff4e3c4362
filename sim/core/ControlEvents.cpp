/*
 * Produces the timed switch events of a control move. For a turn, EncoderEvents steps the
 * quadrature phase one transition at a time in NextChange, adding bounces and skipping a dead
 * contact; with a merge window, Next feeds those changes into physical_, and only Sample, at each
 * window end, turns differences from reported_ into queued events. PositionMove diffs
 * ControlContacts before and after the move and hands a fixed list to ListedEvents.
 */
#include "ControlEvents.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <deque>

namespace corvala::sim {
namespace {

constexpr int64_t kNanosPerSecond = 1000000000;
constexpr int kA = 0;
constexpr int kB = 1;

// The phases form a Gray code: A is closed in 1 and 2, B in 2 and 3, so each step changes one
// contact.
bool AClosed(int32_t phase) {
  return phase == 1 || phase == 2;
}
bool BClosed(int32_t phase) {
  return phase == 2 || phase == 3;
}

// With closedDirection 1 a closed contact reports 1 and an open one 0; with closedDirection 0 it
// is the reverse.
int32_t Reported(const ControlConfig& control, bool closed) {
  return closed ? control.closedDirection : 1 - control.closedDirection;
}

// One change of one of the encoder's two contacts, as it happens.
struct ContactChange {
  int64_t at = 0;
  int contact = kA;
  bool closed = false;
};

class EncoderEvents final : public ControlEvents {
 public:
  // For -2 detents at 4 transitionsPerDetent and 100 detents a second: step_ is 3 (minus one
  // modulo 4), total_ is 8 and perSecond_ is 400.
  EncoderEvents(const ControlConfig& control, int32_t phase, int32_t detents, uint32_t rate)
      : control_(control),
        phase_(phase),
        step_(detents < 0 ? 3 : 1),
        total_(static_cast<int64_t>(std::abs(int64_t{detents})) * control.transitionsPerDetent),
        perSecond_(int64_t{rate} * control.transitionsPerDetent) {
    const EncoderFaults& faults = control.encoderFaults;
    const bool swapped = faults.swapped;
    wire_[kA] = control.switches[swapped ? 1 : 0];
    wire_[kB] = control.switches[swapped ? 0 : 1];
    physical_ = {AClosed(phase), BClosed(phase)};
    reported_ = physical_;
    // At 400 transitions a second the interval is 2,500,000 ns; capping settle_ to it keeps one
    // transition's bounces from running past the next.
    const int64_t interval = kNanosPerSecond / perSecond_;
    settle_ = std::min<int64_t>(int64_t{faults.bounceMicros} * 1000, interval);
    sample_ = int64_t{faults.mergeBelowMicros} * 1000;
    sampleEnd_ = sample_;
    bounce_ = 2 * faults.bounceCount;  // no transition bouncing yet
    // The last transition's time plus settling: 8 transitions at 400 a second end at
    // TransitionTime(7) = 20,000,000 ns.
    duration_ = TransitionTime(total_ - 1) + (faults.bounceCount > 0 ? settle_ : 0);
    // Rounded up to a sample boundary so the final sample falls inside the move: 20,000,000 with a
    // 3,000,000 ns window becomes 21,000,000.
    if (sample_ > 0) duration_ = (duration_ + sample_ - 1) / sample_ * sample_;
  }

  bool Next(TimedSwitchEvent& event) override {
    if (sample_ == 0) {
      ContactChange change;
      if (!NextChange(change)) return false;
      event = Report(change.contact, change.closed, change.at);
      return true;
    }
    // Changes up to sampleEnd_ only update physical_; the first one past it closes the window.
    // With a 1 ms window, changes at 0.4 and 0.8 ms are reported together at 1 ms once a change at
    // 1.2 ms arrives, and a contact that closed and reopened inside one window is never reported.
    while (pending_.empty()) {
      if (finished_) return false;
      ContactChange change;
      if (!NextChange(change)) {
        // Out of changes: one last sample at the current window end flushes the rest, and
        // finished_ prevents a second flush.
        Sample(sampleEnd_);
        finished_ = true;
        continue;
      }
      if (change.at > sampleEnd_) {
        Sample(sampleEnd_);
        // The next window ends at the first multiple of sample_ at or after the change: a change
        // at 1.2 ms with a 1 ms window is sampled at 2 ms.
        sampleEnd_ = (change.at + sample_ - 1) / sample_ * sample_;
      }
      physical_[static_cast<std::size_t>(change.contact)] = change.closed;
    }
    event = pending_.front();
    pending_.pop_front();
    return true;
  }

 private:
  int64_t TransitionTime(int64_t k) const { return (k + 1) * kNanosPerSecond / perSecond_; }

  TimedSwitchEvent Report(int contact, bool closed, int64_t at) const {
    return {wire_[static_cast<std::size_t>(contact)], Reported(control_, closed), at};
  }

  // The contacts' next change as it happens, bounces included; a dead contact's are skipped.
  bool NextChange(ContactChange& change) {
    const EncoderFaults& faults = control_.encoderFaults;
    for (;;) {
      // Bounce steps are spread evenly over settle_: with bounceCount 2 and settle_ 1 ms, steps 1
      // to 4 come 0.25, 0.5, 0.75 and 1 ms after the transition, and the last leaves the contact
      // where the transition took it.
      if (bounce_ < 2 * faults.bounceCount) {
        ++bounce_;
        change = bouncing_;
        change.at += settle_ * bounce_ / (2 * faults.bounceCount);
        // Odd steps back where it came from, even ones where it went.
        if (bounce_ % 2 == 1) change.closed = !change.closed;
        return true;
      }
      if (next_ == total_) return false;
      const int32_t from = phase_;
      phase_ = (phase_ + step_) & 3;
      // A changes between phases 0 and 1 and between 2 and 3; B between the others.
      const int32_t lower = step_ == 1 ? from : phase_;
      const int contact = lower % 2 == 0 ? kA : kB;
      change = {TransitionTime(next_++), contact,
                contact == kA ? AClosed(phase_) : BClosed(phase_)};
      // The transition has already used its time slot (next_ advanced), so the live contact's
      // timing is unchanged, and no bounce is set up.
      if (contact == faults.deadContact) continue;
      bouncing_ = change;
      bounce_ = 0;
      return true;
    }
  }

  // A sample of the inputs at time at: what differs from the last report, in switch order.
  void Sample(int64_t at) {
    std::array<int, 2> order = {kA, kB};
    if (wire_[kB] < wire_[kA]) order = {kB, kA};
    for (int contact : order) {
      const auto c = static_cast<std::size_t>(contact);
      if (physical_[c] == reported_[c]) continue;
      reported_[c] = physical_[c];
      pending_.push_back(Report(contact, physical_[c], at));
    }
  }

  const ControlConfig control_;  // its own copy, whatever becomes of the rack
  int32_t phase_;
  int32_t step_;  // +1 or -1, modulo 4
  int64_t total_;
  int64_t perSecond_;  // transitions a second
  int64_t next_ = 0;   // the next transition
  std::array<int32_t, 2> wire_{};
  int64_t settle_ = 0;
  ContactChange bouncing_;
  int32_t bounce_ = 0;
  // physical_ is what the contacts are doing now and reported_ is what the board last reported;
  // they differ only between samples.
  std::array<bool, 2> physical_{};
  std::array<bool, 2> reported_{};
  int64_t sample_ = 0;
  int64_t sampleEnd_ = 0;
  bool finished_ = false;
  std::deque<TimedSwitchEvent> pending_;
};

class ListedEvents final : public ControlEvents {
 public:
  ListedEvents(std::vector<TimedSwitchEvent> events, int64_t duration)
      : events_(std::move(events)) {
    duration_ = duration;
  }
  bool Next(TimedSwitchEvent& event) override {
    if (next_ == events_.size()) return false;
    event = events_[next_++];
    return true;
  }

 private:
  std::vector<TimedSwitchEvent> events_;
  std::size_t next_ = 0;
};

}  // namespace

int32_t EncoderPhase(bool aClosed, bool bClosed) {
  if (aClosed) return bClosed ? 2 : 1;
  return bClosed ? 3 : 0;
}

// With 2 transitions per detent, start phase 1 and position 3: 6 steps, so the phase is 7 & 3 = 3.
// With 4 transitions per detent, every whole detent returns to the start phase, negative positions
// included.
int32_t EncoderPhaseAt(const ControlConfig& control, int32_t startPhase, int32_t position) {
  // Unsigned, so a position that wrapped past the int32_t range still counts modulo 4.
  const uint32_t steps =
      static_cast<uint32_t>(position) * static_cast<uint32_t>(control.transitionsPerDetent);
  return static_cast<int32_t>((static_cast<uint32_t>(startPhase) + steps) & 3u);
}

// A toggle at position 1 closes neither switch, at 0 the first and at 2 the second; a selector
// closes the switch of its position.
std::vector<uint8_t> ControlContacts(const ControlConfig& control, int32_t phaseOrPosition) {
  std::vector<uint8_t> closed(control.switches.size(), 0);
  switch (control.kind) {
    case CORVALA_SIM_CONTROL_ENCODER: {
      const EncoderFaults& faults = control.encoderFaults;
      std::array<bool, 2> contact = {AClosed(phaseOrPosition), BClosed(phaseOrPosition)};
      if (faults.deadContact >= 0) contact[static_cast<std::size_t>(faults.deadContact)] = false;
      closed[0] = contact[faults.swapped ? 1 : 0] ? 1 : 0;
      closed[1] = contact[faults.swapped ? 0 : 1] ? 1 : 0;
      break;
    }
    case CORVALA_SIM_CONTROL_TOGGLE:
      if (phaseOrPosition == 0) closed[0] = 1;
      if (phaseOrPosition == 2) closed[1] = 1;
      break;
    case CORVALA_SIM_CONTROL_SELECTOR: {
      const SelectorFaults& faults = control.selectorFaults;
      closed[static_cast<std::size_t>(phaseOrPosition)] = 1;
      // Standing on either shorted position closes both; the dead position is applied last, so it
      // stays open even when shorted.
      if (phaseOrPosition == faults.shortedA || phaseOrPosition == faults.shortedB) {
        if (faults.shortedA >= 0) closed[static_cast<std::size_t>(faults.shortedA)] = 1;
        if (faults.shortedB >= 0) closed[static_cast<std::size_t>(faults.shortedB)] = 1;
      }
      if (faults.deadPosition >= 0) closed[static_cast<std::size_t>(faults.deadPosition)] = 0;
      break;
    }
    default:
      break;
  }
  return closed;
}

std::unique_ptr<ControlEvents> EncoderTurn(const ControlConfig& control, int32_t phase,
                                           int32_t detents, uint32_t detentsPerSecond) {
  return std::make_unique<EncoderEvents>(control, phase, detents, detentsPerSecond);
}

// With a selector going from 0 to 2 and makeBeforeBreakMicros 500: switch 2 closes at 0, switch 0
// opens at 500,000 ns, and the duration is 500,000. Without the overlap, both events come at 0 and
// the duration is 0.
std::unique_ptr<ControlEvents> PositionMove(const ControlConfig& control, int32_t from,
                                            int32_t to) {
  const std::vector<uint8_t> before = ControlContacts(control, from);
  const std::vector<uint8_t> after = ControlContacts(control, to);
  const bool selector = control.kind == CORVALA_SIM_CONTROL_SELECTOR;
  const int64_t overlap =
      selector ? int64_t{control.selectorFaults.makeBeforeBreakMicros} * 1000 : 0;
  std::vector<TimedSwitchEvent> opens;
  std::vector<TimedSwitchEvent> closes;
  for (std::size_t i = 0; i < before.size(); ++i) {
    if (before[i] == after[i]) continue;
    const TimedSwitchEvent event{control.switches[i], Reported(control, after[i] != 0), 0};
    (after[i] != 0 ? closes : opens).push_back(event);
  }
  std::vector<TimedSwitchEvent> events;
  int64_t duration = 0;
  if (overlap > 0 && !opens.empty() && !closes.empty()) {
    for (TimedSwitchEvent& open : opens) open.atNanos = overlap;
    events = std::move(closes);
    events.insert(events.end(), opens.begin(), opens.end());
    duration = overlap;
  } else {
    events = std::move(opens);
    events.insert(events.end(), closes.begin(), closes.end());
  }
  return std::make_unique<ListedEvents>(std::move(events), duration);
}

}  // namespace corvala::sim
