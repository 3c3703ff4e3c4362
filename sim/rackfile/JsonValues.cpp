/*
 * Implements the typed reads over a parsed JsonNode tree. Each read checks a value's kind or range
 * and throws JsonFault at that value's position, with a message that starts from the caller's
 * what. Object members are read in two steps: ReadMembers checks every key against an allowed set
 * and maps each key to a pointer into the tree, then FindMember looks keys up and gives null for
 * absent ones. The map only points into the tree, so the tree must outlive it.
 */
#include "JsonValues.h"

namespace corvala::sim {
namespace {

// Gives a noun with its article for use in messages, and calls a Float "a fraction"; the final
// return covers a value outside the enum.
const char* KindName(JsonNode::Kind kind) {
  switch (kind) {
    case JsonNode::Kind::Null:
      return "null";
    case JsonNode::Kind::Boolean:
      return "a boolean";
    case JsonNode::Kind::Integer:
      return "an integer";
    case JsonNode::Kind::Float:
      return "a fraction";
    case JsonNode::Kind::String:
      return "a string";
    case JsonNode::Kind::Array:
      return "an array";
    case JsonNode::Kind::Object:
      return "an object";
  }
  return "a value";
}

}  // namespace

void ExpectKind(const JsonNode& node, JsonNode::Kind kind, const std::string& what) {
  if (node.kind != kind) {
    throw JsonFault(node.at, what + " must be " + KindName(kind) + ", not " + KindName(node.kind));
  }
}

std::int64_t ReadInteger(const JsonNode& node, const std::string& what, std::int64_t low,
                         std::int64_t high) {
  // A number beyond a double's range is no integer's value, whether written with an exponent
  // or not: too large (or small) for what it gives.
  if (node.kind != JsonNode::Kind::Float || !node.huge) {
    ExpectKind(node, JsonNode::Kind::Integer, what);
  }
  if (node.huge) {
    throw JsonFault(node.at, what + " is too " + (node.negative ? "small" : "large") +
                                 ": it must be from " + std::to_string(low) + " to " +
                                 std::to_string(high));
  }
  bool inRange = false;
  std::int64_t value = 0;
  if (node.negative) {
    // Tests magnitude <= -low without negating low directly: for low = INT64_MIN, -(low + 1) + 1
    // is 2^63, and for low = -5 it is 5.
    inRange = low < 0 && node.magnitude <= static_cast<std::uint64_t>(-(low + 1)) + 1;
    // Built as -(magnitude - 1) - 1 so that a magnitude of 2^63 yields INT64_MIN without overflow.
    if (inRange) value = -static_cast<std::int64_t>(node.magnitude - 1) - 1;
  } else {
    inRange = high >= 0 && node.magnitude <= static_cast<std::uint64_t>(high);
    if (inRange) value = static_cast<std::int64_t>(node.magnitude);
  }
  // value < low rejects a positive value below a positive low, such as 0 when low is 1.
  if (!inRange || value < low) {
    throw JsonFault(node.at,
                    what + " must be from " + std::to_string(low) + " to " + std::to_string(high));
  }
  return value;
}

std::map<std::string, const JsonNode*> ReadMembers(const JsonNode& node, const std::string& what,
                                                   const std::set<std::string>& allowed) {
  ExpectKind(node, JsonNode::Kind::Object, what);
  std::map<std::string, const JsonNode*> members;
  for (std::size_t i = 0; i < node.keys.size(); ++i) {
    const std::string& key = node.keys[i];
    const JsonNode& value = node.items[i];
    // An unknown key is reported at its value's position.
    if (allowed.count(key) == 0) throw JsonFault(value.at, what + " has no member \"" + key + "\"");
    members[key] = &value;
  }
  return members;
}

const JsonNode* FindMember(const std::map<std::string, const JsonNode*>& members,
                           const std::string& key) {
  const auto it = members.find(key);
  return it == members.end() ? nullptr : it->second;
}

}  // namespace corvala::sim
