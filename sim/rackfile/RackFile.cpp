/*
 * Turns rack-file text into a list of BoardConfig. ParseJsonTree builds the tree, ReadRack checks
 * the top-level object, and ReadBoard reads each board's channel triples, switch and LED fault
 * lists, controls, features and analog settings. A JsonFault thrown anywhere is caught once in
 * ParseRackFile and becomes a "name:line:column: message" error. ReadRackFile first reads the file
 * under a size limit and reports file-level problems at 1:1. Boards that give no handle receive
 * unused handles after every board has been read.
 */
#include "RackFile.h"

#include <limits>
#include <map>
#include <set>

#include "CorvalaSimConstants.h"
#include "JsonTree.h"
#include "JsonValues.h"
#include "RackControls.h"
#include "RackFileText.h"
#include "UnitBoardcaps.h"

namespace {

using corvala::sim::BoardConfig;
using corvala::sim::ExpectKind;
using corvala::sim::FindMember;
using corvala::sim::JsonFault;
using corvala::sim::JsonNode;
using corvala::sim::JsonPosition;
using corvala::sim::kDefaultChatterBounces;
using corvala::sim::ReadInteger;
using corvala::sim::ReadMembers;

// A text field of a board: minLength to maxLength printable ASCII characters without blanks.
std::string Text(const JsonNode& node, const std::string& what, std::size_t minLength,
                 std::size_t maxLength) {
  // Length is counted in bytes and runs from minLength to maxLength.
  ExpectKind(node, JsonNode::Kind::String, what);
  if (node.text.size() < minLength || node.text.size() > maxLength) {
    throw JsonFault(node.at, what + " must have " + std::to_string(minLength) + " to " +
                                 std::to_string(maxLength) + " characters");
  }
  for (char c : node.text) {
    // '!' to '~' excludes blanks, control characters and every byte at or above 0x80, whether char
    // is signed or not.
    if (c < '!' || c > '~') {
      throw JsonFault(node.at, what + " may hold only printable ASCII characters without blanks");
    }
  }
  return node.text;
}

constexpr std::int64_t kI32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kI32Max = std::numeric_limits<std::int32_t>::max();
// kMaxChannelsPerKind is widened to int64 for use as a ReadInteger bound.
constexpr auto kMaxChannels = static_cast<std::int64_t>(kMaxChannelsPerKind);

// The defaults follow the derivation rule below for a count of 0: first 0 and last -1.
struct Triple {
  std::int32_t count = 0;
  std::int32_t first = 0;
  std::int32_t last = -1;
};

using Members = std::map<std::string, const JsonNode*>;

// The members a channel kind may give beyond count, first and last.
std::set<std::string> ExtraMembers(ChannelKind kind) {
  // These extra members are allowed only for their kind, so "closed" under "leds" is rejected as
  // an unknown member.
  switch (kind) {
    case ChannelKind::Switch:
      return {"closed", "chattering", "bounces", "silent"};
    case ChannelKind::Led:
      return {"dead"};
    case ChannelKind::SevenSegment:
    case ChannelKind::Dataline:
    case ChannelKind::Servo:
      return {};
  }
  return {};
}

// {"count": n, "first": f, "last": l}: first defaults to 0 and last to first + count - 1.
// Hands back every member in members, for what a kind gives beyond the three.
Triple ReadChannels(const JsonNode& node, const std::string& what, ChannelKind kind,
                    Members& members) {
  std::set<std::string> allowed = ExtraMembers(kind);
  allowed.insert({"count", "first", "last"});
  // members is an out-parameter, so the caller can read a kind's extra members from the same map.
  members = ReadMembers(node, what, allowed);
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
    // The sum is done in int64 so that first = INT32_MAX with count 2 gives INT32_MAX + 1 and
    // fails here rather than wrapping.
    const std::int64_t derived = std::int64_t{c.first} + c.count - 1;
    if (derived > kI32Max) throw JsonFault(count->at, what + ": first + count - 1 is too large");
    c.last = static_cast<std::int32_t>(derived);
  }
  // An explicit last may disagree with count, so the span of all three is limited again. The fault
  // points at "last" when it was given, since it set the span.
  if (RangeOf(c.count, c.first, c.last).Size() > kMaxChannelsPerKind) {
    throw JsonFault(
        last != nullptr ? last->at : node.at,
        what + ": first..last spans more than " + std::to_string(kMaxChannels) + " channels");
  }
  return c;
}

