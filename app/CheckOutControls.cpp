/*
 * Describes the check-out window's buttons and fields in two fixed tables, turns a pressed button
 * or an edited field into calls on a CheckOutCore, and builds the window's texts.
 * RunCheckOutCommand and ApplyCheckOutField are the paths from the window into the core; they
 * return a status text or false instead of acting when the input or the walk's state does not
 * allow it. The text builders only read the coverage, the walk, the analog figures and the core's
 * settings. OutputMapOf and SwitchGrid give the geometry of the two maps, and the look functions
 * give the colours shared by those maps and the report.
 */
#include "CheckOutControls.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>

#include "CheckOutCore.h"
#include "CheckOutReport.h"
#include "LibraryText.h"

namespace {

using C = CheckOutCommand;

// The order of this table is the order CheckOutButtons hands out, which the header calls the
// window's tab order; a null key means the button has no key of its own.
constexpr std::array kButtons = {
    CheckOutButtonDesign{C::ResetSwitches, "&Reset switches", "reset switches", nullptr},
    CheckOutButtonDesign{C::WalkLeds, "Walk &LEDs", "walk LEDs", "L"},
    CheckOutButtonDesign{C::WalkDigits, "Walk &digits", "walk digits", "D"},
    CheckOutButtonDesign{C::WalkDatalines, "Walk data l&ines", "walk data lines", "I"},
    CheckOutButtonDesign{C::WalkBrightness, "Sweep &brightness", "sweep brightness", "B"},
    CheckOutButtonDesign{C::Previous, "&Previous", "previous step", "P"},
    CheckOutButtonDesign{C::Next, "&Next", "next step", "N"},
    CheckOutButtonDesign{C::Auto, "&Auto", "step automatically", "A"},
    CheckOutButtonDesign{C::Stop, "S&top", "stop the walk", "T"},
    CheckOutButtonDesign{C::Seen, "&Seen", "mark seen", "S"},
    CheckOutButtonDesign{C::NotSeen, "N&ot seen", "mark not seen", "O"},
    CheckOutButtonDesign{C::ResetAnalog, "R&eset analog", "reset analog figures", nullptr},
    CheckOutButtonDesign{C::SaveReport, "Sa&ve report\xE2\x80\xA6", "save report", nullptr},
    CheckOutButtonDesign{C::CopyReport, "Cop&y report", "copy report", nullptr},
};

constexpr std::array kFields = {
    CheckOutFieldDesign{CheckOutField::ChatterWindowMs,
                        "C&hatter window (ms):", "chatter window in milliseconds"},
    CheckOutFieldDesign{CheckOutField::AutoIntervalMs,
                        "A&uto interval (ms):", "auto step interval in milliseconds"},
    CheckOutFieldDesign{CheckOutField::BrightnessLevels,
                        "Bri&ghtness levels:", "brightness levels"},
    CheckOutFieldDesign{CheckOutField::AnalogReadsPerSecond,
                        "Analog reads per se&cond:", "analog reads per second"},
};

// The whole text must be one number from low to high inclusive: "12ms" fails because parsing stops
// before the end, and a leading space or '+' fails too. Empty text is rejected as well.
std::optional<int> NumberIn(const std::string& text, int low, int high) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [at, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || at != end || text.empty() || value < low || value > high)
    return std::nullopt;
  return value;
}

std::string Started(CheckOutCore& core, WalkKind kind, std::vector<std::int32_t> levels,
                    const char* none) {
  // The empty text means the walk started; otherwise the caller shows none.
  return core.StartWalk(kind, std::move(levels)) ? std::string() : std::string(none);
}

}  // namespace

std::span<const CheckOutButtonDesign> CheckOutButtons() {
  return kButtons;
}

const CheckOutButtonDesign* FindCheckOutButton(CheckOutCommand command) {
  // A linear search over the table; null when the command has no button.
  for (const CheckOutButtonDesign& b : kButtons)
    if (b.command == command) return &b;
  return nullptr;
}

