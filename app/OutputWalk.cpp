/*
 * Runs one output walk at a time on a board through the DeviceTable's calls, and keeps a seen /
 * not-seen mark per output of each kind across walks. Start shows step 0, while Next and Previous
 * undo the present step with Leave before Show lights the new one. Any refused call goes to Fail,
 * which stops the walk and leaves an off pending for its kind. RetryOff repeats that kind's
 * TurnOff until it succeeds, and Call keeps the last refusal. Steps map to outputs through Lead,
 * which puts the LEDs' all-on step before their outputs.
 */
#include "OutputWalk.h"

#include <algorithm>

#include "DeviceLibrary.h"

namespace {

// The enumerator's value indexes marks_, so the four values must stay 0 to 3 in order.
std::size_t Index(WalkKind kind) {
  return static_cast<std::size_t>(kind);
}

}  // namespace

const char* WalkTitle(WalkKind kind) {
  switch (kind) {
    case WalkKind::Leds:
      return "LEDs";
    case WalkKind::Digits:
      return "Digits";
    case WalkKind::Datalines:
      return "Data lines";
    case WalkKind::Brightness:
      return "Brightness";
  }
  return "";
}

OutputWalk::OutputWalk(const DeviceTable& table, CorvalaHandle handle, const BOARDCAPS& caps)
    : table_(table),
      handle_(handle),
      leds_(WithinKindLimit(Channels(caps, ChannelKind::Led))),
      digits_(WithinKindLimit(Channels(caps, ChannelKind::SevenSegment))),
      datalines_(WithinKindLimit(Channels(caps, ChannelKind::Dataline))) {
  // Brightness marks are sized in Start, once its levels are known.
  for (WalkKind kind : {WalkKind::Leds, WalkKind::Digits, WalkKind::Datalines}) {
    marks_[Index(kind)].assign(OutputCount(kind), OutputMark::NotChecked);
  }
}

ChannelRange OutputWalk::RangeOf(WalkKind kind) const {
  switch (kind) {
    case WalkKind::Leds:
      return leds_;
    case WalkKind::Digits:
      return digits_;
    case WalkKind::Datalines:
      return datalines_;
    case WalkKind::Brightness:
      return {};
  }
  return {};
}

std::size_t OutputWalk::OutputCount(WalkKind kind) const {
  switch (kind) {
    case WalkKind::Leds:
    case WalkKind::Datalines:
      return static_cast<std::size_t>(RangeOf(kind).Size());
    case WalkKind::Digits:
      // One mark per digit step, however many digits the range has: all 8., n mod 10, blank.
      return digits_.Empty() ? 0 : 3;
    case WalkKind::Brightness:
      return levels_.size();
  }
  return 0;
}

std::size_t OutputWalk::Lead(WalkKind kind) const {
  // With 16 LEDs there are 17 steps: step 0 lights them all, and step 5 shows output 4.
  return kind == WalkKind::Leds && !leds_.Empty() ? 1 : 0;
}

std::size_t OutputWalk::StepCount(WalkKind kind) const {
  return OutputCount(kind) + Lead(kind);
}

bool OutputWalk::AllOnStep(WalkKind kind, std::size_t step) const {
  return Lead(kind) != 0 && step == 0;
}

std::optional<std::size_t> OutputWalk::OutputOfStep(WalkKind kind, std::size_t step) const {
  if (step < Lead(kind) || step >= StepCount(kind)) return std::nullopt;
  return step - Lead(kind);
}

std::size_t OutputWalk::StepOfOutput(WalkKind kind, std::size_t output) const {
  return output + Lead(kind);
}

std::int32_t OutputWalk::StepChannel(WalkKind kind, std::size_t step) const {
  // The all-on step has no output and falls back to 0, the range's first channel.
  const std::size_t output = OutputOfStep(kind, step).value_or(0);
  if (kind == WalkKind::Brightness) return output < levels_.size() ? levels_[output] : 0;
  return RangeOf(kind).first + static_cast<std::int32_t>(output);
}

std::string OutputWalk::StepName(WalkKind kind, std::size_t step) const {
  switch (kind) {
    case WalkKind::Leds:
      if (AllOnStep(kind, step)) return "every LED on";
      return "LED " + std::to_string(StepChannel(kind, step));
    case WalkKind::Datalines:
      return "data line " + std::to_string(StepChannel(kind, step));
    case WalkKind::Digits:
      return step == 0 ? "8. on every digit"
                       : (step == 1 ? "digit n shows n mod 10" : "digits blank");
    case WalkKind::Brightness:
      return "brightness " + std::to_string(StepChannel(kind, step));
  }
  return {};
}

bool OutputWalk::Call(CorvalaResult result) {
  if (result == API_RESULT_OK) return true;
  // Only refusals are stored; a later success leaves the last refusal in place.
  lastFailure_ = result;
  return false;
}

bool OutputWalk::SetChannel(WalkKind kind, std::int32_t channel, bool on) {
  if (kind == WalkKind::Leds) return Call(table_.LED_Set(handle_, channel, on));
  // Every kind but LEDs goes to the data lines; only LEDs and data lines come here.
  return Call(table_.Dataline_Set(handle_, channel, on));
}

