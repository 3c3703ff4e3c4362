#include "PanelCard.h"

#include "UnitBoardcaps.h"

namespace {

std::string Range(std::int32_t first, std::int32_t last) {
  return std::to_string(first) + ".." + std::to_string(last);
}

}  // namespace

PanelCardLayout LayOutPanelCard(const PanelBoardInfo& info) {
  const BOARDCAPS& caps = info.caps;
  PanelCardLayout layout;
  layout.identifier = info.identifier;
  layout.type = FixedFieldText(caps.szBoardType);
  layout.date = FixedFieldText(caps.szManufactureDate);
  layout.handle = info.handle;
  // The channels a board really has are those its blank state holds (a range with a count of
  // 0 is none).
  const PanelBoardState blank = PanelBlankState(caps);
  auto add = [&](PanelCardKind kind, const std::string& title, std::int32_t first,
                 std::int32_t last, std::size_t count, const char* note) {
    if (count == 0) return;
    layout.sections.push_back({kind, title + " " + Range(first, last) + note, first, count});
  };
  add(PanelCardKind::Leds, "LEDs", caps.nLEDFirst, caps.nLEDLast, blank.leds.size(), "");
  add(PanelCardKind::Digits, "Digits", caps.n7SegmentFirst, caps.n7SegmentLast, blank.digits.size(),
      "");
  add(PanelCardKind::Datalines, "Data lines", caps.nDatalineFirst, caps.nDatalineLast,
      blank.datalines.size(), "");
  add(PanelCardKind::Switches, "Switches", caps.nSwitchFirst, caps.nSwitchLast,
      blank.switches.size(), " (held down = pressed)");
  layout.analog = (caps.dwFeatures & CORVALA_FEATURE_ANALOG) != 0;
  return layout;
}

PanelBoardCondition ConditionOf(const PanelBoardState& state) {
  if (state.unplugged) return PanelBoardCondition::Unplugged;
  return state.bound ? PanelBoardCondition::Bound : PanelBoardCondition::NotBound;
}

std::string ConditionText(PanelBoardCondition condition) {
  switch (condition) {
    case PanelBoardCondition::Unplugged:
      return "cable pulled";
    case PanelBoardCondition::Bound:
      return "bound";
    case PanelBoardCondition::NotBound:
      return "not bound";
  }
  return {};
}
