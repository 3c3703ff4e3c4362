#include "IntText.h"

#include <cstddef>
#include <limits>

ConvertError::ConvertError(const std::string& text)
    : std::runtime_error("'" + text + "' is not a valid integer value") {}

namespace {

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Length of the hexadecimal prefix at position p ("$", "x", "X", "0x", "0X"), 0 when none.
std::size_t HexPrefixLength(const std::string& text, std::size_t p) {
  if (p >= text.size()) return 0;
  const char c = text[p];
  if (c == '$' || c == 'x' || c == 'X') return 1;
  if (c == '0' && p + 1 < text.size() && (text[p + 1] == 'x' || text[p + 1] == 'X')) return 2;
  return 0;
}

}  // namespace

std::int32_t StrToInt(const std::string& text) {
  std::size_t p = 0;
  while (p < text.size() && text[p] == ' ') ++p;

  bool negative = false;
  if (p < text.size() && (text[p] == '+' || text[p] == '-')) {
    negative = text[p] == '-';
    ++p;
  }

  if (const std::size_t prefix = HexPrefixLength(text, p); prefix != 0) {
    p += prefix;
    const std::size_t digitsStart = p;
    std::uint32_t pattern = 0;
    for (; p < text.size(); ++p) {
      const int digit = HexDigitValue(text[p]);
      if (digit < 0 || p - digitsStart == 8) throw ConvertError(text);
      pattern = (pattern << 4) | static_cast<std::uint32_t>(digit);
    }
    if (p == digitsStart) throw ConvertError(text);
    // The digits are a 32-bit pattern; negating it wraps the same way, so "-$80000000" and
    // "$80000000" both give the smallest value.
    if (negative) pattern = 0u - pattern;
    return static_cast<std::int32_t>(pattern);
  }

  const std::size_t digitsStart = p;
  // Accumulated as a magnitude so that the smallest value, whose magnitude exceeds the
  // largest, still fits.
  const std::uint64_t limit =
      negative ? std::uint64_t{1} << 31 : std::uint64_t{std::numeric_limits<std::int32_t>::max()};
  std::uint64_t magnitude = 0;
  for (; p < text.size(); ++p) {
    const char c = text[p];
    if (c < '0' || c > '9') throw ConvertError(text);
    magnitude = magnitude * 10 + static_cast<std::uint64_t>(c - '0');
    if (magnitude > limit) throw ConvertError(text);
  }
  if (p == digitsStart) throw ConvertError(text);
  const auto value = static_cast<std::int64_t>(magnitude);
  return static_cast<std::int32_t>(negative ? -value : value);
}

std::string IntToStr(std::int64_t value) {
  return std::to_string(value);
}
