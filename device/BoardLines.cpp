/*
 * Builds the board-list line and the event-log line as fixed text from a board's identifier and
 * numbers, each number written by IntToStr.
 */
#include "BoardLines.h"

#include "IntText.h"

std::string BoardLine(const std::string& id, const BOARDCAPS& caps) {
  return id + " " + IntToStr(caps.nLEDCount) + " LEDs/" + IntToStr(caps.nSwitchCount) +
         " switches/" + IntToStr(caps.n7SegmentCount) + " 7Seg";
}

std::string SwitchEventLine(const std::string& id, std::int32_t switchNumber,
                            std::int32_t direction) {
  return id + "  SW:" + IntToStr(switchNumber) + "  Dir:" + IntToStr(direction);
}
