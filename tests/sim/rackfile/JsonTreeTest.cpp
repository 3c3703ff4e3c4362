// The JSON reader: every value is placed at the line and column where its token begins.
#include "JsonTree.h"

#include <gtest/gtest.h>

#include <string>

#include "support/RowName.h"

namespace {

using corvala::sim::JsonNode;

// Gives the word used in the expected strings for each kind; Float prints as "fraction". The
// trailing return covers values outside the listed enumerators.
const char* KindWord(JsonNode::Kind kind) {
  switch (kind) {
    case JsonNode::Kind::Null:
      return "null";
    case JsonNode::Kind::Boolean:
      return "boolean";
    case JsonNode::Kind::Integer:
      return "integer";
    case JsonNode::Kind::Float:
      return "fraction";
    case JsonNode::Kind::String:
      return "string";
    case JsonNode::Kind::Array:
      return "array";
    case JsonNode::Kind::Object:
      return "object";
  }
  return "?";
}

// Every node of the tree in document order, as "kind@line:column".
void AppendPlaces(const JsonNode& node, std::string& out) {
  // Adds a separator only between entries, so the string has no leading space.
  if (!out.empty()) out += ' ';
  out += std::string(KindWord(node.kind)) + "@" + std::to_string(node.at.line) + ":" +
         std::to_string(node.at.column);
  // Pre-order: a node comes before its children, in item order. Object keys get no entry of their
  // own; in {"k":3} only the value 3 appears.
  for (const JsonNode& item : node.items) AppendPlaces(item, out);
}

struct PlacedText {
  std::string name;
  std::string text;
  std::string places;
  // Prints only the row's name, so failure output does not dump long inputs such as the run of 400
  // nines.
  friend void PrintTo(const PlacedText& row, std::ostream* os) { *os << row.name; }
};

class JsonTreePlaces : public testing::TestWithParam<PlacedText> {};

// Parses the row's text and compares the place string of the whole tree against the expected one.
TEST_P(JsonTreePlaces, AreWhereEachTokenBegins) {
  std::string places;
  AppendPlaces(corvala::sim::ParseJsonTree(GetParam().text), places);
  EXPECT_EQ(places, GetParam().places);
}

// Lines and columns start at 1. An integer past 64 bits keeps the integer kind, and 1e400 keeps
// the fraction kind. Worked column: 400 nines starting at column 17 end at 416, so the 2 after ",
// " lands at 419. CR LF counts as one line break, and a tab counts as one column.
INSTANTIATE_TEST_SUITE_P(
    JsonTree, JsonTreePlaces,
    testing::Values(
        PlacedText{"EveryKindOfScalar", R"([1, true, null, "x", 2.5])",
                   "array@1:1 integer@1:2 boolean@1:5 null@1:11 string@1:17 fraction@1:22"},
        PlacedText{"NumberEndsTheText", "  42", "integer@1:3"},
        // The parser reads one character past a number; a token there starts right after it.
        PlacedText{"TokensRightAfterNumbers", R"([1,[2],{"k":3}])",
                   "array@1:1 integer@1:2 array@1:4 integer@1:5 object@1:8 integer@1:13"},
        PlacedText{"NestedOverLines", "{\n  \"a\": {\"b\": [\n    -3, 4]},\n  \"c\": false\n}",
                   "object@1:1 object@2:8 array@2:14 integer@3:5 integer@3:9 boolean@4:8"},
        PlacedText{"IntegersPast64BitsStayIntegers",
                   "[-18446744073709551617, 18446744073709551616]",
                   "array@1:1 integer@1:2 integer@1:25"},
        PlacedText{"NumbersPastADouble", "[1e400, -1e400, " + std::string(400, '9') + ", 2]",
                   "array@1:1 fraction@1:2 fraction@1:9 integer@1:17 integer@1:419"},
        PlacedText{"NumberPastADoubleEndsTheText", "  -1e400", "fraction@1:3"},
        PlacedText{"CrLfAndTabs", "[\r\n\"a\",\r\n\t1e3]", "array@1:1 string@2:1 fraction@3:2"}),
    RowName());

}  // namespace
