/*
 * Turns a CheckOutReport into three forms: plain text for the clipboard, CSV with one row per
 * switch, stray event, walk step, analog input and board, and an HTML page with a coloured switch
 * map. The helpers in the anonymous namespace pick switches or steps by state and format numbers.
 * Every list goes through FormatRanges or Joined, which write "none" for an empty list and can cut
 * a long list off at a cap. SaveReport builds the HTML and the CSV, with the CSV at a path derived
 * from the HTML path, and hands both to WriteFilesReplacing in one call.
 */
#include "CheckOutReport.h"

#include <algorithm>
#include <cstdio>

#include "AtomicFile.h"
#include "CheckOutControls.h"

namespace {

std::string Number(double value) {
  char text[32];
  // One decimal place, for example 3.14159 becomes "3.1".
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

std::string Hex(CorvalaHandle handle) {
  char text[16];
  // The handle is shown in uppercase hex after an unsigned cast, for example 0x1A.
  std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(handle));
  return text;
}

std::vector<std::int32_t> SwitchesWhere(const CheckOutReport& r, bool (*keep)(const SwitchCell&)) {
  std::vector<std::int32_t> found;
  for (std::size_t i = 0; i < r.cells.size(); ++i) {
    // Cell i belongs to switch switches.first + i, so the result comes out in ascending switch
    // order, as FormatRanges expects.
    if (keep(r.cells[i])) found.push_back(r.switches.first + static_cast<std::int32_t>(i));
  }
  return found;
}

std::vector<std::int32_t> Untouched(const CheckOutReport& r) {
  return SwitchesWhere(r, [](const SwitchCell& c) { return c.seen == SwitchSeen::Untouched; });
}
std::vector<std::int32_t> OneDirection(const CheckOutReport& r) {
  return SwitchesWhere(r, [](const SwitchCell& c) { return c.seen == SwitchSeen::OneDirection; });
}
std::vector<std::int32_t> Chattering(const CheckOutReport& r) {
  // Chatter is independent of the seen state, so a switch that is checked can still be listed
  // here.
  return SwitchesWhere(r, [](const SwitchCell& c) { return c.chatter > 0; });
}

std::vector<std::int32_t> StepsMarked(const CheckOutReport::Walk& walk, OutputMark mark) {
  std::vector<std::int32_t> found;
  for (std::size_t i = 0; i < walk.marks.size(); ++i) {
    // marks and channels run parallel, one entry per step.
    if (walk.marks[i] == mark) found.push_back(walk.channels[i]);
  }
  return found;
}

// LEDs and data lines by channel ranges; digits and brightness step by step.
bool ByChannel(WalkKind kind) {
  return kind == WalkKind::Leds || kind == WalkKind::Datalines;
}

std::string Values(const std::vector<std::int32_t>& values) {
  std::string text;
  for (std::int32_t v : values) {
    if (!text.empty()) text += ", ";
    text += std::to_string(v);
  }
  return text.empty() ? "none" : text;
}

std::string SummaryLine(const CheckOutReport& r) {
  return CoverageCounts(r.summary);
}

std::string ChatterList(const CheckOutReport& r) {
  std::vector<std::pair<std::int32_t, std::uint32_t>> chatter;
  for (std::int32_t n : Chattering(r))
    chatter.emplace_back(n, r.cells[r.switches.Index(n)].chatter);
  return ChatterCounts(chatter);
}

std::string WalkLine(const CheckOutReport::Walk& walk) {
  return WalkFindings(walk);
}

// Items joined by sep, at most cap of them (0: all), then "…".
std::string Joined(const std::vector<std::string>& items, const char* sep, std::size_t cap) {
  std::string text;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i != 0) text += sep;
    // Once cap items are written, the separator already added is followed by the ellipsis; for
    // example, cap 2 over a, b, c gives "a, b, …".
    if (cap != 0 && i == cap) return text + "\xE2\x80\xA6";
    text += items[i];
  }
  return text.empty() ? "none" : text;
}

std::string ReportAnalogLine(const AnalogFigures& a) {
  // Minimum, maximum and mean are only shown when a reading exists; the read and failure counts
  // are always appended.
  std::string text = a.any ? "present " + std::to_string(a.present) + ", minimum " +
                                 std::to_string(a.minimum) + ", maximum " +
                                 std::to_string(a.maximum) + ", mean " + Number(a.mean) +
                                 ", standard deviation " + Number(a.standardDeviation)
                           : std::string("no reading");
  return text + ", " + std::to_string(a.reads) + " reads, " + std::to_string(a.failures) +
         " failed, last non-zero result " + std::to_string(a.lastFailure);
}

