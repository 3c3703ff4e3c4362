#include "RackFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "UnitBoardcaps.h"

namespace {

using corvala::sim::BoardConfig;

struct Position {
  std::size_t line = 1;
  std::size_t column = 1;
};

// Follows the parser through the text: where it is, and where the token it is reading began
// (the first character after the previous token that is not blank, ',' or ':').
struct Tracker {
  explicit Tracker(std::size_t textSize) : size(textSize) {}

  std::size_t size;      // of the whole text
  std::size_t read = 0;  // characters read so far
  Position next;         // of the next character to be read
  Position last;         // of the last character read
  char lastCharacter = '\0';
  Position tokenStart;  // of the current token
  bool latched = false;

  static bool Separator(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ',' || c == ':';
  }

  void Consume(char c) {
    if (!latched && !Separator(c)) {
      tokenStart = next;
      latched = true;
    }
    last = next;
    lastCharacter = c;
    ++read;
    if (c == '\n') {
      ++next.line;
      next.column = 1;
    } else {
      ++next.column;
    }
  }
  // The start of the token the parser has just reported; the next one is searched anew.
  Position TakeToken() {
    const Position p = latched ? tokenStart : next;
    latched = false;
    return p;
  }
  // The same for a number, whose end the parser finds by reading one character past it (unless
  // the text ends with the number): that character already begins the next token.
  Position TakeNumberToken() {
    const Position p = TakeToken();
    const bool endedInNumber =
        read == size &&
        std::string_view("0123456789+-.eE").find(lastCharacter) != std::string_view::npos;
    if (!endedInNumber && !Separator(lastCharacter)) {
      tokenStart = last;
      latched = true;
    }
    return p;
  }
  // Where the token being read began: where a fault the parser finds in it is.
  Position CurrentToken() const { return latched ? tokenStart : next; }
};

// A character iterator that tells the tracker of every character the parser takes.
class TrackingIterator {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  TrackingIterator(const char* p, Tracker* tracker) : p_(p), tracker_(tracker) {}
  reference operator*() const { return *p_; }
  TrackingIterator& operator++() {
    tracker_->Consume(*p_);
    ++p_;
    return *this;
  }
  TrackingIterator operator++(int) {
    TrackingIterator before = *this;
    ++*this;
    return before;
  }
  bool operator==(const TrackingIterator& other) const { return p_ == other.p_; }
  bool operator!=(const TrackingIterator& other) const { return p_ != other.p_; }

 private:
  const char* p_;
  Tracker* tracker_;
};

// A JSON value with the place it was written.
struct Node {
  enum class Kind { Null, Boolean, Integer, Float, String, Array, Object };
  Kind kind = Kind::Null;
  Position at;
  bool boolean = false;
  bool negative = false;        // Integer: the value is below 0
  std::uint64_t magnitude = 0;  // Integer: |value|
  bool huge = false;            // Integer: |value| does not fit 64 bits (magnitude unused)
  std::string text;             // String
  // Array: the items. Object: the members' values, in file order, named by keys. (Names and
  // values apart: a std::pair holding a Node would need Node complete right here.)
  std::vector<Node> items;
  std::vector<std::string> keys;
};

Node MakeNode(Node::Kind kind, Position at) {
  Node n;
  n.kind = kind;
  n.at = at;
  return n;
}

class Fault {
 public:
  Fault(Position at, std::string message) : at_(at), message_(std::move(message)) {}
  Position at_;
  std::string message_;
};

constexpr std::size_t kMaxDepth = 32;

// Builds the tree of Nodes from the parser's events.
class TreeBuilder {
 public:
  using json = nlohmann::json;

  explicit TreeBuilder(Tracker& tracker) : tracker_(tracker) {}

