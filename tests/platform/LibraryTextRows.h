// The rows of the library's text tests, on either system: bytes as the library gives them and
// what they show as. The Windows-1252 rows below read alike on both; each system's test adds
// its own.
#pragma once

#include <string>
#include <vector>

struct LibraryTextRow {
  const char* name;
  std::string bytes;
  std::string shown;  // UTF-8
};

// The rows both systems share, then own.
inline std::vector<LibraryTextRow> LibraryTextRows(const std::vector<LibraryTextRow>& own) {
  std::vector<LibraryTextRow> rows = {
      {"Empty", "", ""},
      {"Ascii", "00A1B2", "00A1B2"},
      {"ALoneEAcute", "\xE9", "\u00E9"},
      {"ALoneUUmlaut", "\xFC", "\u00FC"},
      {"ANameWithBoth", "B\xE9ton-\xFC", "B\u00E9ton-\u00FC"},
      {"TheEuroSign", "\x80", "\u20AC"},
  };
  rows.insert(rows.end(), own.begin(), own.end());
  return rows;
}
