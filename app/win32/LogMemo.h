// A multi-line text box for the event log: looks and behaves as a multi-line EDIT (caret,
// selection with mouse and keys, typing, clipboard, the context menu, the wheel, and the
// edit messages a program or a test reads it with), but keeps its text as lines and paints
// only the lines in view. An EDIT measures every line put into it and walks its lines on each
// change, so a log taking thousands of lines a second and keeping a hundred thousand stalls
// its window; this one appends and trims at the cost of the lines concerned.
//
// Styles: ES_MULTILINE (always), ES_READONLY, ES_NOHIDESEL (the selection stays shown without
// the focus). No scroll bars and no word wrap: the log's lines are its lines.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string_view>

// The window class; register it once per module before creating one.
inline constexpr const wchar_t* kLogMemoClass = L"CorvalaMemo";
bool RegisterLogMemo(HINSTANCE instance);

// Appends lines at the end and keeps only the newest: keepLines the lines to keep (0: all),
// text's lines separated by "\r\n", the first starting a line of its own unless the memo is
// empty. While the operator reads (something selected, or the view scrolled up from the last
// line) the selection, the caret and the first line shown stay on their text (LogPlace.h);
// otherwise the caret goes to the end and into view. A function rather than a message: any
// process may send a window a message, and the text is a pointer into this one. Only for a
// memo the calling thread made; for any other window it does nothing and returns 0. Returns
// the number of lines dropped from the top. When memory runs out partway, the lines appended
// until then stay.
std::size_t AppendMemoLines(HWND memo, std::wstring_view text, std::size_t keepLines);