std::string BoardTitle(const CheckOutReport& r) {
  std::string text = r.identifier + " (type " + r.type;
  if (!r.typeName.empty()) text += ", " + r.typeName;
  if (!r.madeOn.empty()) text += ", made " + r.madeOn;
  return text + ")";
}

std::string Escaped(const std::string& text) {
  std::string out;
  // Escapes the characters that matter in element text and in double-quoted attributes; every
  // other byte, UTF-8 included, passes through unchanged.
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

// A CSV field, quoted when it holds a separator, a quote or a line break.
std::string Field(const std::string& text) {
  if (text.find_first_of(",\"\n\r") == std::string::npos) return text;
  std::string out = "\"";
  for (char c : text) {
    // Inside a quoted field, each quote is doubled, for example a"b becomes "a""b".
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  return out + "\"";
}

std::string Row(std::initializer_list<std::string> fields) {
  std::string line;
  for (const std::string& f : fields) {
    // Each field is quoted separately, so a comma inside a field cannot shift the columns.
    if (!line.empty()) line += ',';
    line += Field(f);
  }
  return line + "\n";
}

std::string CellColour(const SwitchCell& cell) {
  // Uses the same look and colour mapping as the window's map, so the printed page and the screen
  // agree.
  return WebColour(LookColour(LookOf(cell)));
}

// The map's colours, named as the windows' legends name them.
std::string ColourKey() {
  std::string key;
  for (CellLook look : kCellLooks)
    key += "<span style=\"background:" + WebColour(LookColour(look)) + "\">" + LookName(look) +
           "</span>";
  return key;
}

}  // namespace

std::string FormatRanges(const std::vector<std::int32_t>& ascending, std::size_t cap) {
  std::vector<std::string> ranges;
  for (std::size_t i = 0; i < ascending.size();) {
    std::size_t j = i;
    // Comparing in 64 bits keeps ascending[j] + 1 from overflowing at INT32_MAX.
    while (j + 1 < ascending.size() &&
           std::int64_t{ascending[j + 1]} == std::int64_t{ascending[j]} + 1)
      ++j;
    std::string range = std::to_string(ascending[i]);
    // A run of one stays a single number; for example, {1, 2, 3, 5} gives "1-3, 5".
    if (j > i) range += '-' + std::to_string(ascending[j]);
    ranges.push_back(std::move(range));
    i = j + 1;
  }
  return Joined(ranges, ", ", cap);
}

std::string CoverageCounts(const CoverageSummary& s) {
  return std::to_string(s.checked) + " checked, " + std::to_string(s.oneDirection) +
         " one direction only, " + std::to_string(s.untouched) + " untouched, " +
         std::to_string(s.chattering) + " chattering, " + std::to_string(s.outsideRange) +
         " events outside the range, " + std::to_string(s.otherHandles) +
         " events of other handles";
}

std::string ChatterCounts(const std::vector<std::pair<std::int32_t, std::uint32_t>>& chatter,
                          std::size_t cap) {
  std::vector<std::string> items;
  for (const auto& [number, count] : chatter)
    items.push_back(std::to_string(number) + " (" + std::to_string(count) + ")");
  return Joined(items, ", ", cap);
}

std::string StrayRanges(std::vector<StrayEvents> strays, bool withHandle, std::size_t cap) {
  std::sort(strays.begin(), strays.end(), [](const StrayEvents& a, const StrayEvents& b) {
    // Sorting by handle and then by switch number puts each handle's events together in ascending
    // order, which the grouping loop and FormatRanges depend on.
    return a.handle != b.handle ? a.handle < b.handle : a.switchNumber < b.switchNumber;
  });
  std::vector<std::string> groups;
  for (std::size_t i = 0; i < strays.size();) {
    std::size_t j = i;
    std::vector<std::int32_t> switches;
    std::uint64_t events = 0;
    // Gathers one handle's events; for example, handle 0x10 with switch 3 (1 event) and switch 4
    // (2 events) gives "handle 0x10 switches 3-4 (3 events)".
    for (; j < strays.size() && strays[j].handle == strays[i].handle; ++j) {
      switches.push_back(strays[j].switchNumber);
      events += strays[j].count;
    }
    std::string group = withHandle ? "handle " + Hex(strays[i].handle) + " " : std::string();
    // The cap limits the switch ranges inside each group as well as the number of groups.
    group += (switches.size() == 1 ? "switch " : "switches ") + FormatRanges(switches, cap) + " (" +
             std::to_string(events) + (events == 1 ? " event)" : " events)");
    groups.push_back(std::move(group));
    i = j;
  }
  return Joined(groups, "; ", cap);
}

std::string WalkFindings(const CheckOutReport::Walk& walk, std::size_t cap) {
  // LED and data-line walks are summarised as channel ranges per mark; other walks list each
  // step's name with its mark.
  if (ByChannel(walk.kind)) {
    return "seen " + FormatRanges(StepsMarked(walk, OutputMark::Seen), cap) + "; not seen " +
           FormatRanges(StepsMarked(walk, OutputMark::NotSeen), cap) + "; not checked " +
           FormatRanges(StepsMarked(walk, OutputMark::NotChecked), cap);
  }
  std::vector<std::string> steps;
  for (std::size_t i = 0; i < walk.marks.size(); ++i)
    steps.push_back(walk.stepNames[i] + ": " + MarkName(walk.marks[i]));
  return Joined(steps, "; ", cap);
}

const char* SeenName(SwitchSeen seen) {
  switch (seen) {
    case SwitchSeen::Untouched:
      return "untouched";
    case SwitchSeen::OneDirection:
      return "one direction";
    case SwitchSeen::Checked:
      return "checked";
  }
  return "";
}

const char* MarkName(OutputMark mark) {
  switch (mark) {
    case OutputMark::NotChecked:
      return "not checked";
    case OutputMark::Seen:
      return "seen";
    case OutputMark::NotSeen:
      return "not seen";
  }
  return "";
}

std::string ReportText(const CheckOutReport& r) {
  std::string t = "Board check-out of " + BoardTitle(r) + "\n";
  t += "Console " + r.consoleVersion + ", device library " + r.libraryFile + "\n";
  t += "Started " + r.started + ", ended " + r.ended + "\n";
  // A board without switches gets no switch section at all, neither summary nor lists.
  if (!r.switches.Empty()) {
    t += "Switches " + std::to_string(r.switches.first) + "-" + std::to_string(r.switches.last) +
         ": " + SummaryLine(r) + "\n";
    t += "  Untouched: " + FormatRanges(Untouched(r)) + "\n";
    t += "  One direction only: " + FormatRanges(OneDirection(r)) + "\n";
    t += "  Chattering (within " + std::to_string(r.chatterWindowMs) +
         " ms, count): " + ChatterList(r) + "\n";
    t += "  Outside the range: " + StrayRanges(r.outsideRange, false) + "\n";
    t += "  Other handles: " + StrayRanges(r.otherHandles, true) + "\n";
    t += "  Direction values seen: " + Values(r.directions) + "\n";
  }
  for (const CheckOutReport::Walk& walk : r.walks) t += walk.title + ": " + WalkLine(walk) + "\n";
  if (r.hasAnalog) t += "Analog input: " + ReportAnalogLine(r.analog) + "\n";
  return t;
}

std::string ReportCsv(const CheckOutReport& r) {
  std::string csv = Row({"kind", "channel", "state", "position", "changes", "chatter", "mark"});
  for (std::size_t i = 0; i < r.cells.size(); ++i) {
    const SwitchCell& c = r.cells[i];
    const bool known = c.seen != SwitchSeen::Untouched;
    csv += Row({"switch", std::to_string(r.switches.first + static_cast<std::int32_t>(i)),
                SeenName(c.seen), known ? std::to_string(c.position) : "",
                std::to_string(c.changes), std::to_string(c.chatter), ""});
  }
  for (const StrayEvents& s : r.outsideRange) {
    // For stray events, the state column holds the handle and the changes column holds the event
    // count.
    csv += Row({"switch outside the range", std::to_string(s.switchNumber), Hex(s.handle), "",
                std::to_string(s.count), "", ""});
  }
  for (const StrayEvents& s : r.otherHandles) {
    csv += Row({"switch of another handle", std::to_string(s.switchNumber), Hex(s.handle), "",
                std::to_string(s.count), "", ""});
  }
  for (const CheckOutReport::Walk& walk : r.walks) {
    for (std::size_t i = 0; i < walk.marks.size(); ++i) {
      const std::string channel =
          walk.kind == WalkKind::Digits ? walk.stepNames[i] : std::to_string(walk.channels[i]);
      csv += Row({walk.title, channel, "", "", "", "", MarkName(walk.marks[i])});
    }
  }
  if (r.hasAnalog) {
    const AnalogFigures& a = r.analog;
    // The analog row uses the position column for the present value and the changes column for the
    // read count.
    csv += Row({"analog", "0", a.any ? "read" : "no reading", std::to_string(a.present),
                std::to_string(a.reads), "", ""});
  }
  // The board itself, last so the channels' rows keep their places.
  return csv + Row({"board", r.identifier, r.type, "", "", "", r.madeOn});
}

std::string ReportHtml(const CheckOutReport& r) {
  std::string h =
      "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n<title>Board check-out "
      "of " +
      Escaped(r.identifier) +
      "</title>\n<style>\nbody{font-family:sans-serif;font-size:10pt;margin:1.5em}\n"
      "table.map{border-collapse:collapse}\ntable.map td{width:2.2em;height:1.6em;"
      "text-align:center;border:1px solid #fff;font-size:8pt}\n"
      "dt{font-weight:bold;margin-top:.4em}\n.key span{padding:0 .6em;margin-right:.6em}\n"
      "@media print{body{margin:0}}\n</style></head><body>\n";
  h += "<h1>Board check-out of " + Escaped(BoardTitle(r)) + "</h1>\n";
  h += "<p>Console " + Escaped(r.consoleVersion) + ", device library " + Escaped(r.libraryFile) +
       "<br>Started " + Escaped(r.started) + ", ended " + Escaped(r.ended) + "</p>\n";
  if (!r.switches.Empty()) {
    h += "<h2>Switches " + std::to_string(r.switches.first) + "-" +
         std::to_string(r.switches.last) + "</h2>\n<p>" + Escaped(SummaryLine(r)) + "</p>\n";
    h += "<p class=\"key\">" + ColourKey() +
         " direction values seen: " + Escaped(Values(r.directions)) +
         "</p>\n<table class=\"map\">\n";
    // The map wraps every 16 switches; a row is closed after its 16th cell or after the last cell,
    // so a short final row is still closed.
    constexpr std::size_t kPerRow = 16;
    for (std::size_t i = 0; i < r.cells.size(); ++i) {
      if (i % kPerRow == 0) h += "<tr>";
      h += "<td style=\"background:" + CellColour(r.cells[i]) + "\">" +
           std::to_string(r.switches.first + static_cast<std::int32_t>(i)) + "</td>";
      if (i % kPerRow == kPerRow - 1 || i + 1 == r.cells.size()) h += "</tr>\n";
    }
    // Range and chatter lists hold only digits and punctuation, so they are written without
    // escaping.
    h += "</table>\n<dl>\n<dt>Untouched</dt><dd>" + FormatRanges(Untouched(r)) + "</dd>\n";
    h += "<dt>One direction only</dt><dd>" + FormatRanges(OneDirection(r)) + "</dd>\n";
    h += "<dt>Chattering (within " + std::to_string(r.chatterWindowMs) + " ms, count)</dt><dd>" +
         ChatterList(r) + "</dd>\n";
    h += "<dt>Outside the range</dt><dd>" + StrayRanges(r.outsideRange, false) + "</dd>\n";
    h += "<dt>Other handles</dt><dd>" + StrayRanges(r.otherHandles, true) + "</dd>\n</dl>\n";
  }
  if (!r.walks.empty()) {
    h += "<h2>Outputs</h2>\n<dl>\n";
    for (const CheckOutReport::Walk& walk : r.walks) {
      h += "<dt>" + Escaped(walk.title) + "</dt><dd>" + Escaped(WalkLine(walk)) + "</dd>\n";
    }
    h += "</dl>\n";
  }
  if (r.hasAnalog)
    h += "<h2>Analog input</h2>\n<p>" + Escaped(ReportAnalogLine(r.analog)) + "</p>\n";
  return h + "</body></html>\n";
}

std::string CsvPathBeside(const std::string& htmlPath) {
  const std::size_t slash = htmlPath.find_last_of("/\\");
  const std::size_t dot = htmlPath.find_last_of('.');
  // A dot counts as an extension only when it comes after the last separator and is not the first
  // character of the name; for example, "dir.v2/report" becomes "dir.v2/report.csv" and "out.html"
  // becomes "out.csv".
  const bool hasExtension =
      dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
  return (hasExtension ? htmlPath.substr(0, dot) : htmlPath) + ".csv";
}

std::string SaveReport(const CheckOutReport& report, const std::string& htmlPath) {
  // Both files go to WriteFilesReplacing together, and this function returns whatever that call
  // returns.
  return WriteFilesReplacing(
      {{htmlPath, ReportHtml(report)}, {CsvPathBeside(htmlPath), ReportCsv(report)}});
}
