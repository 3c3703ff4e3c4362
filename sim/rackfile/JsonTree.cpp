#include "JsonTree.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <map>
#include <optional>
#include <utility>

#include <nlohmann/json.hpp>

namespace corvala::sim {
namespace {

// Follows the parser through the text: where it is, and where the token it is reading began
// (the first character after the previous token that is not blank, ',' or ':').
struct Tracker {
  explicit Tracker(std::size_t textSize) : size(textSize) {}

  std::size_t size;      // of the whole text
  std::size_t read = 0;  // characters read so far
  JsonPosition next;     // of the next character to be read
  JsonPosition last;     // of the last character read
  std::size_t lastOffset = 0;
  char lastCharacter = '\0';
  JsonPosition tokenStart;  // of the current token
  std::size_t tokenOffset = 0;
  bool latched = false;
  std::size_t takenOffset = 0;  // of the token last taken, from the text's start

  static bool Separator(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ',' || c == ':';
  }

  void Consume(char c) {
    if (!latched && !Separator(c)) {
      tokenStart = next;
      tokenOffset = read;
      latched = true;
    }
    last = next;
    lastOffset = read;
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
  JsonPosition TakeToken() {
    const JsonPosition p = latched ? tokenStart : next;
    takenOffset = latched ? tokenOffset : read;
    latched = false;
    return p;
  }
  // The same for a number, whose end the parser finds by reading one character past it (unless
  // the text ends with the number): that character already begins the next token.
  JsonPosition TakeNumberToken() {
    const JsonPosition p = TakeToken();
    const bool endedInNumber =
        read == size &&
        std::string_view("0123456789+-.eE").find(lastCharacter) != std::string_view::npos;
    if (!endedInNumber && !Separator(lastCharacter)) {
      tokenStart = last;
      tokenOffset = lastOffset;
      latched = true;
    }
    return p;
  }
  // Where the token being read began: where a fault the parser finds in it is.
  JsonPosition CurrentToken() const { return latched ? tokenStart : next; }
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

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// The length of the JSON number text starts with; 0 when none does.
std::size_t NumberLength(std::string_view text) {
  std::size_t i = 0;
  const auto digits = [&] {
    const std::size_t from = i;
    while (i < text.size() && IsDigit(text[i])) ++i;
    return i > from;
  };
  if (i < text.size() && text[i] == '-') ++i;
  if (i < text.size() && text[i] == '0') {
    ++i;
  } else if (!digits()) {
    return 0;
  }
  if (i < text.size() && text[i] == '.') {
    ++i;
    if (!digits()) return 0;
  }
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (!digits()) return 0;
  }
  return i;
}

// Whether the parser finds number beyond what a double holds. It converts as the parser does:
// strtod, with the current locale's decimal point.
bool BeyondDouble(std::string_view number) {
  const std::size_t integerDigits = number.find_first_of(".eE") == std::string_view::npos
                                        ? number.size() - (number.starts_with('-') ? 1 : 0)
                                        : std::string_view::npos;
  // Without a fraction or an exponent, fewer than 309 digits stay below DBL_MAX (1.8e308).
  if (integerDigits < 309) return false;
  std::string text(number);
  const std::lconv* locale = std::localeconv();
  const char point = locale->decimal_point == nullptr ? '.' : *locale->decimal_point;
  std::replace(text.begin(), text.end(), '.', point);
  return std::isinf(std::strtod(text.c_str(), nullptr));
}

// Numbers beyond what a double holds (1e400, 400 nines) stop the parser at once, before the
// reads of JsonValues.h could say whose value one is and what it must be. So the parser reads
// each as a 0 padded with blanks to the number's length (every later place stays where it is),
// and the node of that 0 is marked huge.
class HugeNumbers {
 public:
  struct Number {
    bool negative = false;
    bool integer = false;  // written without a fraction or an exponent
  };

  explicit HugeNumbers(std::string_view text) : original_(text) {
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const char c = text[i];
      if (inString) {
        if (c == '\\') {
          ++i;
        } else if (c == '"') {
          inString = false;
        }
        continue;
      }
      if (c == '"') {
        inString = true;
        continue;
      }
      if (c != '-' && !IsDigit(c)) continue;
      // Where the text is no JSON, the parser stops at or before what is found here.
      const std::size_t length = NumberLength(text.substr(i));
      if (length == 0) continue;
      const std::string_view number = text.substr(i, length);
      if (BeyondDouble(number)) {
        if (numbers_.empty()) replaced_.assign(text);
        // Overwritten in place: the same length, so every later offset stays.
        replaced_[i] = '0';
        std::fill_n(replaced_.begin() + static_cast<std::ptrdiff_t>(i + 1), length - 1, ' ');
        numbers_[i] = {number.starts_with('-'),
                       number.find_first_of(".eE") == std::string_view::npos};
      }
      i += length - 1;
    }
  }

  // What the parser reads.
  std::string_view Text() const { return numbers_.empty() ? original_ : replaced_; }
  // The huge number whose token began at offset, if it is one.
  const Number* At(std::size_t offset) const {
    if (numbers_.empty()) return nullptr;
    const auto it = numbers_.find(offset);
    return it == numbers_.end() ? nullptr : &it->second;
  }

