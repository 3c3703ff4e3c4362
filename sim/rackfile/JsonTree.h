// A JSON reader that keeps where every value was written, so that what is wrong with a value
// can be said at its line and column.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace corvala::sim {

// Line and column, from 1.
struct JsonPosition {
  std::size_t line = 1;
  std::size_t column = 1;
};

// A JSON value with the place it was written.
struct JsonNode {
  enum class Kind { Null, Boolean, Integer, Float, String, Array, Object };
  Kind kind = Kind::Null;
  JsonPosition at;
  bool boolean = false;
  bool negative = false;        // Integer: the value is below 0
  std::uint64_t magnitude = 0;  // Integer: |value|
  // Integer: |value| does not fit 64 bits (magnitude unused). Float: |value| is beyond what a
  // double holds (1e400); negative tells its sign.
  bool huge = false;
  std::string text;  // String
  // Array: the items. Object: the members' values, in file order, named by keys. (Names and
  // values apart: a std::pair holding a JsonNode would need JsonNode complete right here.)
  std::vector<JsonNode> items;
  std::vector<std::string> keys;
};

// What is wrong, and where. ParseJsonTree and the reads of JsonValues.h throw it.
struct JsonFault {
  JsonFault(JsonPosition position, std::string text) : at(position), message(std::move(text)) {}
  JsonPosition at;
  std::string message;
};

// Arrays and objects nest at most this deep.
inline constexpr std::size_t kJsonMaxDepth = 32;

// The tree of text. Throws JsonFault, at the token where it is found, for text that is not
// JSON, an object that gives a key twice, or nesting deeper than kJsonMaxDepth.
JsonNode ParseJsonTree(std::string_view text);

}  // namespace corvala::sim
