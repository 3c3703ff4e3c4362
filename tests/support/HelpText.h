// What is wrong with a program's --help text: its lines wider than a terminal's 79 columns
// (a CR before the newline is not counted), and the names it must mention but does not.
#pragma once

#include <string>
#include <vector>

inline constexpr std::size_t kHelpWidth = 79;

inline std::vector<std::string> HelpTextFaults(const std::string& text,
                                               const std::vector<std::string>& names) {
  std::vector<std::string> faults;
  if (text.empty()) faults.push_back("no text");
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > kHelpWidth) {
      faults.push_back(std::to_string(line.size()) + " columns: " + line);
    }
    start = end + 1;
  }
  for (const std::string& name : names) {
    if (text.find(name) == std::string::npos) faults.push_back("does not name " + name);
  }
  return faults;
}

// The names every corvala-console --help mentions, whatever its platform.
inline const std::vector<std::string>& ConsoleHelpNames() {
  static const std::vector<std::string> names{"--help",        "--version",     "check-out window",
                                              "Ctrl+K",        "corvala-panel", "CORVALA_SIM_RACK",
                                              "rack-files.md", "example racks"};
  return names;
}

// The names corvala-panel --help mentions: every option and command it takes.
inline const std::vector<std::string>& PanelHelpNames() {
  static const std::vector<std::string> names{
      "--help",   "--version",  "--endpoint ", "--console ", "-geometry ", "--endpoints", "--list",
      "--press ", "--release ", "--analog ",   "--unplug ",  "--plug ",    "-h, --help"};
  return names;
}