std::string OutputWalk::DigitText(std::size_t step) const {
  const auto count = static_cast<std::size_t>(digits_.Size());
  std::string text;
  if (step == 0) {
    // Step 0 gives "8." per digit; step 1 with 12 digits gives "123456789012"; any other step
    // gives one space per digit.
    for (std::size_t n = 0; n < count; ++n) text += "8.";
  } else if (step == 1) {
    for (std::size_t n = 1; n <= count; ++n) text.push_back(static_cast<char>('0' + n % 10));
  } else {
    text.assign(count, ' ');
  }
  return text;
}

bool OutputWalk::Show(std::size_t step) {
  switch (kind_) {
    case WalkKind::Leds:
    case WalkKind::Datalines:
      if (AllOnStep(kind_, step)) return SetRange(kind_, true);
      return SetChannel(kind_, StepChannel(kind_, step), true);
    case WalkKind::Digits:
      return Call(table_.SevenSegment_Display(handle_, DigitText(step).c_str(), digits_.first));
    case WalkKind::Brightness:
      // Next keeps step below StepCount, which here is the number of levels.
      return Call(table_.Brightness_Set(handle_, levels_[step]));
  }
  return false;
}

bool OutputWalk::SetRange(WalkKind kind, bool on) {
  const ChannelRange range = RangeOf(kind);
  // At the first refusal the rest would be refused too (an unplugged board): try later.
  for (std::int64_t c = range.first; c <= range.last; ++c) {
    // c is 64-bit, so c <= last ends even when last is the largest 32-bit value.
    if (!SetChannel(kind, static_cast<std::int32_t>(c), on)) return false;
  }
  return true;
}

bool OutputWalk::Leave(std::size_t step) {
  // Digits and brightness: the next step's one call replaces what this one showed.
  if (kind_ == WalkKind::Leds || kind_ == WalkKind::Datalines) {
    if (AllOnStep(kind_, step)) return SetRange(kind_, false);
    return SetChannel(kind_, StepChannel(kind_, step), false);
  }
  return true;
}

bool OutputWalk::TurnOff(WalkKind kind) {
  switch (kind) {
    case WalkKind::Leds:
    case WalkKind::Datalines:
      return SetRange(kind, false);
    case WalkKind::Digits:
      return Call(table_.SevenSegment_Display(handle_, DigitText(2).c_str(), digits_.first));
    case WalkKind::Brightness:
      // levels_ is never empty here: a brightness walk starts only with levels, and an empty list
      // never replaces them.
      return Call(
          table_.Brightness_Set(handle_, *std::max_element(levels_.begin(), levels_.end())));
  }
  return false;
}

bool OutputWalk::Start(WalkKind kind, std::vector<std::int32_t> levels) {
  // Leaves the previous walk's outputs off first; an off still pending from it keeps its kind
  // unless this walk stops or fails too.
  Stop();
  if (kind == WalkKind::Brightness) {
    if (levels.empty()) return false;
    // Marks are kept when the same levels are swept again.
    if (levels != levels_) marks_[Index(kind)].assign(levels.size(), OutputMark::NotChecked);
    levels_ = std::move(levels);
  }
  if (StepCount(kind) == 0) return false;
  kind_ = kind;
  step_ = 0;
  running_ = true;
  // The all-on step lights the whole range itself.
  const bool clear = (kind == WalkKind::Leds || kind == WalkKind::Datalines) && !AllOnStep(kind, 0);
  // A refused call still returns true: the walk started, then failed and stopped.
  if ((clear && !TurnOff(kind)) || !Show(0)) Fail();
  return true;
}

bool OutputWalk::Next() {
  if (!running_ || step_ + 1 >= StepCount(kind_)) return false;
  // When Leave is refused, Show is skipped and step_ stays where it was.
  if (!Leave(step_) || !Show(++step_)) Fail();
  return true;
}

bool OutputWalk::Previous() {
  if (!running_ || step_ == 0) return false;
  if (!Leave(step_) || !Show(--step_)) Fail();
  return true;
}

void OutputWalk::Fail() {
  running_ = false;
  offPending_ = true;
  pendingKind_ = kind_;
  // The off call is tried at once; if it is refused too, RetryOff takes it up later.
  RetryOff();
}

void OutputWalk::Stop() {
  if (!running_) return;
  running_ = false;
  offPending_ = true;
  pendingKind_ = kind_;
  RetryOff();
}

bool OutputWalk::RetryOff() {
  if (offPending_ && TurnOff(pendingKind_)) offPending_ = false;
  return !offPending_;
}

bool OutputWalk::Mark(OutputMark mark) {
  if (!running_) return false;
  const std::optional<std::size_t> output = OutputOfStep(kind_, step_);
  // The all-on step has no output, so it takes no mark.
  if (!output) return false;
  marks_[Index(kind_)][*output] = mark;
  return true;
}

OutputMark OutputWalk::MarkOfOutput(WalkKind kind, std::size_t output) const {
  const std::vector<OutputMark>& marks = marks_[Index(kind)];
  // An output past the marks, as before brightness marks are sized, reads as not checked.
  return output < marks.size() ? marks[output] : OutputMark::NotChecked;
}

OutputMark OutputWalk::MarkOf(WalkKind kind, std::size_t step) const {
  const std::optional<std::size_t> output = OutputOfStep(kind, step);
  return output ? MarkOfOutput(kind, *output) : OutputMark::NotChecked;
}
