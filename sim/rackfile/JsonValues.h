// Typed reads of a JsonTree's values. Each checks what a value must be and otherwise throws
// JsonFault at the value's place, naming it by what ("boards[0].leds.count").
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "JsonTree.h"

namespace corvala::sim {

// Throws unless node is of kind ("<what> must be an integer, not a string").
void ExpectKind(const JsonNode& node, JsonNode::Kind kind, const std::string& what);

// The integer node holds, which must be from low to high. A number beyond a double's range
// (1e400) is out of that range, written as a fraction or not.
std::int64_t ReadInteger(const JsonNode& node, const std::string& what, std::int64_t low,
                         std::int64_t high);

// The members of an object by key, each key checked against the allowed ones.
std::map<std::string, const JsonNode*> ReadMembers(const JsonNode& node, const std::string& what,
                                                   const std::set<std::string>& allowed);

// The member named key, or null when the object does not give it.
const JsonNode* FindMember(const std::map<std::string, const JsonNode*>& members,
                           const std::string& key);

}  // namespace corvala::sim
