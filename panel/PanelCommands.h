// corvala-panel's command-line mode, for scripts and tests.
#pragma once

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "PanelProtocol.h"

// What the arguments ask for.
struct PanelOptions {
  std::string endpoint;  // empty: the newest running console
  std::string console;   // a console's process id, naming its endpoint
  bool listEndpoints = false;
  bool list = false;
  // A press, release, analog, unplug, plug, turn or select.
  std::optional<PanelRequest> request;
  std::string board;                  // as given, resolved once the rack is known
  std::string control;                // likewise, for a turn or a select
  std::optional<std::uint32_t> rate;  // --rate, for a turn
  bool help = false;
  bool version = false;
};

// Parses the arguments (without the program name). nullopt with error set when they make no
// sense; no command at all means the window.
std::optional<PanelOptions> ParsePanelOptions(const std::vector<std::string>& args,
                                              std::string& error);

// True when the options ask for a command rather than the window.
bool IsPanelCommand(const PanelOptions& options);

// The endpoint to attach to: the one given, or the newest running one.
std::optional<std::string> ChoosePanelEndpoint(const PanelOptions& options, std::string& error);

// The rack index BOARD names: an identifier, else a decimal index.
std::optional<std::uint32_t> FindBoard(const PanelRack& rack, const std::string& board);

// The rack as --list prints it.
std::string FormatRack(const PanelRack& rack);

// Runs a command; the exit status (0 done, 1 failed, 2 bad arguments). Errors go to err.
int RunPanelCommand(const PanelOptions& options, std::ostream& out, std::ostream& err);

// The usage text: every option and command, and what BOARD may be.
std::string PanelUsage();

// corvala-panel's main on every platform: bad arguments are answered with the usage (status
// 2), a command is run, and otherwise window(endpoint) runs the window, endpoint being the one
// given (by path or by the console's process id) or empty for the newest running console.
int RunPanelProgram(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                    const std::function<int(const std::string& endpoint)>& window);
