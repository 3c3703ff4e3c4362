// A board check-out's output side: walks over the LEDs, the digits, the data lines and the
// brightness levels, one step at a time, with the operator's seen / not-seen mark per step.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "CorvalaAPI.h"
#include "UnitBoardcaps.h"

struct DeviceTable;

enum class WalkKind { Leds, Digits, Datalines, Brightness };
inline constexpr std::size_t kWalkKinds = 4;

enum class OutputMark : std::uint8_t { NotChecked, Seen, NotSeen };

// "LEDs", "Digits", "Data lines", "Brightness".
const char* WalkTitle(WalkKind kind);

// The steps of each walk:
// - LEDs: first every LED of First..Last on, so the dark ones show in one look; then one LED
//   on, every other off. Leaving the first step turns the whole range off.
// - Data lines: one channel of First..Last on, every other off. Starting turns the whole range
//   off, then the first on; a step turns the one before off and its own on.
// - Digits: "8." on every digit; then digit n of the range (from 1) shows n mod 10, so swapped
//   digits show at a glance; then every digit blank.
// - Brightness: one level of the operator's list a step.
// Stopping (also on close, and when a step's call fails, as on an unplugged board) leaves the
// walked outputs off: every LED or data line of the range off, every digit blank; brightness
// goes back to the highest level of the sweep, since 0 would leave the board unreadable.
// Whatever else lit those outputs meanwhile (the LED speed test, the manual commands) is
// turned off with them. The walk does not fight them while it runs: a step sets only what it
// changes. Off calls that fail are tried again on every Tick until they all succeed, so an
// unplugged board is left dark once it is back.
class OutputWalk {
 public:
  // table must outlive the walk. Channel ranges wider than kMaxChannelsPerKind are clipped.
  OutputWalk(const DeviceTable& table, CorvalaHandle handle, const BOARDCAPS& caps);

  // Stops a walk under way, then starts this one at its first step. False (nothing called)
  // when the board has no channels of that kind or, for brightness, levels is empty.
  bool Start(WalkKind kind, std::vector<std::int32_t> levels = {});
  // One step on or back; at either end nothing happens and false is returned.
  bool Next();
  bool Previous();
  // Ends the walk and leaves its outputs off.
  void Stop();
  // Retries off calls that failed; returns true when nothing is left to retry.
  bool RetryOff();

  bool Running() const { return running_; }
  WalkKind Kind() const { return kind_; }
  std::size_t Step() const { return step_; }
  std::size_t StepCount(WalkKind kind) const;
  // "every LED on", "LED 12", "data line 3", "8. on every digit", "digit n shows n mod 10",
  // "digits blank", "brightness 7".
  std::string StepName(WalkKind kind, std::size_t step) const;
  // The step that lights every output of the range at once (the LEDs' first).
  bool AllOnStep(WalkKind kind, std::size_t step) const;

  // What the operator marks: each LED and data line, each digit step, each brightness level.
  // Every step but the all-on one shows one of them.
  std::size_t OutputCount(WalkKind kind) const;
  std::optional<std::size_t> OutputOfStep(WalkKind kind, std::size_t step) const;
  std::size_t StepOfOutput(WalkKind kind, std::size_t output) const;
  OutputMark MarkOfOutput(WalkKind kind, std::size_t output) const;

  // Marks the output of the present step of the running walk; false when none runs or the
  // step is the all-on one.
  bool Mark(OutputMark mark);
  OutputMark MarkOf(WalkKind kind, std::size_t step) const;
  // The channel a step of LEDs or data lines lights (the range's first for the all-on step);
  // the level of a brightness step.
  std::int32_t StepChannel(WalkKind kind, std::size_t step) const;
  const std::vector<std::int32_t>& Levels() const { return levels_; }
  // The last non-zero result of a device call of the walk, 0 when there was none.
  CorvalaResult LastFailure() const { return lastFailure_; }
  bool OffPending() const { return offPending_; }

 private:
  ChannelRange RangeOf(WalkKind kind) const;
  bool Call(CorvalaResult result);
  bool SetChannel(WalkKind kind, std::int32_t channel, bool on);
  bool Show(std::size_t step);
  bool Leave(std::size_t step);
  void Fail();
  bool TurnOff(WalkKind kind);
  bool SetRange(WalkKind kind, bool on);
  // Steps before the first output's: 1 for the LEDs' all-on step.
  std::size_t Lead(WalkKind kind) const;
  std::string DigitText(std::size_t step) const;

  const DeviceTable& table_;
  const CorvalaHandle handle_;
  ChannelRange leds_;
  ChannelRange digits_;
  ChannelRange datalines_;
  std::vector<std::int32_t> levels_;
  std::array<std::vector<OutputMark>, kWalkKinds> marks_;  // by output
  bool running_ = false;
  WalkKind kind_ = WalkKind::Leds;
  std::size_t step_ = 0;
  CorvalaResult lastFailure_ = 0;
  bool offPending_ = false;
  WalkKind pendingKind_ = WalkKind::Leds;
};
