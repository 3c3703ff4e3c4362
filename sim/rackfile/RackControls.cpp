/*
 * Reads a board's "encoders", "selectors" and "toggles" lists into config.controls. ReadControls
 * walks kKinds in order, and ReadControl reads each item: it checks the item's allowed members for
 * that kind, takes a name, then its switches, closedDirection and faults. A single Taken for the
 * board makes names unique and lets each switch belong to at most one control, and collision
 * messages name the control that claimed it first. Switch numbers are checked against config.caps
 * and closed states against config.closedSwitches, so both must be filled before ReadControls
 * runs.
 */
#include "RackControls.h"

#include <algorithm>
#include <limits>
#include <set>
#include <vector>

#include "ControlEvents.h"
#include "CorvalaSimConstants.h"
#include "JsonValues.h"
#include "UnitBoardcaps.h"

namespace corvala::sim {
namespace {

using Members = std::map<std::string, const JsonNode*>;

// These are int32 bounds widened for ReadInteger, so any int32 passes first and the caller then
// applies its own rule, with a message that names the number.
constexpr std::int64_t kI32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kI32Max = std::numeric_limits<std::int32_t>::max();

// One row per control list: member is its JSON key, noun is used in messages and default names,
// and kind is the value stored in ControlConfig::kind.
struct Kind {
  const char* member;  // "encoders"
  const char* noun;    // "encoder", also its default name
  std::int32_t kind;
};

// This order fixes the order of config.controls, because all encoders come first, then selectors,
// then toggles.
constexpr Kind kKinds[] = {{"encoders", "encoder", CORVALA_SIM_CONTROL_ENCODER},
                           {"selectors", "selector", CORVALA_SIM_CONTROL_SELECTOR},
                           {"toggles", "toggle", CORVALA_SIM_CONTROL_TOGGLE}};

// What the board's controls have taken so far: names, and each switch's control.
struct Taken {
  std::set<std::string> names;
  // Maps a switch number to its owner's description, which the "is already in" message reports.
  std::map<std::int32_t, std::string> switches;  // "encoder \"HDG\""
};

std::string Quoted(const std::string& text) {
  return "\"" + text + "\"";
}

// The name given, or the kind's default numbered from 1, unique on the board.
std::string ReadName(const Members& members, const JsonNode& node, const std::string& what,
                     const Kind& kind, std::size_t index, Taken& taken) {
  // index is the item's position within its own kind's list, so a third encoder without a name
  // becomes "encoder 3". Default names also pass the uniqueness check, so an explicit "encoder 2"
  // clashes with an unnamed second encoder.
  std::string name = std::string(kind.noun) + " " + std::to_string(index + 1);
  // A fault is reported at the control when its name is defaulted, and at the name string when it
  // is given.
  JsonPosition at = node.at;
  if (const JsonNode* given = FindMember(members, "name")) {
    ExpectKind(*given, JsonNode::Kind::String, what + ".name");
    name = given->text;
    at = given->at;
    if (name.empty() || name.size() > CORVALA_SIM_MAX_CONTROL_NAME) {
      throw JsonFault(at, what + ".name must have 1 to " +
                              std::to_string(CORVALA_SIM_MAX_CONTROL_NAME) + " characters");
    }
    // The range ' ' to '~' allows spaces in control names, unlike the board's Text fields.
    if (!std::all_of(name.begin(), name.end(), [](char c) { return c >= ' ' && c <= '~'; })) {
      throw JsonFault(at, what + ".name may hold only printable ASCII characters");
    }
  }
  // insert gives false for a name that is already taken on this board.
  if (!taken.names.insert(name).second) {
    throw JsonFault(at, what + ": name " + Quoted(name) + " is already used on this board");
  }
  return name;
}

// One switch of the control: the board's, and in no other control.
std::int32_t ReadSwitch(const JsonNode& node, const std::string& what, const ChannelRange& range,
                        const std::string& owner, Taken& taken) {
  // Reads any int32 so that a switch outside the board's range fails with its own number.
  const auto number = static_cast<std::int32_t>(ReadInteger(node, what, kI32Min, kI32Max));
  const std::string named = what + ": switch " + std::to_string(number);
  if (!range.Contains(number)) {
    throw JsonFault(node.at, named + " is not one of the board's switches");
  }
  // emplace keeps the first owner on a collision, so the message names the control that claimed
  // the switch earlier.
  const auto [place, inserted] = taken.switches.emplace(number, owner);
  if (!inserted) throw JsonFault(node.at, named + " is already in " + place->second);
  return number;
}

std::uint32_t ReadMicros(const JsonNode& node, const std::string& what) {
  // Zero is rejected; durations run from 1 to kMaxControlMicros.
  return static_cast<std::uint32_t>(ReadInteger(node, what, 1, kMaxControlMicros));
}

// A linear search through the board's closed list.
bool Closed(const BoardConfig& config, std::int32_t number) {
  return std::find(config.closedSwitches.begin(), config.closedSwitches.end(), number) !=
         config.closedSwitches.end();
}

// Only the faults that are given overwrite fields of faults; the others keep their values. A
// "bounce" object needs both count and micros, and a missing one is reported at the bounce object.
void ReadEncoderFaults(const JsonNode& node, const std::string& what, EncoderFaults& faults) {
  const Members members =
      ReadMembers(node, what, {"bounce", "dead", "swapped", "mergeBelowMicros"});
  if (const JsonNode* bounce = FindMember(members, "bounce")) {
    const std::string bounceWhat = what + ".bounce";
    const Members b = ReadMembers(*bounce, bounceWhat, {"count", "micros"});
    const JsonNode* count = FindMember(b, "count");
    if (count == nullptr) throw JsonFault(bounce->at, bounceWhat + " needs \"count\"");
    const JsonNode* micros = FindMember(b, "micros");
    if (micros == nullptr) throw JsonFault(bounce->at, bounceWhat + " needs \"micros\"");
    faults.bounceCount = static_cast<std::int32_t>(
        ReadInteger(*count, bounceWhat + ".count", 1, kMaxEncoderBounces));
    faults.bounceMicros = ReadMicros(*micros, bounceWhat + ".micros");
  }
  if (const JsonNode* dead = FindMember(members, "dead")) {
    ExpectKind(*dead, JsonNode::Kind::String, what + ".dead");
    if (dead->text != "a" && dead->text != "b") {
      throw JsonFault(dead->at, what + ".dead must be \"a\" or \"b\"");
    }
    // "a" gives 0 and "b" gives 1, the same order in which ReadControl pushes the a and b
    // switches.
    faults.deadContact = dead->text == "a" ? 0 : 1;
  }
  if (const JsonNode* swapped = FindMember(members, "swapped")) {
    ExpectKind(*swapped, JsonNode::Kind::Boolean, what + ".swapped");
    faults.swapped = swapped->boolean;
  }
  if (const JsonNode* merge = FindMember(members, "mergeBelowMicros")) {
    faults.mergeBelowMicros = ReadMicros(*merge, what + ".mergeBelowMicros");
  }
}

// positions is the selector's switch count, so 4 switches allow 0 to 3. ReadSwitchList has already
// required at least 2 switches, so positions - 1 cannot wrap.
std::int32_t ReadPosition(const JsonNode& node, const std::string& what, std::size_t positions) {
  const auto position = static_cast<std::int32_t>(ReadInteger(node, what, kI32Min, kI32Max));
  if (position < 0 || static_cast<std::size_t>(position) >= positions) {
    throw JsonFault(node.at, what + ": position " + std::to_string(position) +
                                 " is not one of the selector's positions (0 to " +
                                 std::to_string(positions - 1) + ")");
  }
  return position;
}

void ReadSelectorFaults(const JsonNode& node, const std::string& what, std::size_t positions,
                        SelectorFaults& faults) {
  const Members members = ReadMembers(node, what, {"shorted", "dead", "makeBeforeBreakMicros"});
  if (const JsonNode* shorted = FindMember(members, "shorted")) {
    const std::string shortedWhat = what + ".shorted";
    ExpectKind(*shorted, JsonNode::Kind::Array, shortedWhat);
    if (shorted->items.size() != 2) {
      throw JsonFault(shorted->at, shortedWhat + " must hold 2 positions, not " +
                                       std::to_string(shorted->items.size()));
    }
    // Both entries are named by shortedWhat alone, without an index.
    faults.shortedA = ReadPosition(shorted->items[0], shortedWhat, positions);
    faults.shortedB = ReadPosition(shorted->items[1], shortedWhat, positions);
    // A fault for a position listed twice points at the second entry.
    if (faults.shortedA == faults.shortedB) {
      throw JsonFault(
          shorted->items[1].at,
          shortedWhat + ": position " + std::to_string(faults.shortedB) + " is listed twice");
    }
    // The pair is stored ascending, so [3, 1] becomes shortedA 1 and shortedB 3.
    if (faults.shortedB < faults.shortedA) std::swap(faults.shortedA, faults.shortedB);
  }
  if (const JsonNode* dead = FindMember(members, "dead")) {
    faults.deadPosition = ReadPosition(*dead, what + ".dead", positions);
  }
  if (const JsonNode* overlap = FindMember(members, "makeBeforeBreakMicros")) {
    faults.makeBeforeBreakMicros = ReadMicros(*overlap, what + ".makeBeforeBreakMicros");
  }
}

// "switches" of a selector (2 to CORVALA_SIM_MAX_CONTROL_SWITCHES) or a toggle (2).
void ReadSwitchList(const JsonNode& node, const std::string& what, const Kind& kind,
                    const ChannelRange& range, const std::string& owner, Taken& taken,
                    ControlConfig& control) {
  ExpectKind(node, JsonNode::Kind::Array, what);
  const bool toggle = kind.kind == CORVALA_SIM_CONTROL_TOGGLE;
  // A toggle takes exactly 2 switches, and a selector takes 2 to CORVALA_SIM_MAX_CONTROL_SWITCHES.
  const std::size_t most = toggle ? 2 : CORVALA_SIM_MAX_CONTROL_SWITCHES;
  if (node.items.size() < 2 || node.items.size() > most) {
    const std::string how = toggle ? "2" : "2 to " + std::to_string(most);
    throw JsonFault(node.at, what + " must hold " + how + " switches, not " +
                                 std::to_string(node.items.size()));
  }
  // Switches keep their written order, and each one is checked against the board's range and
  // against every other control.
  for (const JsonNode& item : node.items) {
    control.switches.push_back(ReadSwitch(item, what, range, owner, taken));
  }
}

ControlConfig ReadControl(const JsonNode& node, const std::string& what, const Kind& kind,
                          std::size_t index, const BoardConfig& config, Taken& taken) {
  const bool encoder = kind.kind == CORVALA_SIM_CONTROL_ENCODER;
  // Toggles cannot give "faults", so ReadMembers rejects it before the faults branch below, and
  // only encoders accept a, b and transitionsPerDetent.
  const std::set<std::string> allowed =
      encoder ? std::set<std::string>{"name",  "a", "b", "transitionsPerDetent", "closedDirection",
                                      "faults"}
      : kind.kind == CORVALA_SIM_CONTROL_SELECTOR
          ? std::set<std::string>{"name", "switches", "closedDirection", "faults"}
          : std::set<std::string>{"name", "switches", "closedDirection"};
  const Members members = ReadMembers(node, what, allowed);
  ControlConfig control;
  control.kind = kind.kind;
  // The name is read before any switch so that owner can describe this control in switch-collision
  // messages.
  control.name = ReadName(members, node, what, kind, index, taken);
  const std::string owner = std::string(kind.noun) + " " + Quoted(control.name);
  // The switch range comes from caps, so the board's "switches" triple must already be set.
  const ChannelRange range = Channels(config.caps, ChannelKind::Switch);
  if (encoder) {
    // a is pushed before b, so switches[0] is contact a and switches[1] is contact b.
    for (const char* contact : {"a", "b"}) {
      const JsonNode* given = FindMember(members, contact);
      if (given == nullptr) throw JsonFault(node.at, what + " needs " + Quoted(contact));
      control.switches.push_back(ReadSwitch(*given, what + "." + contact, range, owner, taken));
    }
    if (const JsonNode* tpd = FindMember(members, "transitionsPerDetent")) {
      // Reads any int32 first so that a bad value fails with the list of allowed values: 1, 2 or
      // 4.
      control.transitionsPerDetent = static_cast<std::int32_t>(
          ReadInteger(*tpd, what + ".transitionsPerDetent", kI32Min, kI32Max));
      const std::int32_t t = control.transitionsPerDetent;
      if (t != 1 && t != 2 && t != 4) {
        throw JsonFault(tpd->at, what + ".transitionsPerDetent must be 1, 2 or 4");
      }
    }
  } else {
    const JsonNode* switches = FindMember(members, "switches");
    if (switches == nullptr) throw JsonFault(node.at, what + " needs \"switches\"");
    ReadSwitchList(*switches, what + ".switches", kind, range, owner, taken, control);
    std::vector<std::int32_t> closed;
    // For selectors and toggles, at most one of the control's switches may start closed; encoders
    // are not checked. For example, switches [4, 5, 6] with closed [5, 6] fails, naming 5 and 6 in
    // the control's switch order.
    for (std::int32_t n : control.switches) {
      if (Closed(config, n)) closed.push_back(n);
    }
    if (closed.size() > 1) {
      throw JsonFault(switches->at, what + ".switches: switches " + std::to_string(closed[0]) +
                                        " and " + std::to_string(closed[1]) +
                                        " are both closed; a " + kind.noun +
                                        " closes one at a time");
    }
  }
  if (const JsonNode* direction = FindMember(members, "closedDirection")) {
    // closedDirection must be 0 or 1.
    control.closedDirection =
        static_cast<std::int32_t>(ReadInteger(*direction, what + ".closedDirection", 0, 1));
  }
  if (const JsonNode* faults = FindMember(members, "faults")) {
    if (encoder) {
      ReadEncoderFaults(*faults, what + ".faults", control.encoderFaults);
    } else {
      // Only selectors reach this branch, and positions is the count of switches just read.
      ReadSelectorFaults(*faults, what + ".faults", control.switches.size(),
                         control.selectorFaults);
    }
  }
  return control;
}

}  // namespace

// Taken lives for one call, that is for one board, so names and switches may repeat across boards.
// An absent list is skipped, and default numbering restarts for each kind.
void ReadControls(const Members& members, const std::string& what, BoardConfig& config) {
  Taken taken;
  for (const Kind& kind : kKinds) {
    const JsonNode* list = FindMember(members, kind.member);
    if (list == nullptr) continue;
    const std::string listWhat = what + "." + kind.member;
    ExpectKind(*list, JsonNode::Kind::Array, listWhat);
    for (std::size_t i = 0; i < list->items.size(); ++i) {
      config.controls.push_back(ReadControl(
          list->items[i], listWhat + "[" + std::to_string(i) + "]", kind, i, config, taken));
    }
  }
}

}  // namespace corvala::sim
