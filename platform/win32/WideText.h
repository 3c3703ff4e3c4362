// Windows only: the one place where 8-bit text meets the UTF-16 of Windows' W functions. Two
// encodings, each with its one use:
// - the ANSI code page: every text the console shows or sends, as the device library speaks
//   it (the boards maker's strings are ANSI): edits, lists, the log, error boxes;
// - UTF-8: names of our own making handed to the system (file paths given by a caller, the
//   names of shared memory).
#pragma once

#include <string>

// ANSI code page to UTF-16 (MultiByteToWideChar with CP_ACP).
std::wstring FromAnsi(const std::string& text);
// UTF-16 to the ANSI code page (WideCharToMultiByte with CP_ACP, no best fit); a character
// the code page cannot hold becomes its default character.
std::string ToAnsi(const std::wstring& text);

// UTF-8 to UTF-16; invalid sequences become U+FFFD.
std::wstring WideFromUtf8(const std::string& text);
// UTF-16 to UTF-8; unpaired surrogates become U+FFFD.
std::string Utf8FromWide(const std::wstring& text);

// The system's own text for an error code (FormatMessageW) in the ANSI code page, without the
// trailing line break, its "%1" replaced by subject; "error <code>" when the system has none.
std::string SystemErrorText(unsigned long code, const std::wstring& subject = L"%1");
