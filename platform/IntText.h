// Integer text conversion as the console's edit fields use it.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

// Raised when a text is not an integer; what() is "'<text>' is not a valid integer value".
class ConvertError : public std::runtime_error {
 public:
  explicit ConvertError(const std::string& text);
};

// Leading spaces (not tabs) are skipped, an optional sign follows, then decimal digits that
// fit 32 bits, or up to 8 hexadecimal digits after "$", "x", "X", "0x" or "0X" whose 32-bit
// pattern is the value (a sign in front negates it). Nothing may follow. Throws ConvertError.
std::int32_t StrToInt(const std::string& text);

// Plain decimal, leading minus when negative.
std::string IntToStr(std::int64_t value);
