#include "RackFile.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <limits>
#include <map>
#include <set>

#include "CorvalaSimConstants.h"
#include "JsonTree.h"
#include "JsonValues.h"
#include "UnitBoardcaps.h"

namespace {

using corvala::sim::BoardConfig;
using corvala::sim::ExpectKind;
using corvala::sim::FindMember;
using corvala::sim::JsonFault;
using corvala::sim::JsonNode;
using corvala::sim::JsonPosition;
using corvala::sim::ReadInteger;
using corvala::sim::ReadMembers;

// A text field of a board: minLength to maxLength printable ASCII characters without blanks.
std::string Text(const JsonNode& node, const std::string& what, std::size_t minLength,
                 std::size_t maxLength) {
  ExpectKind(node, JsonNode::Kind::String, what);
  if (node.text.size() < minLength || node.text.size() > maxLength) {
    throw JsonFault(node.at, what + " must have " + std::to_string(minLength) + " to " +
                                 std::to_string(maxLength) + " characters");
  }
  for (char c : node.text) {
    if (c < '!' || c > '~') {
      throw JsonFault(node.at, what + " may hold only printable ASCII characters without blanks");
    }
  }
  return node.text;
}

constexpr std::int64_t kI32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kI32Max = std::numeric_limits<std::int32_t>::max();
constexpr auto kMaxChannels = static_cast<std::int64_t>(kMaxChannelsPerKind);

struct Triple {
  std::int32_t count = 0;
  std::int32_t first = 0;
  std::int32_t last = -1;
};

// {"count": n, "first": f, "last": l}: first defaults to 0 and last to first + count - 1.
Triple ReadChannels(const JsonNode& node, const std::string& what, const JsonNode** closed) {
  std::set<std::string> allowed = {"count", "first", "last"};
  if (closed != nullptr) allowed.insert("closed");
  const auto members = ReadMembers(node, what, allowed);
  Triple c;
  const JsonNode* count = FindMember(members, "count");
  if (count == nullptr) throw JsonFault(node.at, what + " needs \"count\"");
  c.count = static_cast<std::int32_t>(ReadInteger(*count, what + ".count", 0, kMaxChannels));
  if (const JsonNode* first = FindMember(members, "first")) {
    c.first = static_cast<std::int32_t>(ReadInteger(*first, what + ".first", kI32Min, kI32Max));
  }
  const JsonNode* last = FindMember(members, "last");
  if (last != nullptr) {
    c.last = static_cast<std::int32_t>(ReadInteger(*last, what + ".last", kI32Min, kI32Max));
  } else {
    const std::int64_t derived = std::int64_t{c.first} + c.count - 1;
    if (derived > kI32Max) throw JsonFault(count->at, what + ": first + count - 1 is too large");
    c.last = static_cast<std::int32_t>(derived);
  }
  if (RangeOf(c.count, c.first, c.last).Size() > kMaxChannelsPerKind) {
    throw JsonFault(
        last != nullptr ? last->at : node.at,
        what + ": first..last spans more than " + std::to_string(kMaxChannels) + " channels");
  }
  if (closed != nullptr) *closed = FindMember(members, "closed");
  return c;
}

corvala::sim::BoardConfig ReadBoard(const JsonNode& node, const std::string& what) {
  const auto members =
      ReadMembers(node, what,
                  {"identifier", "handle", "type", "date", "leds", "switches", "digits",
                   "datalines", "servos", "analog", "features", "updateLevel"});
  BoardConfig config;
  BOARDCAPS& caps = config.caps;

  const JsonNode* identifier = FindMember(members, "identifier");
  if (identifier == nullptr) throw JsonFault(node.at, what + " needs \"identifier\"");
  config.identifier = Text(*identifier, what + ".identifier", 1, CORVALA_SIM_MAX_IDENTIFIER);
  if (const JsonNode* handle = FindMember(members, "handle")) {
    config.handle =
        static_cast<CorvalaHandle>(ReadInteger(*handle, what + ".handle", 1, 0xFFFFFFFF));
  }
  if (const JsonNode* type = FindMember(members, "type")) {
    SetFixedFieldText(caps.szBoardType, Text(*type, what + ".type", 0, sizeof caps.szBoardType));
  }
  if (const JsonNode* date = FindMember(members, "date")) {
    SetFixedFieldText(caps.szManufactureDate,
                      Text(*date, what + ".date", 0, sizeof caps.szManufactureDate));
  }
  // Only switches may list closed positions.
  const JsonNode* closed = nullptr;
  for (const ChannelKindFields& kind : kChannelKinds) {
    const JsonNode* channels = FindMember(members, kind.name);
    if (channels == nullptr) continue;
    const bool isSwitches = kind.kind == ChannelKind::Switch;
    const Triple c =
        ReadChannels(*channels, what + "." + kind.name, isSwitches ? &closed : nullptr);
    SetChannels(caps, kind.kind, c.count, c.first, c.last);
  }
  if (const JsonNode* features = FindMember(members, "features")) {
    caps.dwFeatures =
        static_cast<std::uint32_t>(ReadInteger(*features, what + ".features", 0, 0xFFFFFFFF));
  }
  if (const JsonNode* level = FindMember(members, "updateLevel")) {
    caps.nUpdateLevel =
        static_cast<std::int32_t>(ReadInteger(*level, what + ".updateLevel", kI32Min, kI32Max));
  }
  if (const JsonNode* analog = FindMember(members, "analog")) {
    const auto analogMembers = ReadMembers(*analog, what + ".analog", {"value"});
    caps.dwFeatures |= CORVALA_FEATURE_ANALOG;
    if (const JsonNode* value = FindMember(analogMembers, "value")) {
      config.analogValue = static_cast<std::int32_t>(
          ReadInteger(*value, what + ".analog.value", 0, CORVALA_SIM_ANALOG_MAX));
    }
  } else if ((caps.dwFeatures & CORVALA_FEATURE_ANALOG) != 0) {
    throw JsonFault(node.at,
                    what + ": the analog feature bit is set by \"analog\", not by features");
  }
  if (closed != nullptr) {
    ExpectKind(*closed, JsonNode::Kind::Array, what + ".switches.closed");
    const ChannelRange switches = Channels(caps, ChannelKind::Switch);
    std::set<std::int32_t> seen;
    for (const JsonNode& item : closed->items) {
      const auto number = static_cast<std::int32_t>(
          ReadInteger(item, what + ".switches.closed[]", kI32Min, kI32Max));
      if (!switches.Contains(number)) {
        throw JsonFault(item.at, what + ".switches.closed: switch " + std::to_string(number) +
                                     " is not one of the board's switches");
      }
      if (!seen.insert(number).second) {
        throw JsonFault(item.at, what + ".switches.closed: switch " + std::to_string(number) +
                                     " is listed twice");
      }
    }
    config.closedSwitches.assign(seen.begin(), seen.end());
  }
  return config;
}

std::vector<BoardConfig> ReadRack(const JsonNode& root) {
  const auto members = ReadMembers(root, "the rack", {"version", "boards"});
  if (const JsonNode* version = FindMember(members, "version"))
    ReadInteger(*version, "version", 1, 1);
  const JsonNode* boards = FindMember(members, "boards");
  if (boards == nullptr) throw JsonFault(root.at, "the rack needs \"boards\"");
  ExpectKind(*boards, JsonNode::Kind::Array, "boards");
  if (boards->items.size() > CORVALA_SIM_MAX_BOARDS) {
    throw JsonFault(boards->at, "more than " + std::to_string(CORVALA_SIM_MAX_BOARDS) + " boards");
  }
  std::vector<BoardConfig> rack;
  std::map<std::string, JsonPosition> identifiers;
  std::set<CorvalaHandle> explicitHandles;
  std::uint64_t channels = 0;
  for (std::size_t i = 0; i < boards->items.size(); ++i) {
    const JsonNode& node = boards->items[i];
    BoardConfig board = ReadBoard(node, "boards[" + std::to_string(i) + "]");
    channels += corvala::sim::ChannelsWithState(board.caps);
    if (channels > CORVALA_SIM_MAX_RACK_CHANNELS) {
      throw JsonFault(node.at, "boards[" + std::to_string(i) + "]: the rack has more than " +
                                   std::to_string(CORVALA_SIM_MAX_RACK_CHANNELS) +
                                   " LEDs, switches, digits and data lines in all");
    }
    if (!identifiers.emplace(board.identifier, node.at).second) {
      throw JsonFault(node.at, "boards[" + std::to_string(i) + "]: identifier \"" +
                                   board.identifier + "\" is already used");
    }
    if (board.handle != 0) explicitHandles.insert(board.handle);
    rack.push_back(std::move(board));
  }
  // Boards without a handle get the lowest ones nobody asked for, in file order.
  CorvalaHandle next = 1;
  for (BoardConfig& board : rack) {
    if (board.handle != 0) continue;
    while (explicitHandles.count(next) != 0) ++next;
    board.handle = next++;
  }
  return rack;
}

std::string Where(const std::string& name, JsonPosition at) {
  return name + ":" + std::to_string(at.line) + ":" + std::to_string(at.column) + ": ";
}

}  // namespace

RackFileResult ParseRackFile(std::string_view text, const std::string& name) {
  RackFileResult result;
  try {
    result.boards = ReadRack(corvala::sim::ParseJsonTree(text));
    result.ok = true;
  } catch (const JsonFault& fault) {
    result.error = Where(name, fault.at) + fault.message;
  }
  return result;
}

RackFileResult ReadRackFile(const std::string& path) {
  RackFileResult result;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    result.error = path + ":1:1: cannot read the rack file: " + std::strerror(errno);
    return result;
  }
  std::string text;
  char chunk[65536];
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
    text.append(chunk, static_cast<std::size_t>(in.gcount()));
    if (text.size() > kRackFileMaxBytes) {
      result.error = path + ":1:1: the rack file is larger than " +
                     std::to_string(kRackFileMaxBytes) + " bytes";
      return result;
    }
  }
  if (in.bad()) {
    result.error = path + ":1:1: cannot read the rack file";
    return result;
  }
  return ParseRackFile(text, path);
}
