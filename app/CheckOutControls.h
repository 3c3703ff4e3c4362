// What a board check-out window holds and says, written once for both windows: its commands
// (caption with its access key, accessible name, the key that runs it), the fields the operator
// sets, the texts of its summary, walk, analog and cell lines, and the switch map's grid.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "AnalogMonitor.h"
#include "OutputWalk.h"
#include "SwitchCoverage.h"
#include "UnitBoardcaps.h"

class CheckOutCore;

enum class CheckOutCommand {
  ResetSwitches,
  WalkLeds,
  WalkDigits,
  WalkDatalines,
  WalkBrightness,
  Previous,
  Next,
  Auto,
  Stop,
  Seen,
  NotSeen,
  ResetAnalog,
  SaveReport,
  CopyReport,
};

struct CheckOutButtonDesign {
  CheckOutCommand command;
  const char* caption;         // '&' before the access key (Alt+key)
  const char* accessibleName;  // what a screen reader says
  const char* key;             // the key that runs it while the window has the focus outside a
                               // field, in QKeySequence's portable text ("N", "Space"); null: none
};

// In the window's tab order.
std::span<const CheckOutButtonDesign> CheckOutButtons();
const CheckOutButtonDesign* FindCheckOutButton(CheckOutCommand command);

// The walks' buttons, and the buttons that move through a walk and mark its steps (on only
// while a walk runs), each in the window's order.
inline constexpr CheckOutCommand kWalkCommands[] = {
    CheckOutCommand::WalkLeds, CheckOutCommand::WalkDigits, CheckOutCommand::WalkDatalines,
    CheckOutCommand::WalkBrightness};
inline constexpr CheckOutCommand kStepCommands[] = {
    CheckOutCommand::Previous, CheckOutCommand::Next, CheckOutCommand::Auto,
    CheckOutCommand::Stop,     CheckOutCommand::Seen, CheckOutCommand::NotSeen};
// The outputs a walk's button needs on the board to be on at all; none for every other button.
std::optional<ChannelKind> OutputsWalked(CheckOutCommand command);

// The fields, by what they set.
enum class CheckOutField {
  ChatterWindowMs,
  AutoIntervalMs,
  BrightnessLevels,
  AnalogReadsPerSecond
};
struct CheckOutFieldDesign {
  CheckOutField field;
  const char* label;  // shown before the field, '&' before its access key
  const char* accessibleName;
};
std::span<const CheckOutFieldDesign> CheckOutFields();
const CheckOutFieldDesign* FindCheckOutField(CheckOutField field);

// The brightness levels the window opens with.
inline constexpr const char* kDefaultBrightnessLevels = "0 5 10 15";

// What the operator typed into the fields, as the window reads them when a command runs.
struct CheckOutInputs {
  std::string brightnessLevels;  // as kDefaultBrightnessLevels
};

// Runs one command on the core. Returns an empty text, or what the window shows in its status
// line when the command could not run ("This board has no data lines.").
// SaveReport is the window's (it asks for the file first): it does nothing here.
std::string RunCheckOutCommand(CheckOutCore& core, CheckOutCommand command,
                               const CheckOutInputs& inputs);
// A field's new text applied to the core; false when the text is not a number in its range
// (the core then keeps the value it had).
bool ApplyCheckOutField(CheckOutCore& core, CheckOutField field, const std::string& text);
// A field's text from the core's present value; the brightness levels, which only the field
// holds, as the window opens with them.
std::string CheckOutFieldText(const CheckOutCore& core, CheckOutField field);

// Brightness levels as typed: numbers separated by spaces or commas; empty when any is not a
// number.
std::vector<std::int32_t> ParseLevels(const std::string& text);

// --- the texts ---
// "Check-out: 00A1B2", the library's identifier decoded to UTF-8 as every check-out text is.
std::string CheckOutTitle(const std::string& identifier);
// Three lines, the report's words, the lists cut at kWindowListCap:
// "Switches 0-127: 12 checked, 3 one direction only, 113 untouched, 1 chattering, 2 events
// outside the range, 0 events of other handles"
// "Untouched: 12, 40-47; one direction only: 3; chattering (count): 9 (2)"
// "Outside the range: switch 130 (2 events); other handles: handle 0x2 switch 5 (1 event)"
inline constexpr std::size_t kWindowListCap = 8;
std::string SummaryLine(const SwitchCoverage& coverage);
// "Direction values seen: 1, 0" ("none yet")
std::string LegendLine(const std::vector<std::int32_t>& directions);
// "Switch 12: checked (1, 0), now 0, 4 changes, 2 chattering, changed last"
std::string CellLine(std::int32_t number, const SwitchCell& cell, bool last);
// "LEDs: LED 12, step 14 of 65, not checked; 10 seen, 1 not seen: 5"; "No walk running.",
// then what the last walk found in the report's words: " LEDs: seen 0-30; not seen 31; not
// checked none".
std::string WalkLine(const CheckOutCore& core);
// "Analog: 512 (min 500, max 530, mean 512.3, std dev 4.1) from 200 reads; last failure: none"
std::string AnalogLine(const AnalogFigures& figures);