// Brightness sweeps need seven-segment outputs, the same as the digit walk.
std::optional<ChannelKind> OutputsWalked(CheckOutCommand command) {
  switch (command) {
    case C::WalkLeds:
      return ChannelKind::Led;
    case C::WalkDigits:
    case C::WalkBrightness:
      return ChannelKind::SevenSegment;
    case C::WalkDatalines:
      return ChannelKind::Dataline;
    case C::ResetSwitches:
    case C::Previous:
    case C::Next:
    case C::Auto:
    case C::Stop:
    case C::Seen:
    case C::NotSeen:
    case C::ResetAnalog:
    case C::SaveReport:
    case C::CopyReport:
      return std::nullopt;
  }
  return std::nullopt;
}

std::span<const CheckOutFieldDesign> CheckOutFields() {
  return kFields;
}

const CheckOutFieldDesign* FindCheckOutField(CheckOutField field) {
  for (const CheckOutFieldDesign& f : kFields)
    if (f.field == field) return &f;
  return nullptr;
}

// Spaces, commas and tabs all separate numbers, and runs of them count as one, so "0, 5,,10" gives
// 0 5 10. Text that is empty or holds only separators gives no levels, just as a bad number does.
std::vector<std::int32_t> ParseLevels(const std::string& text) {
  std::vector<std::int32_t> levels;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ' || text[i] == ',' || text[i] == '\t') {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < text.size() && text[j] != ' ' && text[j] != ',' && text[j] != '\t') ++j;
    std::int32_t value = 0;
    const auto [at, error] = std::from_chars(text.data() + i, text.data() + j, value);
    // A token that is not wholly a number, or that does not fit in 32 bits, makes the whole text
    // invalid rather than being skipped.
    if (error != std::errc() || at != text.data() + j) return {};
    levels.push_back(value);
    i = j;
  }
  return levels;
}

std::string RunCheckOutCommand(CheckOutCore& core, CheckOutCommand command,
                               const CheckOutInputs& inputs) {
  switch (command) {
    case C::ResetSwitches:
      core.ResetSwitches();
      return {};
    case C::WalkLeds:
      return Started(core, WalkKind::Leds, {}, "This board has no LEDs.");
    case C::WalkDigits:
      return Started(core, WalkKind::Digits, {}, "This board has no digits.");
    case C::WalkDatalines:
      return Started(core, WalkKind::Datalines, {}, "This board has no data lines.");
    case C::WalkBrightness: {
      std::vector<std::int32_t> levels = ParseLevels(inputs.brightnessLevels);
      // The levels come from what the operator typed, passed in through inputs, not from the core.
      if (levels.empty())
        return std::string("Type the brightness levels to sweep, such as ") +
               kDefaultBrightnessLevels + ".";
      return Started(core, WalkKind::Brightness, std::move(levels), "This board has no digits.");
    }
    case C::Previous:
      core.PreviousStep();
      return {};
    case C::Next:
      core.NextStep();
      return {};
    case C::Auto:
      // Auto flips its state on each press, but only while a walk runs.
      if (!core.Walk().Running()) return "Start a walk first.";
      core.SetAuto(!core.Auto());
      return {};
    case C::Stop:
      core.StopWalk();
      return {};
    // Seen and Not seen need a running walk; Previous and Next go to the core unchecked, and the
    // core decides what they do without one.
    case C::Seen:
      if (!core.Walk().Running()) return "Start a walk first.";
      core.MarkSeen();
      return {};
    case C::NotSeen:
      if (!core.Walk().Running()) return "Start a walk first.";
      core.MarkNotSeen();
      return {};
    case C::ResetAnalog:
      core.ResetAnalog();
      return {};
    case C::SaveReport:
      // The window asks for the file and calls the core itself.
      return {};
    case C::CopyReport:
      core.CopyReport();
      return {};
  }
  return {};
}