// A list of channel numbers (what is "boards[0].switches.closed"), each in range and each
// once; ascending. A channel already in taken (another list of the same kind) is an error.
std::vector<std::int32_t> ReadChannelList(const JsonNode& node, const std::string& what,
                                          const ChannelRange& range, const char* channel,
                                          const char* channels, std::set<std::int32_t>& taken) {
  ExpectKind(node, JsonNode::Kind::Array, what);
  std::set<std::int32_t> seen;
  for (const JsonNode& item : node.items) {
    // Items are named what + "[]", with no index.
    const auto number = static_cast<std::int32_t>(ReadInteger(item, what + "[]", kI32Min, kI32Max));
    const std::string named = what + ": " + channel + " " + std::to_string(number);
    if (!range.Contains(number)) {
      throw JsonFault(item.at, named + " is not one of the board's " + channels);
    }
    if (!seen.insert(number).second) throw JsonFault(item.at, named + " is listed twice");
    // taken is shared across lists of one kind: ReadSwitchLists gives "closed" its own set but
    // makes "chattering" and "silent" share one, so a switch may be both closed and chattering,
    // but not both chattering and silent.
    if (!taken.insert(number).second) {
      throw JsonFault(item.at, named + " already has another fault");
    }
  }
  // The set yields the numbers ascending, and duplicates were already rejected.
  return {seen.begin(), seen.end()};
}

// The switches' closed positions and faults.
void ReadSwitchLists(const Members& members, const std::string& what, const BOARDCAPS& caps,
                     BoardConfig& config) {
  const ChannelRange range = Channels(caps, ChannelKind::Switch);
  if (const JsonNode* closed = FindMember(members, "closed")) {
    std::set<std::int32_t> own;
    config.closedSwitches =
        ReadChannelList(*closed, what + ".closed", range, "switch", "switches", own);
  }
  std::set<std::int32_t> faulty;
  if (const JsonNode* chattering = FindMember(members, "chattering")) {
    config.chatteringSwitches =
        ReadChannelList(*chattering, what + ".chattering", range, "switch", "switches", faulty);
    // The default bounce count applies only when "chattering" is given, and a later "bounces"
    // overrides it.
    config.chatterBounces = kDefaultChatterBounces;
  }
  if (const JsonNode* bounces = FindMember(members, "bounces")) {
    // An empty "chattering" array also makes "bounces" fail.
    if (config.chatteringSwitches.empty()) {
      throw JsonFault(bounces->at, what + ".bounces needs \"chattering\"");
    }
    config.chatterBounces = static_cast<std::int32_t>(
        ReadInteger(*bounces, what + ".bounces", 1, corvala::sim::kMaxChatterBounces));
  }
  if (const JsonNode* silent = FindMember(members, "silent")) {
    config.silentSwitches =
        ReadChannelList(*silent, what + ".silent", range, "switch", "switches", faulty);
  }
}

// Steps run in this order: identifier, handle, text fields, channel kinds in kChannelKinds order,
// controls, features, updateLevel, then analog. Controls need the switch triple and closed list
// set first. Analog comes after features because features replaces dwFeatures, and analog then ORs
// its bit in.
corvala::sim::BoardConfig ReadBoard(const JsonNode& node, const std::string& what) {
  const auto members = ReadMembers(
      node, what,
      {"identifier", "handle", "type", "date", "leds", "switches", "digits", "datalines", "servos",
       "analog", "features", "updateLevel", "encoders", "selectors", "toggles"});
  BoardConfig config;
  BOARDCAPS& caps = config.caps;

  const JsonNode* identifier = FindMember(members, "identifier");
  if (identifier == nullptr) throw JsonFault(node.at, what + " needs \"identifier\"");
  config.identifier = Text(*identifier, what + ".identifier", 1, CORVALA_SIM_MAX_IDENTIFIER);
  if (const JsonNode* handle = FindMember(members, "handle")) {
    // Handles run from 1 to 0xFFFFFFFF; 0 means none was given, and ReadRack assigns one later.
    config.handle =
        static_cast<CorvalaHandle>(ReadInteger(*handle, what + ".handle", 1, 0xFFFFFFFF));
  }
  if (const JsonNode* type = FindMember(members, "type")) {
    // The length limit is the whole field's size, and an empty text is allowed.
    SetFixedFieldText(caps.szBoardType, Text(*type, what + ".type", 0, sizeof caps.szBoardType));
  }
  if (const JsonNode* date = FindMember(members, "date")) {
    SetFixedFieldText(caps.szManufactureDate,
                      Text(*date, what + ".date", 0, sizeof caps.szManufactureDate));
  }
  for (const ChannelKindFields& kind : kChannelKinds) {
    const JsonNode* channels = FindMember(members, kind.name);
    if (channels == nullptr) continue;
    const std::string kindWhat = what + "." + kind.name;
    Members channelMembers;
    const Triple c = ReadChannels(*channels, kindWhat, kind.kind, channelMembers);
    SetChannels(caps, kind.kind, c.count, c.first, c.last);
    if (kind.kind == ChannelKind::Switch) ReadSwitchLists(channelMembers, kindWhat, caps, config);
    if (kind.kind == ChannelKind::Led) {
      if (const JsonNode* dead = FindMember(channelMembers, "dead")) {
        std::set<std::int32_t> faulty;
        // Dead LEDs use a fresh set, so only duplicates within this one list are faults.
        config.deadLeds = ReadChannelList(*dead, kindWhat + ".dead",
                                          Channels(caps, ChannelKind::Led), "LED", "LEDs", faulty);
      }
    }
  }
  // Runs after the channel loop, because controls read the switch range and closedSwitches.
  corvala::sim::ReadControls(members, what, config);
  if (const JsonNode* features = FindMember(members, "features")) {
    // features replaces dwFeatures as a whole.
    caps.dwFeatures =
        static_cast<std::uint32_t>(ReadInteger(*features, what + ".features", 0, 0xFFFFFFFF));
  }
  if (const JsonNode* level = FindMember(members, "updateLevel")) {
    caps.nUpdateLevel =
        static_cast<std::int32_t>(ReadInteger(*level, what + ".updateLevel", kI32Min, kI32Max));
  }
  if (const JsonNode* analog = FindMember(members, "analog")) {
    const auto analogMembers = ReadMembers(*analog, what + ".analog", {"value", "jitter", "sweep"});
    // The analog bit is set whenever "analog" is given, even as an empty object.
    caps.dwFeatures |= CORVALA_FEATURE_ANALOG;
    if (const JsonNode* value = FindMember(analogMembers, "value")) {
      config.analogValue = static_cast<std::int32_t>(
          ReadInteger(*value, what + ".analog.value", 0, CORVALA_SIM_ANALOG_MAX));
    }
    if (const JsonNode* jitter = FindMember(analogMembers, "jitter")) {
      config.analogJitter = static_cast<std::int32_t>(
          ReadInteger(*jitter, what + ".analog.jitter", 0, CORVALA_SIM_ANALOG_MAX));
    }
    if (const JsonNode* sweep = FindMember(analogMembers, "sweep")) {
      ExpectKind(*sweep, JsonNode::Kind::Boolean, what + ".analog.sweep");
      config.analogSweep = sweep->boolean;
    }
  } else if ((caps.dwFeatures & CORVALA_FEATURE_ANALOG) != 0) {
    throw JsonFault(node.at,
                    what + ": the analog feature bit is set by \"analog\", not by features");
  }
  return config;
}

