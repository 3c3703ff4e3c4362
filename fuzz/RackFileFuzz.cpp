// The rack-file reader over any text: it accepts or says where and what, never anything else;
// what it accepts keeps the rack's rules.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "RackFile.h"
#include "UnitBoardcaps.h"

namespace {

// Prints the broken property with the error or identifier, then aborts.
[[noreturn]] void Fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "ParseRackFile: %s: %s\n", what, detail.c_str());
  std::abort();
}

// "name:<line>:<column>: <message>" with the position inside the text (or just past it).
void CheckError(std::string_view text, const std::string& error) {
  // Matches the name "rack" that the fuzz entry passes to ParseRackFile.
  const std::string prefix = "rack:";
  if (error.rfind(prefix, 0) != 0) Fail("error without the file's name", error);
  std::size_t line = 0, column = 0;
  int consumed = 0;
  // %n is not counted in sscanf's result, so the result must be 2. consumed stays 0 unless the
  // scan reached past "L:C: ", including the blanks after it.
  if (std::sscanf(error.c_str() + prefix.size(), "%zu:%zu: %n", &line, &column, &consumed) != 2 ||
      consumed == 0) {
    Fail("error without line and column", error);
  }
  // Nothing after "rack:L:C: " means the message is empty.
  if (error.size() == prefix.size() + static_cast<std::size_t>(consumed)) {
    Fail("error without a message", error);
  }
  // The parser's own tag never shows (a key of the file may well hold the same words).
  if (error.compare(prefix.size() + static_cast<std::size_t>(consumed), 15, "[json.exception") ==
      0) {
    Fail("library's prefix", error);
  }
  // Lines and their lengths in the text.
  std::size_t lines = 1, lineStart = 0, length = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '\n') {
      if (lines == line) length = i - lineStart;
      if (i == text.size()) break;
      ++lines;
      lineStart = i + 1;
    }
  }
  if (line < 1 || line > lines) Fail("line outside the text", error);
  if (column < 1 || column > length + 1) Fail("column outside its line", error);
}

// Checks what an accepted rack must keep. It checks the board count and the running channel total,
// identifier length and uniqueness, non-zero handles, per-kind counts, and closed switches that
// lie on the board in strictly ascending order.
void CheckAccepted(const std::vector<corvala::sim::BoardConfig>& boards) {
  if (boards.size() > CORVALA_SIM_MAX_BOARDS)
    Fail("too many boards", std::to_string(boards.size()));
  std::set<std::string> identifiers;
  // 64 bits, so that adding many boards' channels cannot wrap before the limit check.
  std::uint64_t channels = 0;
  for (const corvala::sim::BoardConfig& config : boards) {
    channels += corvala::sim::ChannelsWithState(config.caps);
    if (channels > CORVALA_SIM_MAX_RACK_CHANNELS) Fail("more channels than a rack holds", "");
    if (config.identifier.empty() || config.identifier.size() > CORVALA_SIM_MAX_IDENTIFIER) {
      Fail("identifier length", config.identifier);
    }
    if (!identifiers.insert(config.identifier).second) Fail("identifier twice", config.identifier);
    if (config.handle == 0) Fail("board without a handle", config.identifier);
    for (const ChannelKindFields& kind : kChannelKinds) {
      // The pointer-to-member picks this kind's count field out of the capability record.
      const std::int32_t count = config.caps.*kind.count;
      if (count < 0 || static_cast<std::uint64_t>(count) > kMaxChannelsPerKind) {
        Fail("count outside 0..65536", config.identifier);
      }
      if (Channels(config.caps, kind.kind).Size() > kMaxChannelsPerKind) {
        Fail("more channels than a kind may have", config.identifier);
      }
    }
    const ChannelRange switches = Channels(config.caps, ChannelKind::Switch);
    // Starts below INT32_MIN so that a first switch numbered INT32_MIN still passes. The strict
    // comparison also refuses a switch listed twice.
    std::int64_t previous = std::int64_t{INT32_MIN} - 1;
    for (const std::int32_t sw : config.closedSwitches) {
      if (!switches.Contains(sw)) Fail("closed switch not on the board", config.identifier);
      if (sw <= previous) Fail("closed switches not ascending", config.identifier);
      previous = sw;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const RackFileResult result = ParseRackFile(text, "rack");
  // Exactly one outcome is allowed: boards with an empty error, or an error with no boards.
  if (result.ok) {
    if (!result.error.empty()) Fail("accepted with an error", result.error);
    CheckAccepted(result.boards);
  } else {
    if (!result.boards.empty()) Fail("refused with boards", result.error);
    CheckError(text, result.error);
  }
  return 0;
}
