// The proof of a board check-out: what it found, as HTML (self-contained, no scripts), as CSV
// (one row per channel) and as plain text for a forum post.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "AnalogMonitor.h"
#include "OutputWalk.h"
#include "SwitchCoverage.h"

// Everything the report says, gathered by the check-out core when the operator asks.
struct CheckOutReport {
  std::string identifier;  // UTF-8, as the windows show it (LibraryText.h)
  std::string type;        // szBoardType, UTF-8 too
  std::string typeName;    // from the board-type catalogue; empty when unknown
  std::string madeOn;      // szManufactureDate as the board's record has it, UTF-8; may be empty
  std::string consoleVersion;
  std::string libraryFile;
  std::string started;  // "2026-12-17 12:15:52" local time
  std::string ended;

  ChannelRange switches;
  std::vector<SwitchCell> cells;  // First..Last
  CoverageSummary summary;
  std::vector<std::int32_t> directions;
  std::int64_t chatterWindowMs = 10;
  std::vector<StrayEvents> outsideRange;
  std::vector<StrayEvents> otherHandles;

  struct Walk {
    WalkKind kind = WalkKind::Leds;
    std::string title;  // "LEDs", "Digits", "Data lines", "Brightness"
    // Per output (LED, data line, digit step, level); the LEDs' all-on step marks none.
    std::vector<std::string> stepNames;
    std::vector<std::int32_t> channels;  // channel or level
    std::vector<OutputMark> marks;
  };
  std::vector<Walk> walks;  // only the kinds the board has

  bool hasAnalog = false;
  AnalogFigures analog;
};

// The words the window and the report share, so both say a finding alike. A cap, when not
// 0, lists that many ranges or items and then "…" (the window's lines stay short; the
// report lists all).
// Ascending numbers as ranges: "12-15, 40"; "none" when empty.
std::string FormatRanges(const std::vector<std::int32_t>& ascending, std::size_t cap = 0);
// "12 checked, 3 one direction only, 113 untouched, 1 chattering, 2 events outside the range,
// 0 events of other handles"
std::string CoverageCounts(const CoverageSummary& summary);
// Switches with their chatter counts, ascending: "9 (1), 12 (4)"; "none".
std::string ChatterCounts(const std::vector<std::pair<std::int32_t, std::uint32_t>>& chatter,
                          std::size_t cap = 0);
// Stray events by handle, their switches as ranges: "switches 20-22 (5 events)"; with the
// handle: "handle 0x2 switches 5-7 (4 events); handle 0x3 switch 1 (1 event)"; "none".
std::string StrayRanges(std::vector<StrayEvents> strays, bool withHandle, std::size_t cap = 0);
// A walk's marks: "seen 1; not seen 2; not checked 3" for LEDs and data lines, step by step
// ("8. on every digit: seen; …") for digits and brightness.
std::string WalkFindings(const CheckOutReport::Walk& walk, std::size_t cap = 0);

// "untouched", "one direction", "checked"; "not checked", "seen", "not seen".
const char* SeenName(SwitchSeen seen);
const char* MarkName(OutputMark mark);

std::string ReportText(const CheckOutReport& report);
// Header "kind,channel,state,position,changes,chatter,mark": one row per switch, LED and data
// line, per digit step and brightness level, per stray (handle, switch), one for the analog
// input, and last one for the board: "board,<identifier>,<type>,,,,<date made>".
std::string ReportCsv(const CheckOutReport& report);
std::string ReportHtml(const CheckOutReport& report);

// The CSV's path beside an HTML report: its extension replaced by ".csv" (added when none).
std::string CsvPathBeside(const std::string& htmlPath);

// Writes the HTML to htmlPath and the CSV beside it as one save (WriteFilesReplacing): both
// are the new ones, or neither changed. Empty on success, else the reason.
std::string SaveReport(const CheckOutReport& report, const std::string& htmlPath);