  bool null() { return Value(MakeNode(Node::Kind::Null, tracker_.TakeToken())); }
  bool boolean(bool value) {
    Node n = MakeNode(Node::Kind::Boolean, tracker_.TakeToken());
    n.boolean = value;
    return Value(std::move(n));
  }
  bool number_integer(json::number_integer_t value) {
    Node n = MakeNode(Node::Kind::Integer, tracker_.TakeNumberToken());
    n.negative = value < 0;
    n.magnitude = value < 0 ? static_cast<std::uint64_t>(-(value + 1)) + 1
                            : static_cast<std::uint64_t>(value);
    return Value(std::move(n));
  }
  bool number_unsigned(json::number_unsigned_t value) {
    Node n = MakeNode(Node::Kind::Integer, tracker_.TakeNumberToken());
    n.magnitude = value;
    return Value(std::move(n));
  }
  bool number_float(json::number_float_t, const json::string_t& token) {
    // The parser reads an integer too large for 64 bits as a fraction; it is still an integer.
    const bool integer = token.find_first_of(".eE") == std::string::npos;
    Node n =
        MakeNode(integer ? Node::Kind::Integer : Node::Kind::Float, tracker_.TakeNumberToken());
    n.huge = integer;
    n.negative = integer && token.starts_with('-');
    return Value(std::move(n));
  }
  bool string(json::string_t& value) {
    Node n = MakeNode(Node::Kind::String, tracker_.TakeToken());
    n.text = std::move(value);
    return Value(std::move(n));
  }
  bool binary(json::binary_t&) { return Value(MakeNode(Node::Kind::Null, tracker_.TakeToken())); }
  bool start_object(std::size_t) { return Open(Node::Kind::Object); }
  bool key(json::string_t& name) {
    const Position at = tracker_.TakeToken();
    const Node& object = *stack_.back();
    for (const std::string& key : object.keys) {
      if (key == name) {
        fault_ = Fault(at, "\"" + name + "\" is given twice");
        return false;
      }
    }
    pendingKey_ = std::move(name);
    return true;
  }
  bool end_object() { return Close(); }
  bool start_array(std::size_t) { return Open(Node::Kind::Array); }
  bool end_array() { return Close(); }
  bool parse_error(std::size_t, const std::string& token, const nlohmann::detail::exception& e) {
    std::string message = e.what();
    if (dynamic_cast<const nlohmann::detail::out_of_range*>(&e) != nullptr) {
      // A number beyond what a double holds (1e400).
      message = "the number " + token + " is too large";
    } else {
      // Keep the parser's own explanation, neither its "[json.exception...]" tag nor its
      // position (we give ours).
      if (message.starts_with("[json.exception.")) {
        const std::size_t tagEnd = message.find("] ");
        if (tagEnd != std::string::npos) message = message.substr(tagEnd + 2);
      }
      const std::size_t colon = message.find(": ");
      if (colon != std::string::npos && message.starts_with("parse error")) {
        message = message.substr(colon + 2);
      }
      // What the parser last read is where the position points; its own excerpt of it runs
      // back over earlier tokens and misleads.
      const std::string lastRead = "; last read: '";
      if (const std::size_t from = message.find(lastRead); from != std::string::npos) {
        const std::size_t to = message.find("'; ", from + lastRead.size());
        message.erase(from, to == std::string::npos ? std::string::npos : to + 1 - from);
      }
    }
    fault_ = Fault(tracker_.CurrentToken(), message);
    return false;
  }

  Node& Root() { return root_; }
  const std::optional<Fault>& Failure() const { return fault_; }

 private:
  // Places a finished value where the parser is: the root, an array item or an object member.
  Node* Place(Node node) {
    if (stack_.empty()) {
      root_ = std::move(node);
      return &root_;
    }
    Node& parent = *stack_.back();
    if (parent.kind == Node::Kind::Object) parent.keys.push_back(std::move(pendingKey_));
    parent.items.push_back(std::move(node));
    return &parent.items.back();
  }
  bool Value(Node node) {
    Place(std::move(node));
    return true;
  }
  bool Open(Node::Kind kind) {
    const Position at = tracker_.TakeToken();
    if (stack_.size() >= kMaxDepth) {
      fault_ = Fault(at, "nested too deeply");
      return false;
    }
    Node n;
    n.kind = kind;
    n.at = at;
    // Open containers are never moved: only the innermost one grows.
    stack_.push_back(Place(std::move(n)));
    return true;
  }
  bool Close() {
    tracker_.TakeToken();
    stack_.pop_back();
    return true;
  }

