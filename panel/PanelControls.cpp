/*
 * Gives each control its texts, turns keys, wheel notches, clicks and the spin buttons into a
 * PanelControlAsk, and places a face's marks and hit-tests its points. Each ask is built in one of
 * two ways. TurnBy turns an encoder at the hand rate. MoveTo clamps a selector's or toggle's
 * target into its positions and gives nothing when that target is where it already stands. Angles
 * are degrees clockwise from straight up, turned into pixels by OnCircle. A selector's positions
 * spread evenly over ±kDialSweep, and PanelDialPositionAt maps a point back to the position of the
 * nearest angle.
 */
#include "PanelControls.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>

namespace {

// Both ends of a selector's arc, in degrees from straight up.
constexpr double kDialSweep = 135.0;
// Fifteen degrees a detent makes the 24 detents a revolution the pointer shows.
constexpr double kKnobDetentDegrees = 15.0;

std::optional<PanelControlAsk> TurnBy(std::int32_t detents) {
  if (detents == 0) return std::nullopt;
  return PanelControlAsk{true, detents, kPanelHandTurnRate, 0};
}

// A selector or toggle to position, kept inside its positions; nothing when it stays.
std::optional<PanelControlAsk> MoveTo(const PanelControlInfo& control, std::int32_t now,
                                      std::int64_t to) {
  // A control reporting no positions can never be moved.
  const std::int32_t positions = PanelControlPositions(control);
  if (positions <= 0) return std::nullopt;
  // The target is clamped in 64 bits, so position + 1 at the int32 limit cannot overflow. For
  // example, a target of -1 with 5 positions becomes 0, and that asks nothing when the control
  // already stands at 0.
  const auto kept = static_cast<std::int32_t>(std::clamp<std::int64_t>(to, 0, positions - 1));
  if (kept == now) return std::nullopt;
  return PanelControlAsk{false, 0, 0, kept};
}

PanelPoint Centre(const PanelRect& face) {
  return {face.left + face.width / 2, face.top + face.height / 2};
}

int Radius(const PanelRect& face) {
  return std::min(face.width, face.height) / 2;
}

// Screen y grows downward, so the cosine is subtracted: 0 degrees points up and 90 points right.
// For example, a 56x56 face at the origin at 90 degrees with fraction 0.8 gives r = 22.4 and the
// point (50, 28).
PanelPoint OnCircle(const PanelRect& face, double degrees, double fraction) {
  const double radians = degrees * std::numbers::pi / 180.0;
  const PanelPoint c = Centre(face);
  const double r = Radius(face) * fraction;
  return {c.x + static_cast<int>(std::lround(r * std::sin(radians))),
          c.y - static_cast<int>(std::lround(r * std::cos(radians)))};
}

// Position 0 lies at -135 degrees and the last at +135. For example, 5 positions lie at -135,
// -67.5, 0, 67.5 and 135, and a single position points straight up.
double DialAngle(std::int32_t position, std::int32_t positions) {
  if (positions <= 1) return 0.0;
  return -kDialSweep + 2.0 * kDialSweep * position / (positions - 1);
}

}  // namespace

const char* PanelControlKindName(std::int32_t kind) {
  switch (kind) {
    case CORVALA_SIM_CONTROL_ENCODER:
      return "encoder";
    case CORVALA_SIM_CONTROL_SELECTOR:
      return "selector";
    case CORVALA_SIM_CONTROL_TOGGLE:
      return "toggle";
    default:
      return "control";
  }
}

std::string PanelControlName(const PanelControlInfo& control) {
  std::string kind = PanelControlKindName(control.kind);
  // Every name PanelControlKindName returns starts with a lowercase letter, so this arithmetic
  // capitalises it.
  kind[0] = static_cast<char>(kind[0] - 'a' + 'A');
  return kind + " " + control.name;
}

std::string PanelControlDetails(const PanelControlInfo& control) {
  std::string text = "switches ";
  for (std::size_t i = 0; i < control.switches.size(); ++i) {
    if (i > 0) text += ", ";
    text += std::to_string(control.switches[i]);
  }
  if (control.kind == CORVALA_SIM_CONTROL_ENCODER) {
    text += "; " + std::to_string(control.transitionsPerDetent) + " transitions per detent";
  }
  return text;
}

std::string PanelPositionLabel(const PanelControlInfo& control, std::int32_t position) {
  switch (control.kind) {
    case CORVALA_SIM_CONTROL_SELECTOR:
      return std::to_string(position);
    case CORVALA_SIM_CONTROL_TOGGLE: {
      static const char* const kLabels[] = {"first", "middle", "second"};
      // Only positions 0 to 2 have a label; any other gives an empty text.
      return position >= 0 && position < 3 ? kLabels[position] : "";
    }
    default:
      return "";
  }
}