std::vector<BoardConfig> ReadRack(const JsonNode& root) {
  const auto members = ReadMembers(root, "the rack", {"version", "boards"});
  // "version" is optional, but when given it must be exactly 1; the value read is discarded.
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
  // The total across boards is summed in uint64 and checked after each board, so the fault points
  // at the board that crosses the limit.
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
    // Identifiers must be unique across the rack; only the map's keys are used.
    if (!identifiers.emplace(board.identifier, node.at).second) {
      throw JsonFault(node.at, "boards[" + std::to_string(i) + "]: identifier \"" +
                                   board.identifier + "\" is already used");
    }
    if (board.handle != 0) explicitHandles.insert(board.handle);
    rack.push_back(std::move(board));
  }
  // Boards without a handle get the lowest ones nobody asked for, in file order.
  CorvalaHandle next = 1;
  // For example, with explicit handles {1, 3}, three boards without a handle get 2, 4 and 5.
  for (BoardConfig& board : rack) {
    if (board.handle != 0) continue;
    while (explicitHandles.count(next) != 0) ++next;
    board.handle = next++;
  }
  return rack;
}

// Builds the "name:line:column: " prefix that starts each parse error.
std::string Where(const std::string& name, JsonPosition at) {
  return name + ":" + std::to_string(at.line) + ":" + std::to_string(at.column) + ": ";
}

}  // namespace

RackFileResult ParseRackFile(std::string_view text, const std::string& name) {
  RackFileResult result;
  try {
    // ParseJsonTree and ReadRack both report problems as JsonFault, and ok is set only once
    // ReadRack has returned.
    result.boards = ReadRack(corvala::sim::ParseJsonTree(text));
    result.ok = true;
  } catch (const JsonFault& fault) {
    result.error = Where(name, fault.at) + fault.message;
  }
  return result;
}

RackFileResult ReadRackFile(const std::string& path) {
  using corvala::sim::RackFileFault;
  // Reads at most kRackFileMaxBytes; a larger file comes back as a TooLarge fault.
  corvala::sim::RackFileText file = corvala::sim::ReadRackFileText(path, kRackFileMaxBytes);
  RackFileResult result;
  // File-level faults have no position in the text, so they are reported at 1:1.
  const std::string where = path + ":1:1: ";
  switch (file.fault) {
    case RackFileFault::None:
      // The path is used as the name in parse-error prefixes.
      return ParseRackFile(file.text, path);
    case RackFileFault::Unreadable:
      result.error = where + "cannot read the rack file: " + file.detail;
      break;
    case RackFileFault::NotRegular:
      result.error =
          where + "the rack file is " +
          (file.detail.empty() ? "not a regular file" : file.detail + ", not a regular file");
      break;
    case RackFileFault::TooLarge:
      result.error =
          where + "the rack file is larger than " + std::to_string(kRackFileMaxBytes) + " bytes";
      break;
  }
  return result;
}