  Tracker& tracker_;
  Node root_;
  std::vector<Node*> stack_;
  std::string pendingKey_;
  std::optional<Fault> fault_;
};

// --- reading the tree -------------------------------------------------------------------

const char* KindName(Node::Kind kind) {
  switch (kind) {
    case Node::Kind::Null:
      return "null";
    case Node::Kind::Boolean:
      return "a boolean";
    case Node::Kind::Integer:
      return "an integer";
    case Node::Kind::Float:
      return "a fraction";
    case Node::Kind::String:
      return "a string";
    case Node::Kind::Array:
      return "an array";
    case Node::Kind::Object:
      return "an object";
  }
  return "a value";
}

void Expect(const Node& node, Node::Kind kind, const std::string& what) {
  if (node.kind != kind) {
    throw Fault(node.at, what + " must be " + KindName(kind) + ", not " + KindName(node.kind));
  }
}

std::int64_t Integer(const Node& node, const std::string& what, std::int64_t low,
                     std::int64_t high) {
  Expect(node, Node::Kind::Integer, what);
  if (node.huge) {
    throw Fault(node.at, what + " is too " + (node.negative ? "small" : "large") +
                             ": it must be from " + std::to_string(low) + " to " +
                             std::to_string(high));
  }
  bool inRange = false;
  std::int64_t value = 0;
  if (node.negative) {
    inRange = low < 0 && node.magnitude <= static_cast<std::uint64_t>(-(low + 1)) + 1;
    if (inRange) value = -static_cast<std::int64_t>(node.magnitude - 1) - 1;
  } else {
    inRange = high >= 0 && node.magnitude <= static_cast<std::uint64_t>(high);
    if (inRange) value = static_cast<std::int64_t>(node.magnitude);
  }
  if (!inRange || value < low) {
    throw Fault(node.at,
                what + " must be from " + std::to_string(low) + " to " + std::to_string(high));
  }
  return value;
}

std::string Text(const Node& node, const std::string& what, std::size_t minLength,
                 std::size_t maxLength) {
  Expect(node, Node::Kind::String, what);
  if (node.text.size() < minLength || node.text.size() > maxLength) {
    throw Fault(node.at, what + " must have " + std::to_string(minLength) + " to " +
                             std::to_string(maxLength) + " characters");
  }
  for (char c : node.text) {
    if (c < '!' || c > '~') {
      throw Fault(node.at, what + " may hold only printable ASCII characters without blanks");
    }
  }
  return node.text;
}

// The members of an object, each key checked against the allowed ones.
std::map<std::string, const Node*> Members(const Node& node, const std::string& what,
                                           const std::set<std::string>& allowed) {
  Expect(node, Node::Kind::Object, what);
  std::map<std::string, const Node*> members;
  for (std::size_t i = 0; i < node.keys.size(); ++i) {
    const std::string& key = node.keys[i];
    const Node& value = node.items[i];
    if (allowed.count(key) == 0) throw Fault(value.at, what + " has no member \"" + key + "\"");
    members[key] = &value;
  }
  return members;
}

const Node* Find(const std::map<std::string, const Node*>& members, const std::string& key) {
  const auto it = members.find(key);
  return it == members.end() ? nullptr : it->second;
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
Triple ReadChannels(const Node& node, const std::string& what, const Node** closed) {
  std::set<std::string> allowed = {"count", "first", "last"};
  if (closed != nullptr) allowed.insert("closed");
  const auto members = Members(node, what, allowed);
  Triple c;
  const Node* count = Find(members, "count");
  if (count == nullptr) throw Fault(node.at, what + " needs \"count\"");
  c.count = static_cast<std::int32_t>(Integer(*count, what + ".count", 0, kMaxChannels));
  if (const Node* first = Find(members, "first")) {
    c.first = static_cast<std::int32_t>(Integer(*first, what + ".first", kI32Min, kI32Max));
  }
  const Node* last = Find(members, "last");
  if (last != nullptr) {
    c.last = static_cast<std::int32_t>(Integer(*last, what + ".last", kI32Min, kI32Max));
  } else {
    const std::int64_t derived = std::int64_t{c.first} + c.count - 1;
    if (derived > kI32Max) throw Fault(count->at, what + ": first + count - 1 is too large");
    c.last = static_cast<std::int32_t>(derived);
  }
  if (RangeOf(c.count, c.first, c.last).Size() > kMaxChannelsPerKind) {
    throw Fault(
        last != nullptr ? last->at : node.at,
        what + ": first..last spans more than " + std::to_string(kMaxChannels) + " channels");
  }
  if (closed != nullptr) *closed = Find(members, "closed");
  return c;
}

corvala::sim::BoardConfig ReadBoard(const Node& node, const std::string& what) {
  const auto members =
      Members(node, what,
              {"identifier", "handle", "type", "date", "leds", "switches", "digits", "datalines",
               "servos", "analog", "features", "updateLevel"});
  BoardConfig config;
  BOARDCAPS& caps = config.caps;

  const Node* identifier = Find(members, "identifier");
  if (identifier == nullptr) throw Fault(node.at, what + " needs \"identifier\"");
  config.identifier = Text(*identifier, what + ".identifier", 1, CORVALA_SIM_MAX_IDENTIFIER);
  if (const Node* handle = Find(members, "handle")) {
    config.handle = static_cast<CorvalaHandle>(Integer(*handle, what + ".handle", 1, 0xFFFFFFFF));
  }
  if (const Node* type = Find(members, "type")) {
    SetFixedFieldText(caps.szBoardType, Text(*type, what + ".type", 0, sizeof caps.szBoardType));
  }
  if (const Node* date = Find(members, "date")) {
    SetFixedFieldText(caps.szManufactureDate,
                      Text(*date, what + ".date", 0, sizeof caps.szManufactureDate));
  }
  // Only switches may list closed positions.
  const Node* closed = nullptr;
  for (const ChannelKindFields& kind : kChannelKinds) {
    const Node* channels = Find(members, kind.name);
    if (channels == nullptr) continue;
    const bool isSwitches = kind.kind == ChannelKind::Switch;
    const Triple c =
        ReadChannels(*channels, what + "." + kind.name, isSwitches ? &closed : nullptr);
    SetChannels(caps, kind.kind, c.count, c.first, c.last);
  }
  if (const Node* features = Find(members, "features")) {
    caps.dwFeatures =
        static_cast<std::uint32_t>(Integer(*features, what + ".features", 0, 0xFFFFFFFF));
  }
  if (const Node* level = Find(members, "updateLevel")) {
    caps.nUpdateLevel =
        static_cast<std::int32_t>(Integer(*level, what + ".updateLevel", kI32Min, kI32Max));
  }
  if (const Node* analog = Find(members, "analog")) {
    const auto analogMembers = Members(*analog, what + ".analog", {"value"});
    caps.dwFeatures |= CORVALA_FEATURE_ANALOG;
    if (const Node* value = Find(analogMembers, "value")) {
      config.analogValue = static_cast<std::int32_t>(
          Integer(*value, what + ".analog.value", 0, CORVALA_SIM_ANALOG_MAX));
    }
  } else if ((caps.dwFeatures & CORVALA_FEATURE_ANALOG) != 0) {
    throw Fault(node.at, what + ": the analog feature bit is set by \"analog\", not by features");
  }
  if (closed != nullptr) {
    Expect(*closed, Node::Kind::Array, what + ".switches.closed");
    const ChannelRange switches = Channels(caps, ChannelKind::Switch);
    std::set<std::int32_t> seen;
    for (const Node& item : closed->items) {
      const auto number =
          static_cast<std::int32_t>(Integer(item, what + ".switches.closed[]", kI32Min, kI32Max));
      if (!switches.Contains(number)) {
        throw Fault(item.at, what + ".switches.closed: switch " + std::to_string(number) +
                                 " is not one of the board's switches");
      }
      if (!seen.insert(number).second) {
        throw Fault(item.at, what + ".switches.closed: switch " + std::to_string(number) +
                                 " is listed twice");
      }
    }
    config.closedSwitches.assign(seen.begin(), seen.end());
  }
  return config;
}

std::vector<BoardConfig> ReadRack(const Node& root) {
  const auto members = Members(root, "the rack", {"version", "boards"});
  if (const Node* version = Find(members, "version")) Integer(*version, "version", 1, 1);
  const Node* boards = Find(members, "boards");
  if (boards == nullptr) throw Fault(root.at, "the rack needs \"boards\"");
  Expect(*boards, Node::Kind::Array, "boards");
  if (boards->items.size() > CORVALA_SIM_MAX_BOARDS) {
    throw Fault(boards->at, "more than " + std::to_string(CORVALA_SIM_MAX_BOARDS) + " boards");
  }
  std::vector<BoardConfig> rack;
  std::map<std::string, Position> identifiers;
  std::set<CorvalaHandle> explicitHandles;
  std::uint64_t channels = 0;
  for (std::size_t i = 0; i < boards->items.size(); ++i) {
    const Node& node = boards->items[i];
    BoardConfig board = ReadBoard(node, "boards[" + std::to_string(i) + "]");
    channels += corvala::sim::ChannelsWithState(board.caps);
    if (channels > CORVALA_SIM_MAX_RACK_CHANNELS) {
      throw Fault(node.at, "boards[" + std::to_string(i) + "]: the rack has more than " +
                               std::to_string(CORVALA_SIM_MAX_RACK_CHANNELS) +
                               " LEDs, switches, digits and data lines in all");
    }
    if (!identifiers.emplace(board.identifier, node.at).second) {
      throw Fault(node.at, "boards[" + std::to_string(i) + "]: identifier \"" + board.identifier +
                               "\" is already used");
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

std::string Where(const std::string& name, Position at) {
  return name + ":" + std::to_string(at.line) + ":" + std::to_string(at.column) + ": ";
}

}  // namespace

RackFileResult ParseRackFile(std::string_view text, const std::string& name) {
  RackFileResult result;
  Tracker tracker(text.size());
  TreeBuilder builder(tracker);
  const TrackingIterator begin(text.data(), &tracker);
  const TrackingIterator end(text.data() + text.size(), &tracker);
  const bool parsed = nlohmann::json::sax_parse(begin, end, &builder);
  if (!parsed || builder.Failure()) {
    const Fault fault = builder.Failure().value_or(Fault(tracker.next, "not valid JSON"));
    result.error = Where(name, fault.at_) + fault.message_;
    return result;
  }
  try {
    result.boards = ReadRack(builder.Root());
    result.ok = true;
  } catch (const Fault& fault) {
    result.error = Where(name, fault.at_) + fault.message_;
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
