/*
 * Turns library text into UTF-8. On Windows the text goes through FromAnsi and then Utf8FromWide.
 * Elsewhere each well-formed UTF-8 sequence is kept as it stands, and every other byte is read
 * alone as Windows-1252; bytes that code page lacks become U+FFFD.
 */
#include "LibraryText.h"

#if defined(_WIN32)
#include "WideText.h"

std::string LibraryTextUtf8(std::string_view text) {
  return Utf8FromWide(FromAnsi(std::string(text)));
}

#else

namespace {

// Windows-1252's characters for 0x80..0x9F; 0 where it has none.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

bool Continuation(unsigned char c) {
  return (c & 0xC0) == 0x80;
}

// The length of the well-formed UTF-8 sequence at the start of text, 0 when there is none:
// no overlong forms, no surrogates, nothing beyond U+10FFFF.
std::size_t SequenceLength(std::string_view text) {
  const auto at = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = at(0);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80;  // the second byte's range
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    // These second-byte bounds shut out overlong three- and four-byte forms (E0, F0), surrogates
    // (ED) and anything past U+10FFFF (F4); for example, ED A0 80 gives 0.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // The size check comes first so that at(1) and the loop never read past the text; the caller
  // passes only non-empty text, which at(0) needs.
  if (text.size() < length || at(1) < low || at(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (!Continuation(at(i))) return 0;
  }
  return length;
}

// Three bytes are enough, as every code point FromCp1252 gives lies below U+10000; for 0xE9 it
// writes C3 A9.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The byte as the 8-bit code page has it.
char32_t FromCp1252(unsigned char byte) {
  if (byte < 0x80 || byte >= 0xA0) return byte;
  const char16_t c = kCp1252High[byte - 0x80];
  return c != 0 ? c : 0xFFFD;
}

}  // namespace

std::string LibraryTextUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const std::size_t length = SequenceLength(text);
    if (length != 0) {
      out.append(text.substr(0, length));
    } else {
      AppendUtf8(out, FromCp1252(static_cast<unsigned char>(text.front())));
    }
    // A rejected byte advances by one alone, so in C3 28 the C3 is converted by itself and the 28
    // is kept as it is.
    text.remove_prefix(length != 0 ? length : 1);
  }
  return out;
}

#endif
