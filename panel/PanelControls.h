// A board's controls (encoders, selectors, three-position toggles) as the panel shows and works
// them, without a window: their titles, accessible names and value texts, the faces' geometry
// (a knob's pointer, a rotary switch's positions round its dial, a toggle's three places), and
// what a key, the wheel, a click or the spin control asks of the console. Both panels' windows
// draw and route their controls through these.
//
// A control's switches keep their loose buttons on the card too: pressing one contact alone is
// how an operator fakes a bouncing or stuck contact, which the console must also cope with.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "PanelGeometry.h"
#include "PanelProtocol.h"

// "encoder", "selector", "toggle".
const char* PanelControlKindName(std::int32_t kind);
// The name a screen reader reads and the card's label: "Encoder HDG".
std::string PanelControlName(const PanelControlInfo& control);
// The label under it: "switches 3, 4" (an encoder adds "4 transitions per detent").
std::string PanelControlDetails(const PanelControlInfo& control);
// Where it stands: "12 detents", "position 2 (switch 7)", "middle".
std::string PanelControlValue(const PanelControlInfo& control, std::int32_t position);
// A position's label on a selector's dial (its number) or beside a toggle ("first", "middle",
// "second"); empty for an encoder.
std::string PanelPositionLabel(const PanelControlInfo& control, std::int32_t position);

// What an input asks of the console for a control: a turn of an encoder by detents at a rate,
// or a selector or toggle moved to a position.
struct PanelControlAsk {
  bool turn = false;
  std::int32_t detents = 0;
  std::uint32_t detentsPerSecond = 0;
  std::int32_t position = 0;
  friend bool operator==(const PanelControlAsk&, const PanelControlAsk&) = default;
};

// The keys a control takes while it has the focus.
enum class PanelControlKey { Left, Right, Up, Down, PageUp, PageDown, Home, End };

// How fast a hand turns a knob: each wheel notch or arrow key is one detent at this rate.
inline constexpr std::uint32_t kPanelHandTurnRate = 50;
// Detents a Page key turns an encoder by.
inline constexpr std::int32_t kPanelPageDetents = 10;
// The spin control's rate: its default and its bounds, in detents per second.
inline constexpr std::uint32_t kPanelSpinDefaultRate = 20;
inline constexpr std::uint32_t kPanelSpinMinRate = 1;
inline constexpr std::uint32_t kPanelSpinMaxRate = kMaxDetentsPerSecond;
// The spin control's buttons and rate box, as shown and read.
inline constexpr const char* kPanelSpinLeft = "Spin left";
inline constexpr const char* kPanelSpinRight = "Spin right";
inline constexpr const char* kPanelSpinRateName = "Spin rate, detents per second";
inline constexpr const char* kPanelSpinRateSuffix = " /s";

// The keys: an encoder turns (Right and Up clockwise, Page keys by kPanelPageDetents); a
// selector or toggle steps to the next position or to its ends (Home, End), kept inside its
// positions. Up moves a toggle to its first position, as its lever is drawn. Nothing where it
// would not move.
std::optional<PanelControlAsk> PanelControlKeyAsk(const PanelControlInfo& control,
                                                  std::int32_t position, PanelControlKey key);
// The wheel by notches (positive away from the user: clockwise, or the next position).
std::optional<PanelControlAsk> PanelControlWheelAsk(const PanelControlInfo& control,
                                                    std::int32_t position, int notches);
// A click on a position of a selector or toggle (PanelDialPositionAt, PanelTogglePositionAt).
std::optional<PanelControlAsk> PanelControlClickAsk(const PanelControlInfo& control,
                                                    std::int32_t position, std::int32_t clicked);
// The spin rate a rate box's text gives: its number kept inside the spin's bounds, the default
// for a text that is no number.
std::uint32_t PanelSpinRateOf(const std::string& text);
// A spin button: a second's turn at rate (clamped to the spin's bounds), either way.
PanelControlAsk PanelSpinAsk(std::uint32_t rate, bool clockwise);

// Wheel deltas (120 a notch on both toolkits; fine-grained wheels send less) to whole notches,
// keeping the rest for the next.
class PanelWheelNotches {
 public:
  int Add(int delta);
  void Reset() { rest_ = 0; }

 private:
  int rest_ = 0;
};

// --- the faces ---------------------------------------------------------------------------

struct PanelPoint {
  int x = 0, y = 0;
  friend bool operator==(const PanelPoint&, const PanelPoint&) = default;
};

// A control's face: a square for a knob or dial, a narrow upright slot for a toggle.
PanelCellSize PanelControlFaceSize(std::int32_t kind, PanelScale scale = {});
// A selector's position number, outside its dot.
PanelPoint PanelDialLabelPoint(const PanelRect& face, std::int32_t position,
                               std::int32_t positions);
// The faces' colours: a knob's or dial's body, its edge, its pointer or lever, a lit position
// dot or toggle knob, a toggle's slot, a position's number.
struct PanelControlColors {
  PanelColor body, edge, mark, lit, slot, label;
};
PanelControlColors PanelControlColor();
// The card's title over its controls.
inline constexpr const char* kPanelControlsTitle = "Controls";

// A knob's pointer at a position: where it ends on the knob's rim (24 detents a revolution,
// 0 pointing up, clockwise positive).
PanelPoint PanelKnobPointer(const PanelRect& face, std::int32_t position);
// A selector's positions lie on an arc from lower left over the top to lower right: the dot of
// position p of n, and the position nearest a point (-1 at the centre).
PanelPoint PanelDialPoint(const PanelRect& face, std::int32_t position, std::int32_t positions);
std::int32_t PanelDialPositionAt(const PanelRect& face, std::int32_t positions, int x, int y);
// A toggle's lever: its knob's place at a position (0 top, 1 middle, 2 bottom) and the
// position of the third a point is in (-1 outside).
PanelRect PanelToggleKnob(const PanelRect& face, std::int32_t position);
std::int32_t PanelTogglePositionAt(const PanelRect& face, int x, int y);
