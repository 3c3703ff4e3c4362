// The one place where text crosses between the window's UTF-16 and the 8-bit text of the
// device library, which speaks the system's ANSI code page as the boards' maker's strings do.
#pragma once

#include <string>

// ANSI code page to UTF-16 (MultiByteToWideChar with CP_ACP).
std::wstring FromAnsi(const std::string& text);
// UTF-16 to the ANSI code page (WideCharToMultiByte with CP_ACP, no best fit); a character
// the code page cannot hold becomes its default character.
std::string ToAnsi(const std::wstring& text);