std::string PanelControlValue(const PanelControlInfo& control, std::int32_t position) {
  switch (control.kind) {
    case CORVALA_SIM_CONTROL_ENCODER:
      // The singular is used only for plus or minus one.
      return std::to_string(position) + (position == 1 || position == -1 ? " detent" : " detents");
    case CORVALA_SIM_CONTROL_SELECTOR: {
      std::string text = "position " + std::to_string(position);
      // The switch is named only when the position indexes the control's switches.
      if (position >= 0 && static_cast<std::size_t>(position) < control.switches.size()) {
        text += " (switch " + std::to_string(control.switches[position]) + ")";
      }
      return text;
    }
    case CORVALA_SIM_CONTROL_TOGGLE:
      return PanelPositionLabel(control, position);
    default:
      return "";
  }
}

std::optional<PanelControlAsk> PanelControlKeyAsk(const PanelControlInfo& control,
                                                  std::int32_t position, PanelControlKey key) {
  if (control.kind == CORVALA_SIM_CONTROL_ENCODER) {
    switch (key) {
      case PanelControlKey::Right:
      case PanelControlKey::Up:
        return TurnBy(1);
      case PanelControlKey::Left:
      case PanelControlKey::Down:
        return TurnBy(-1);
      case PanelControlKey::PageUp:
        return TurnBy(kPanelPageDetents);
      case PanelControlKey::PageDown:
        return TurnBy(-kPanelPageDetents);
      case PanelControlKey::Home:
      case PanelControlKey::End:
        return std::nullopt;  // an encoder has no ends
    }
    return std::nullopt;
  }
  // With no positions, last is -1, but MoveTo then asks nothing anyway.
  const std::int64_t last = PanelControlPositions(control) - 1;
  // A toggle's first position is drawn on top, so Up goes towards it; a dial counts clockwise.
  const int up = control.kind == CORVALA_SIM_CONTROL_TOGGLE ? -1 : 1;
  switch (key) {
    case PanelControlKey::Right:
      return MoveTo(control, position, std::int64_t{position} + 1);
    case PanelControlKey::Left:
      return MoveTo(control, position, std::int64_t{position} - 1);
    case PanelControlKey::Up:
      return MoveTo(control, position, std::int64_t{position} + up);
    case PanelControlKey::Down:
      return MoveTo(control, position, std::int64_t{position} - up);
    case PanelControlKey::Home:
    // The Page keys jump to the ends like Home and End, PageDown to position 0.
    case PanelControlKey::PageDown:
      return MoveTo(control, position, 0);
    case PanelControlKey::End:
    case PanelControlKey::PageUp:
      return MoveTo(control, position, last);
  }
  // Reached only by a key value outside the enumeration.
  return std::nullopt;
}

std::optional<PanelControlAsk> PanelControlWheelAsk(const PanelControlInfo& control,
                                                    std::int32_t position, int notches) {
  if (notches == 0) return std::nullopt;
  if (control.kind == CORVALA_SIM_CONTROL_ENCODER) {
    // A fast wheel's notches are clamped to the largest turn one ask may carry, in either
    // direction.
    return TurnBy(std::clamp(notches, -CORVALA_SIM_MAX_TURN_DETENTS, CORVALA_SIM_MAX_TURN_DETENTS));
  }
  // The wheel is reversed for a toggle as Up is, so a notch away from the user moves a toggle
  // towards its first position.
  const int step = control.kind == CORVALA_SIM_CONTROL_TOGGLE ? -notches : notches;
  return MoveTo(control, position, std::int64_t{position} + step);
}

std::optional<PanelControlAsk> PanelControlClickAsk(const PanelControlInfo& control,
                                                    std::int32_t position, std::int32_t clicked) {
  // An out-of-range position, including the -1 the hit tests give, asks nothing.
  if (clicked < 0 || clicked >= PanelControlPositions(control)) return std::nullopt;
  return MoveTo(control, position, clicked);
}

std::uint32_t PanelSpinRateOf(const std::string& text) {
  std::int64_t rate = 0;
  const char* end = text.data() + text.size();
  // The whole text must be one decimal number. " 30", "abc" and a number too large for 64 bits all
  // give the default, "0" becomes the minimum, and a huge value becomes the maximum.
  const auto [ptr, ec] = std::from_chars(text.data(), end, rate);
  if (text.empty() || ec != std::errc() || ptr != end) return kPanelSpinDefaultRate;
  return static_cast<std::uint32_t>(
      std::clamp<std::int64_t>(rate, kPanelSpinMinRate, kPanelSpinMaxRate));
}