// The board list's context menu item that opens a board's check-out, and the key that opens it
// from the board list (in QKeySequence's portable text).
inline constexpr const char* kCheckOutMenuItem = "Check out board\u2026";
inline constexpr const char* kCheckOutMenuKey = "Ctrl+K";
// The window's fixed texts and the screen reader's names of what it shows.
inline constexpr const char* kOutputsGroupTitle = "Outputs, one at a time";
inline constexpr const char* kAnalogGroupTitle = "Analog input";
inline constexpr const char* kNoAnalogText = "This board has no analog input.";
inline constexpr const char* kChangedLastText = "changed last";
inline constexpr const char* kReportCopiedText = "Report copied.";
inline constexpr const char* kReportSavedText = "Report saved to ";                // then the path
inline constexpr const char* kReportNotSavedText = "The report was not saved: ";   // the reason
inline constexpr const char* kNotANumberText = "Not a number this field takes: ";  // the text
// A reset is undone by this key (QKeySequence's portable text) while the focus is not in a
// field (a field undoes its own typing); the status line says so after each reset.
inline constexpr const char* kUndoKey = "Ctrl+Z";
inline constexpr const char* kSwitchesResetText = "Switches reset; Ctrl+Z puts them back.";
inline constexpr const char* kAnalogResetText = "Analog figures reset; Ctrl+Z puts them back.";
inline constexpr const char* kSwitchesBackText = "Switch counts put back.";
inline constexpr const char* kAnalogBackText = "Analog figures put back.";
inline constexpr const char* kNothingToUndoText = "No reset to undo.";
// The key that closes the window, as its close button does (QKeySequence's portable text).
inline constexpr const char* kCloseKey = "Esc";
inline constexpr const char* kSummaryName = "switch summary";
inline constexpr const char* kLegendName = "legend";
inline constexpr const char* kColoursName = "colours";
inline constexpr const char* kMapName = "switch map";
inline constexpr const char* kWalkName = "walk";
inline constexpr const char* kAnalogName = "analog figures";
inline constexpr const char* kPlotName = "analog plot";
inline constexpr const char* kStatusName = "status";

// --- the output map ---
// The outputs of the walk that runs or ran last (before any, the first kind the board has),
// one cell each: its channel, digit step or level, its mark, and whether the step lights it.
struct OutputCell {
  std::string label;
  OutputMark mark = OutputMark::NotChecked;
  bool lit = false;
};
struct OutputMap {
  WalkKind kind = WalkKind::Leds;
  std::vector<OutputCell> cells;
};
OutputMap OutputMapOf(const OutputWalk& walk);
// 0xRRGGBB of a mark; not checked as an untouched switch.
std::uint32_t MarkColour(OutputMark mark);
inline constexpr OutputMark kOutputMarks[] = {OutputMark::NotChecked, OutputMark::Seen,
                                              OutputMark::NotSeen};
inline constexpr const char* kOutputMapName = "output map";
// The check box that keeps "Seen" and "Not seen" on their step, '&' before its access key.
inline constexpr const char* kStayOnMarkCaption = "Stay on the step after a &mark";
inline constexpr const char* kStayOnMarkName = "stay on the step after a mark";
inline constexpr const char* kNotSavedStatusText = "The report was not saved.";

// --- the switch map's grid ---
// How a cell looks: its colour, the same in both windows and the saved report, and the name
// the legend gives it.
enum class CellLook { Untouched, OneDirection, Checked, Chattering };
inline constexpr CellLook kCellLooks[] = {CellLook::Untouched, CellLook::OneDirection,
                                          CellLook::Checked, CellLook::Chattering};
CellLook LookOf(const SwitchCell& cell);
const char* LookName(CellLook look);
// 0xRRGGBB.
std::uint32_t LookColour(CellLook look);
// The frame around the switch that changed last.
inline constexpr std::uint32_t kChangedLastColour = 0x1a4fd0;
// "#5cb85c", as a web page or a style sheet writes it.
std::string WebColour(std::uint32_t rgb);

// Cells in rows of columns, numbered from the range's first switch.
struct SwitchGrid {
  ChannelRange switches;
  int columns = 16;
  std::size_t Count() const;
  std::size_t Rows() const;
  // The switch at a row and column; none beyond the last.
  std::optional<std::int32_t> SwitchAt(std::size_t row, int column) const;
  std::size_t RowOf(std::int32_t switchNumber) const;
  int ColumnOf(std::int32_t switchNumber) const;
};
