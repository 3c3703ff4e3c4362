// Windows only: the one place where text crosses between the 8-bit (UTF-8) text the console
// and the device library speak and the UTF-16 of Windows' W functions.
#pragma once

#include <string>

// UTF-8 to UTF-16; invalid sequences become U+FFFD.
std::wstring WideFromUtf8(const std::string& text);
// UTF-16 to UTF-8; unpaired surrogates become U+FFFD.
std::string Utf8FromWide(const std::wstring& text);
// The system's own text for an error code (FormatMessageW), in UTF-8 without the trailing
// line break; "error <code>" when the system has none.
std::string SystemErrorText(unsigned long code);