 private:
  std::string_view original_;
  std::string replaced_;
  std::map<std::size_t, Number> numbers_;
};

JsonNode MakeNode(JsonNode::Kind kind, JsonPosition at) {
  JsonNode n;
  n.kind = kind;
  n.at = at;
  return n;
}

// Builds the tree of Nodes from the parser's events.
class TreeBuilder {
 public:
  using json = nlohmann::json;

  TreeBuilder(Tracker& tracker, const HugeNumbers& huge) : tracker_(tracker), huge_(huge) {}

  bool null() { return Value(MakeNode(JsonNode::Kind::Null, tracker_.TakeToken())); }
  bool boolean(bool value) {
    JsonNode n = MakeNode(JsonNode::Kind::Boolean, tracker_.TakeToken());
    n.boolean = value;
    return Value(std::move(n));
  }
  bool number_integer(json::number_integer_t value) {
    JsonNode n = MakeNode(JsonNode::Kind::Integer, tracker_.TakeNumberToken());
    n.negative = value < 0;
    n.magnitude = value < 0 ? static_cast<std::uint64_t>(-(value + 1)) + 1
                            : static_cast<std::uint64_t>(value);
    return Value(std::move(n));
  }
  bool number_unsigned(json::number_unsigned_t value) {
    JsonNode n = MakeNode(JsonNode::Kind::Integer, tracker_.TakeNumberToken());
    if (const HugeNumbers::Number* huge = huge_.At(tracker_.takenOffset)) {
      // The 0 that stands for a number beyond a double's range.
      n.kind = huge->integer ? JsonNode::Kind::Integer : JsonNode::Kind::Float;
      n.huge = true;
      n.negative = huge->negative;
    } else {
      n.magnitude = value;
    }
    return Value(std::move(n));
  }
  bool number_float(json::number_float_t, const json::string_t& token) {
    // The parser reads an integer too large for 64 bits as a fraction; it is still an integer.
    const bool integer = token.find_first_of(".eE") == std::string::npos;
    JsonNode n = MakeNode(integer ? JsonNode::Kind::Integer : JsonNode::Kind::Float,
                          tracker_.TakeNumberToken());
    n.huge = integer;
    n.negative = integer && token.starts_with('-');
    return Value(std::move(n));
  }
  bool string(json::string_t& value) {
    JsonNode n = MakeNode(JsonNode::Kind::String, tracker_.TakeToken());
    n.text = std::move(value);
    return Value(std::move(n));
  }
  bool binary(json::binary_t&) {
    return Value(MakeNode(JsonNode::Kind::Null, tracker_.TakeToken()));
  }
  bool start_object(std::size_t) { return Open(JsonNode::Kind::Object); }
  bool key(json::string_t& name) {
    const JsonPosition at = tracker_.TakeToken();
    const JsonNode& object = *stack_.back();
    for (const std::string& key : object.keys) {
      if (key == name) {
        fault_ = JsonFault(at, "\"" + name + "\" is given twice");
        return false;
      }
    }
    pendingKey_ = std::move(name);
    return true;
  }
  bool end_object() { return Close(); }
  bool start_array(std::size_t) { return Open(JsonNode::Kind::Array); }
  bool end_array() { return Close(); }
  bool parse_error(std::size_t, const std::string& token, const nlohmann::detail::exception& e) {
    std::string message = e.what();
    if (dynamic_cast<const nlohmann::detail::out_of_range*>(&e) != nullptr) {
      // A number beyond what a double holds that HugeNumbers did not find.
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
    fault_ = JsonFault(tracker_.CurrentToken(), message);
    return false;
  }

  JsonNode& Root() { return root_; }
  const std::optional<JsonFault>& Failure() const { return fault_; }

 private:
  // Places a finished value where the parser is: the root, an array item or an object member.
  JsonNode* Place(JsonNode node) {
    if (stack_.empty()) {
      root_ = std::move(node);
      return &root_;
    }
    JsonNode& parent = *stack_.back();
    if (parent.kind == JsonNode::Kind::Object) parent.keys.push_back(std::move(pendingKey_));
    parent.items.push_back(std::move(node));
    return &parent.items.back();
  }
  bool Value(JsonNode node) {
    Place(std::move(node));
    return true;
  }
  bool Open(JsonNode::Kind kind) {
    const JsonPosition at = tracker_.TakeToken();
    if (stack_.size() >= kJsonMaxDepth) {
      fault_ = JsonFault(at, "nested too deeply");
      return false;
    }
    JsonNode n;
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
  const HugeNumbers& huge_;
  JsonNode root_;
  std::vector<JsonNode*> stack_;
  std::string pendingKey_;
  std::optional<JsonFault> fault_;
};

}  // namespace

JsonNode ParseJsonTree(std::string_view text) {
  const HugeNumbers huge(text);
  const std::string_view input = huge.Text();
  Tracker tracker(input.size());
  TreeBuilder builder(tracker, huge);
  const TrackingIterator begin(input.data(), &tracker);
  const TrackingIterator end(input.data() + input.size(), &tracker);
  const bool parsed = nlohmann::json::sax_parse(begin, end, &builder);
  if (!parsed || builder.Failure()) {
    throw builder.Failure().value_or(JsonFault(tracker.next, "not valid JSON"));
  }
  return std::move(builder.Root());
}

}  // namespace corvala::sim
