/*
 * Turns one board's capability record into the text lines of its detail report. A type line comes
 * first, naming the board from BoardTypeTable when its code matches a row. The date follows, then
 * four groups of a heading plus Count, First and Last lines.
 */
#include "DetailReport.h"

#include "IntText.h"
#include "UnitConst.h"

namespace {

// Adds four lines per group, so the four groups and the two lines before them make 18 lines.
void AppendGroup(std::vector<std::string>& lines, const char* heading, std::int32_t count,
                 std::int32_t first, std::int32_t last) {
  lines.emplace_back(heading);
  lines.push_back("   -Count: " + IntToStr(count));
  lines.push_back("   -First: " + IntToStr(first));
  lines.push_back("   -Last: " + IntToStr(last));
}

}  // namespace

std::vector<std::string> BuildDetailReport(const TlistCards& card) {
  const BOARDCAPS& c = card.caps;
  const std::string type = BoardTypeText(c);
  std::vector<std::string> lines;

  bool named = false;
  for (const BoardTypeRow& row : BoardTypeTable) {
    // Converted anew for every row, so a type that is not hexadecimal fails on the first.
    if (StrToInt("$" + type) == row.Code) {
      lines.push_back("type: " + type + "  Name:" + row.Name);
      named = true;
      break;
    }
  }
  // Reached when no row's code matches; the type text is converted again, this time without the
  // "$" prefix.
  if (!named) lines.push_back("type: " + type + " " + IntToStr(StrToInt(type)));

  lines.push_back("Date: " + ManufactureDateText(c));
  // Groups run switches, LEDs, data lines, digits, which is not the record's order; servo fields
  // are not reported.
  AppendGroup(lines, "SW: ", c.nSwitchCount, c.nSwitchFirst, c.nSwitchLast);
  AppendGroup(lines, "LED: ", c.nLEDCount, c.nLEDFirst, c.nLEDLast);
  AppendGroup(lines, "DataLine: ", c.nDatalineCount, c.nDatalineFirst, c.nDatalineLast);
  AppendGroup(lines, "7Seg: ", c.n7SegmentCount, c.n7SegmentFirst, c.n7SegmentLast);
  return lines;
}
