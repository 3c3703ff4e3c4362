/*
 * Holds the press-and-release rules for a run of momentary switches as plain state: a count, the
 * held index with whether Space or the mouse holds it, and the keyboard focus. Input handlers
 * return a PanelSwitchSend only when a press or release should go out. Besides Reset, only the
 * private Press and the public Release change held_.
 */
#include "PanelSwitchRules.h"

#include <algorithm>

#include "CorvalaAPI.h"

void PanelSwitchRules::Reset(int count, int focus) {
  count_ = std::max(0, count);
  held_ = -1;
  byKey_ = false;
  // Focus is clamped into -1..count-1, and with no switches it is -1. For example, Reset(3, 9)
  // leaves focus at 2.
  focus_ = count_ > 0 ? std::clamp(focus, -1, count_ - 1) : -1;
}

std::optional<PanelSwitchSend> PanelSwitchRules::Press(int index, bool byKey) {
  held_ = index;
  byKey_ = byKey;
  return PanelSwitchSend{index, CORVALA_SWITCH_PRESSED, byKey};
}

std::optional<PanelSwitchSend> PanelSwitchRules::MouseDown(int index) {
  // A second button press while any switch is held is ignored, so at most one switch is held at a
  // time.
  if (index < 0 || index >= count_ || held_ >= 0) return std::nullopt;
  focus_ = index;
  return Press(index, false);
}

std::optional<PanelSwitchSend> PanelSwitchRules::MouseUp() {
  // A hold made with Space is not ended by the mouse button coming up.
  if (held_ < 0 || byKey_) return std::nullopt;
  return Release();
}

std::optional<PanelSwitchSend> PanelSwitchRules::SpaceDown(bool repeat) {
  if (repeat || held_ >= 0 || focus_ < 0) return std::nullopt;
  return Press(focus_, true);
}

std::optional<PanelSwitchSend> PanelSwitchRules::SpaceUp(bool repeat) {
  if (repeat || !HeldByKey()) return std::nullopt;
  return Release();
}

std::optional<PanelSwitchSend> PanelSwitchRules::FocusLost() {
  if (!HeldByKey()) return std::nullopt;
  return Release();
}

std::optional<PanelSwitchSend> PanelSwitchRules::Release() {
  if (held_ < 0) return std::nullopt;
  const PanelSwitchSend sent{held_, CORVALA_SWITCH_RELEASED, byKey_};
  held_ = -1;
  byKey_ = false;
  return sent;
}

bool PanelSwitchRules::MoveFocus(int step) {
  if (count_ == 0) return false;
  // From no focus, any step lands on 0; otherwise the result is clamped to the ends. Focus 1 with
  // step -4 gives 0, and a step that would leave the focus where it is returns false.
  const int next = focus_ < 0 ? 0 : std::clamp(focus_ + step, 0, count_ - 1);
  if (next == focus_) return false;
  focus_ = next;
  return true;
}

bool PanelSwitchRules::FocusOn(int index) {
  if (index < 0 || index >= count_ || index == focus_) return false;
  focus_ = index;
  return true;
}

int PanelSwitchRules::StepOf(PanelArrow arrow, int columns) {
  switch (arrow) {
    case PanelArrow::Left:
      return -1;
    case PanelArrow::Right:
      return 1;
    case PanelArrow::Up:
      return -columns;
    case PanelArrow::Down:
      return columns;
  }
  return 0;
}