bool ApplyCheckOutField(CheckOutCore& core, CheckOutField field, const std::string& text) {
  switch (field) {
    case CheckOutField::ChatterWindowMs:
      // The ranges are inclusive: the chatter window takes 0 to 10000 ms, the auto interval 1 to
      // 600000 ms, and reads per second 0 to 1000, where 0 stops the analog timer.
      if (const auto ms = NumberIn(text, 0, 10'000)) {
        core.SetChatterWindowMs(*ms);
        return true;
      }
      return false;
    case CheckOutField::AutoIntervalMs:
      if (const auto ms = NumberIn(text, 1, 600'000)) {
        core.SetAutoInterval(*ms);
        return true;
      }
      return false;
    case CheckOutField::BrightnessLevels:
      // The levels are only checked here; they reach the core when a sweep starts, through
      // CheckOutInputs.
      return !ParseLevels(text).empty();
    case CheckOutField::AnalogReadsPerSecond:
      if (const auto perSecond = NumberIn(text, 0, 1000)) {
        core.SetAnalogReadsPerSecond(*perSecond);
        return true;
      }
      return false;
  }
  return false;
}

std::string CheckOutFieldText(const CheckOutCore& core, CheckOutField field) {
  switch (field) {
    case CheckOutField::ChatterWindowMs:
      return std::to_string(core.ChatterWindowMs());
    case CheckOutField::AutoIntervalMs:
      return std::to_string(core.WalkTimerSettings().interval);
    case CheckOutField::BrightnessLevels:
      // The core does not hold the levels, so this is always the default text.
      return kDefaultBrightnessLevels;
    case CheckOutField::AnalogReadsPerSecond: {
      // The rate is derived back from the timer interval: 3 reads per second gives 333 ms, which
      // reads back as 1000 / 333 = 3. A stopped timer shows 0.
      const int interval = core.AnalogTimerSettings().interval;
      return std::to_string(core.AnalogTimerSettings().enabled && interval > 0 ? 1000 / interval
                                                                               : 0);
    }
  }
  return {};
}

std::string CheckOutTitle(const std::string& identifier) {
  return "Check-out: " + LibraryTextUtf8(identifier);
}

std::string SummaryLine(const SwitchCoverage& coverage) {
  const ChannelRange switches = coverage.Switches();
  if (switches.Empty()) return "This board has no switches.";
  std::vector<std::pair<std::int32_t, std::uint32_t>> chatter;
  for (std::int32_t n : coverage.ChatteringSwitches()) {
    // At most kWindowListCap + 1 switches are collected, which is enough to fill the capped list
    // and show that more exist.
    if (chatter.size() > kWindowListCap) break;  // the rest is cut anyway
    chatter.emplace_back(n, coverage.Cell(n).chatter);
  }
  constexpr std::size_t cap = kWindowListCap;
  return "Switches " + std::to_string(switches.first) + "-" + std::to_string(switches.last) + ": " +
         CoverageCounts(coverage.Summary()) +
         "\nUntouched: " + FormatRanges(coverage.SwitchesSeen(SwitchSeen::Untouched), cap) +
         "; one direction only: " +
         FormatRanges(coverage.SwitchesSeen(SwitchSeen::OneDirection), cap) +
         "; chattering (count): " + ChatterCounts(chatter, cap) +
         "\nOutside the range: " + StrayRanges(coverage.OutsideRange(), false, cap) +
         "; other handles: " + StrayRanges(coverage.OtherHandles(), true, cap);
}

std::string LegendLine(const std::vector<std::int32_t>& directions) {
  std::string line = "Direction values seen: ";
  if (directions.empty()) return line + "none yet";
  for (std::size_t i = 0; i < directions.size(); ++i) {
    if (i != 0) line += ", ";
    line += std::to_string(directions[i]);
  }
  return line;
}

std::string CellLine(std::int32_t number, const SwitchCell& cell, bool last) {
  std::string line = "Switch " + std::to_string(number) + ": " + SeenName(cell.seen);
  if (cell.seen != SwitchSeen::Untouched) {
    // The position and the change count appear only for a touched switch; one change is written in
    // the singular.
    line += ", now " + std::to_string(cell.position) + ", " + std::to_string(cell.changes) +
            (cell.changes == 1 ? " change" : " changes");
  }
  if (cell.chatter != 0) line += ", " + std::to_string(cell.chatter) + " chattering";
  if (last) line += ", changed last";
  return line;
}

std::string WalkLine(const CheckOutCore& core) {
  const OutputWalk& walk = core.Walk();
  const WalkKind kind = walk.Kind();
  const CheckOutReport::Walk found = core.WalkFound(kind);
  if (!walk.Running()) {
    // Once stopped, the line adds what the last walk found only when at least one of its outputs
    // was marked.
    std::string line =
        walk.OffPending() ? "No walk running; turning the walked outputs off." : "No walk running.";
    if (std::any_of(found.marks.begin(), found.marks.end(),
                    [](OutputMark m) { return m != OutputMark::NotChecked; }))
      line += std::string(" ") + WalkTitle(kind) + ": " + WalkFindings(found, kWindowListCap);
    return line;
  }
  std::size_t seen = 0;
  std::vector<std::int32_t> notSeenChannels;
  std::vector<std::string> notSeenNames;
  // Seen outputs are only counted, while not-seen outputs are also listed, both by channel and by
  // step name.
  for (std::size_t i = 0; i < found.marks.size(); ++i) {
    seen += found.marks[i] == OutputMark::Seen ? 1 : 0;
    if (found.marks[i] != OutputMark::NotSeen) continue;
    notSeenChannels.push_back(found.channels[i]);
    notSeenNames.push_back(found.stepNames[i]);
  }
  const std::size_t step = walk.Step();
  std::string line = std::string(WalkTitle(kind)) + ": " + walk.StepName(kind, step) + ", step " +
                     std::to_string(step + 1) + " of " + std::to_string(walk.StepCount(kind));
  // A step that lights every output at once has no single output to mark, so no mark is shown for
  // it.
  if (!walk.AllOnStep(kind, step)) line += std::string(", ") + MarkName(walk.MarkOf(kind, step));
  line += "; " + std::to_string(seen) + " seen, " + std::to_string(notSeenChannels.size()) +
          " not seen";
  if (!notSeenChannels.empty()) {
    std::string names;
    // LEDs and data lines are listed as channel ranges; digits and brightness levels are listed by
    // their step names, joined with commas.
    if (kind == WalkKind::Leds || kind == WalkKind::Datalines) {
      names = FormatRanges(notSeenChannels, kWindowListCap);
    } else {
      for (const std::string& name : notSeenNames) names += (names.empty() ? "" : ", ") + name;
    }
    line += ": " + names;
  }
  if (core.Auto()) line += "; stepping automatically";
  if (walk.LastFailure() != 0) line += "; last failure " + std::to_string(walk.LastFailure());
  return line;
}

OutputMap OutputMapOf(const OutputWalk& walk) {
  OutputMap map;
  map.kind = walk.Kind();
  // Before any walk, the walk's kind may have no outputs on this board, so the map uses the first
  // kind in this order that has some. If no kind has any, the cells stay empty.
  if (walk.OutputCount(map.kind) == 0) {
    for (WalkKind kind :
         {WalkKind::Leds, WalkKind::Datalines, WalkKind::Digits, WalkKind::Brightness}) {
      if (walk.OutputCount(kind) == 0) continue;
      map.kind = kind;
      break;
    }
  }
  const WalkKind kind = map.kind;
  const bool running = walk.Running() && walk.Kind() == kind;
  const bool allOn = running && walk.AllOnStep(kind, walk.Step());
  const std::optional<std::size_t> litOutput =
      running ? walk.OutputOfStep(kind, walk.Step()) : std::nullopt;
  static constexpr const char* kDigitLabels[] = {"8.", "n", "off"};
  for (std::size_t i = 0; i < walk.OutputCount(kind); ++i) {
    OutputCell cell;
    const std::size_t step = walk.StepOfOutput(kind, i);
    // The first three digit outputs have fixed labels, and every later one is labelled "off"; the
    // other kinds show the channel of the output's step.
    cell.label = kind == WalkKind::Digits ? std::string(kDigitLabels[std::min<std::size_t>(i, 2)])
                                          : std::to_string(walk.StepChannel(kind, step));
    cell.mark = walk.MarkOfOutput(kind, i);
    // Every cell is lit on an all-on step; otherwise only the output of the current step is lit,
    // and none is lit when this kind is not running.
    cell.lit = allOn || litOutput == i;
    map.cells.push_back(std::move(cell));
  }
  return map;
}

std::uint32_t MarkColour(OutputMark mark) {
  switch (mark) {
    case OutputMark::NotChecked:
      return LookColour(CellLook::Untouched);
    case OutputMark::Seen:
      return LookColour(CellLook::Checked);
    case OutputMark::NotSeen:
      // A not-seen output takes the colour of a chattering switch.
      return LookColour(CellLook::Chattering);
  }
  return 0x000000;
}

std::string AnalogLine(const AnalogFigures& f) {
  // snprintf cuts off anything past 255 characters rather than overrunning the buffer.
  char line[256];
  if (!f.any) {
    std::snprintf(line, sizeof line, "Analog: no value read yet; last failure: %s",
                  f.lastFailure != 0 ? std::to_string(f.lastFailure).c_str() : "none");
    return line;
  }
  std::snprintf(line, sizeof line,
                "Analog: %d (min %d, max %d, mean %.1f, std dev %.1f) from %llu reads; last "
                "failure: %s",
                f.present, f.minimum, f.maximum, f.mean, f.standardDeviation,
                static_cast<unsigned long long>(f.reads),
                f.lastFailure != 0 ? std::to_string(f.lastFailure).c_str() : "none");
  return line;
}

CellLook LookOf(const SwitchCell& cell) {
  // Chatter wins over the seen state, so a checked switch that chattered is shown as chattering.
  if (cell.chatter != 0) return CellLook::Chattering;
  switch (cell.seen) {
    case SwitchSeen::Untouched:
      return CellLook::Untouched;
    case SwitchSeen::OneDirection:
      return CellLook::OneDirection;
    case SwitchSeen::Checked:
      return CellLook::Checked;
  }
  return CellLook::Untouched;
}

const char* LookName(CellLook look) {
  switch (look) {
    case CellLook::Untouched:
      return "untouched";
    case CellLook::OneDirection:
      return "one direction";
    case CellLook::Checked:
      return "checked";
    case CellLook::Chattering:
      return "chattering";
  }
  return "";
}

std::uint32_t LookColour(CellLook look) {
  switch (look) {
    case CellLook::Untouched:
      return 0xd8d8d8;
    case CellLook::OneDirection:
      return 0xf5c842;
    case CellLook::Checked:
      return 0x5cb85c;
    case CellLook::Chattering:
      return 0xe05040;
  }
  return 0x000000;
}

std::string WebColour(std::uint32_t rgb) {
  char text[8];
  // Only the low 24 bits are kept, written as six lowercase hex digits, so "#" plus six digits and
  // the terminator fit in the eight bytes.
  std::snprintf(text, sizeof text, "#%06x", static_cast<unsigned>(rgb & 0xffffff));
  return text;
}

std::size_t SwitchGrid::Count() const {
  return static_cast<std::size_t>(switches.Size());
}

std::size_t SwitchGrid::Rows() const {
  // A column count below 1 is treated as 1, so Rows, RowOf and ColumnOf never divide by zero.
  const auto perRow = static_cast<std::size_t>(std::max(1, columns));
  // Rounds up: 130 switches in 16 columns give 9 rows, the last holding 2.
  return (Count() + perRow - 1) / perRow;
}

std::optional<std::int32_t> SwitchGrid::SwitchAt(std::size_t row, int column) const {
  if (column < 0 || column >= columns) return std::nullopt;
  // With switches.first 100, row 1 and column 3 give index 19, so switch 119; the sum is done in
  // 64 bits so it cannot overflow.
  const std::size_t index =
      row * static_cast<std::size_t>(columns) + static_cast<std::size_t>(column);
  if (index >= Count()) return std::nullopt;
  return static_cast<std::int32_t>(std::int64_t{switches.first} + static_cast<std::int64_t>(index));
}

std::size_t SwitchGrid::RowOf(std::int32_t switchNumber) const {
  // This expects a switch at or above switches.first; switch 119 with first 100 and 16 columns
  // lies in row 19 / 16 = 1.
  return static_cast<std::size_t>(std::int64_t{switchNumber} - switches.first) /
         static_cast<std::size_t>(std::max(1, columns));
}

int SwitchGrid::ColumnOf(std::int32_t switchNumber) const {
  // Switch 119 with first 100 and 16 columns lies in column 19 % 16 = 3.
  return static_cast<int>(static_cast<std::size_t>(std::int64_t{switchNumber} - switches.first) %
                          static_cast<std::size_t>(std::max(1, columns)));
}