PanelControlAsk PanelSpinAsk(std::uint32_t rate, bool clockwise) {
  const auto kept = std::clamp(rate, kPanelSpinMinRate, kPanelSpinMaxRate);
  // A second's turn has as many detents as the rate: at rate 20 counter-clockwise it is -20
  // detents at 20 per second.
  const auto detents = static_cast<std::int32_t>(kept);
  return PanelControlAsk{true, clockwise ? detents : -detents, kept, 0};
}

int PanelWheelNotches::Add(int delta) {
  constexpr int kNotch = 120;
  rest_ += delta;
  // For example, adding 300 gives 2 notches and keeps 60. Adding -100 then gives 0 notches and
  // keeps -40, and a further -100 gives -1 notch and keeps -20.
  const int notches = rest_ / kNotch;  // towards zero: the rest keeps its sign
  rest_ -= notches * kNotch;
  return notches;
}

PanelCellSize PanelControlFaceSize(std::int32_t kind, PanelScale scale) {
  switch (kind) {
    case CORVALA_SIM_CONTROL_ENCODER:
      // An unknown kind gets an empty face.
      return {scale(56), scale(56)};
    case CORVALA_SIM_CONTROL_SELECTOR:
      return {scale(84), scale(84)};
    case CORVALA_SIM_CONTROL_TOGGLE:
      return {scale(30), scale(72)};
    default:
      return {};
  }
}

PanelPoint PanelKnobPointer(const PanelRect& face, std::int32_t position) {
  // fmod keeps the sign, so a negative position gives negative degrees, which sin and cos take as
  // they are. For example, position 30 gives 450, which wraps to 90.
  const double degrees = std::fmod(position * kKnobDetentDegrees, 360.0);
  return OnCircle(face, degrees, 0.8);
}

PanelPoint PanelDialPoint(const PanelRect& face, std::int32_t position, std::int32_t positions) {
  // Dots sit at two thirds of the radius; the labels beyond them at 0.9.
  return OnCircle(face, DialAngle(position, positions), 0.66);
}

PanelPoint PanelDialLabelPoint(const PanelRect& face, std::int32_t position,
                               std::int32_t positions) {
  return OnCircle(face, DialAngle(position, positions), 0.9);
}

PanelControlColors PanelControlColor() {
  // The order follows PanelControlColors: body, edge, mark, lit, slot, label.
  return {{70, 72, 78}, {40, 40, 44}, {235, 235, 230}, {230, 160, 30}, {28, 28, 30}, {60, 60, 60}};
}

std::int32_t PanelDialPositionAt(const PanelRect& face, std::int32_t positions, int x, int y) {
  if (positions <= 0 || !face.Contains(x, y)) return -1;
  const PanelPoint c = Centre(face);
  const double dx = x - c.x;
  // Flipping dy makes up positive, so atan2(dx, dy) measures clockwise from straight up, as
  // OnCircle does. A point straight below measures 180 degrees and goes to the last position.
  const double dy = c.y - y;
  // The innermost fifth of the radius belongs to no position.
  if (std::hypot(dx, dy) < Radius(face) / 5.0) return -1;
  const double degrees = std::atan2(dx, dy) * 180.0 / std::numbers::pi;
  std::int32_t nearest = 0;
  for (std::int32_t p = 1; p < positions; ++p) {
    // Only a strictly nearer angle replaces the current one, so a tie keeps the lower position.
    if (std::abs(DialAngle(p, positions) - degrees) <
        std::abs(DialAngle(nearest, positions) - degrees)) {
      nearest = p;
    }
  }
  return nearest;
}

PanelRect PanelToggleKnob(const PanelRect& face, std::int32_t position) {
  // The slot is cut into three bands, and the square knob fits its band and the width, less 4
  // pixels. For example, a 30x72 face gives thirds of 24, a knob of 20 and, at position 1, a top
  // 26 pixels down.
  const int third = face.height / 3;
  const int size = std::min(face.width, third) - 4;
  const int top = face.top + std::clamp(position, 0, 2) * third + (third - size) / 2;
  return {face.left + (face.width - size) / 2, top, size, size};
}

std::int32_t PanelTogglePositionAt(const PanelRect& face, int x, int y) {
  if (!face.Contains(x, y)) return -1;
  // max keeps a face shorter than three pixels from dividing by zero, and min gives the pixels
  // left over below the last full third to position 2.
  const int third = std::max(1, face.height / 3);
  return std::min((y - face.top) / third, 2);
}
