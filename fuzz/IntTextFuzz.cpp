// StrToInt against a second, deliberately plain reading of the same rules; IntToStr must
// give back what StrToInt reads.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "IntText.h"

namespace {

// The rules, written out without the conversion's own shortcuts: blanks, sign, then either a
// hexadecimal prefix with one to eight digits taken as a 32-bit pattern, or decimal digits
// whose signed value lies in the 32-bit range. Nothing else, nothing after.
std::optional<std::int32_t> Model(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  bool minus = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    minus = s.front() == '-';
    s.remove_prefix(1);
  }
  bool hex = false;
  for (std::string_view prefix : {"0x", "0X", "$", "x", "X"}) {
    if (s.substr(0, prefix.size()) == prefix) {
      s.remove_prefix(prefix.size());
      hex = true;
      break;
    }
  }
  if (s.empty()) return std::nullopt;
  const std::string_view digits = hex ? "0123456789abcdefABCDEF" : "0123456789";
  if (s.find_first_not_of(digits) != std::string_view::npos) return std::nullopt;
  if (hex) {
    if (s.size() > 8) return std::nullopt;
    const std::uint32_t pattern =
        static_cast<std::uint32_t>(std::strtoul(std::string(s).c_str(), nullptr, 16));
    return static_cast<std::int32_t>(minus ? 0u - pattern : pattern);
  }
  while (s.size() > 1 && s.front() == '0') s.remove_prefix(1);
  if (s.size() > 10) return std::nullopt;
  const long long value = std::stoll(std::string(s)) * (minus ? -1 : 1);
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

[[noreturn]] void Mismatch(const std::string& text, const char* what) {
  std::fprintf(stderr, "StrToInt of %zu bytes:", text.size());
  for (const char c : text) std::fprintf(stderr, " %02x", static_cast<unsigned char>(c));
  std::fprintf(stderr, ": %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::optional<std::int32_t> expected = Model(text);
  std::optional<std::int32_t> got;
  try {
    got = StrToInt(text);
  } catch (const ConvertError& e) {
    // what() is a C string: a text with a NUL in it is shown up to the NUL.
    const std::string message = "'" + text + "' is not a valid integer value";
    if (std::strcmp(e.what(), message.c_str()) != 0) {
      Mismatch(text, "wrong message");
    }
  }
  if (got.has_value() != expected.has_value()) {
    Mismatch(text, got ? "accepted, the rules refuse it" : "refused, the rules accept it");
  }
  if (got && *got != *expected) Mismatch(text, "wrong value");
  if (got && StrToInt(IntToStr(*got)) != *got) Mismatch(text, "IntToStr does not read back");
  return 0;
}
