// The device library's 8-bit text (board identifiers, type codes, dates, and the lines the
// console makes of them) as the windows and the check-out report show it. The library speaks
// the system's 8-bit code page; this is the one place each platform decodes it:
// - Windows: the ANSI code page (MultiByteToWideChar with CP_ACP), the wide text the Win32
//   windows show being FromAnsi (WideText.h), the same decoding;
// - Linux: the locale's encoding, which the windows take to be UTF-8 as Qt does, so a
//   library that speaks UTF-8 shows as it is; every byte that is not part of a well-formed
//   UTF-8 sequence (a lone 0xE9, a cut or overlong sequence) is the 8-bit code page's and
//   reads as the Windows-1252 character of that byte, so no byte goes missing or turns into
//   the same mark as its neighbours. The five bytes Windows-1252 leaves undefined (0x81, 0x8D,
//   0x8F, 0x90, 0x9D) become U+FFFD.
#pragma once

#include <string>
#include <string_view>

// The library's text as UTF-8.
std::string LibraryTextUtf8(std::string_view text);
