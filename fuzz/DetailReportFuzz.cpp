// The detail report over any 108-byte capability record: it either throws the conversion
// error or gives the 18 lines, whose numbers are the record's.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "DetailReport.h"
#include "IntText.h"

namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "BuildDetailReport: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Shorter inputs are zero-filled, longer ones cut: every input is one record.
  TlistCards card;
  std::memcpy(&card.caps, data, size < sizeof card.caps ? size : sizeof card.caps);
  card.CardID = "fuzz";

  std::vector<std::string> lines;
  try {
    lines = BuildDetailReport(card);
  } catch (const ConvertError&) {
    // Only a type text that is not hexadecimal may fail.
    const std::string type = BoardTypeText(card.caps);
    try {
      StrToInt("$" + type);
    } catch (const ConvertError&) {
      return 0;
    }
    try {
      StrToInt(type);
    } catch (const ConvertError&) {
      return 0;
    }
    Fail("conversion error for a type that converts");
  }
  if (lines.size() != 18) Fail("not 18 lines");
  if (lines[0].rfind("type: " + BoardTypeText(card.caps), 0) != 0) Fail("type line");
  if (lines[1] != "Date: " + ManufactureDateText(card.caps)) Fail("date line");
  const std::int32_t counts[] = {card.caps.nSwitchCount, card.caps.nLEDCount,
                                 card.caps.nDatalineCount, card.caps.n7SegmentCount};
  for (std::size_t g = 0; g < 4; ++g) {
    if (lines[3 + 4 * g] != "   -Count: " + IntToStr(counts[g])) Fail("count line");
  }
  return 0;
}
