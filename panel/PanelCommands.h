// corvala-panel's command-line mode, for scripts and tests:
//   --endpoints                    the consoles running now, newest first
//   --list                         the attached rack and its state
//   --press BOARD SW               switch SW of BOARD pressed (direction 1 to the console)
//   --release BOARD SW             released (direction 0)
//   --analog BOARD VALUE           the board's analog input set to VALUE (0..1023)
//   --unplug BOARD / --plug BOARD  the board's cable pulled / plugged back
//   --endpoint PATH                attach to that endpoint instead of the newest one
//   --console PID                  attach to the endpoint of that console process
//   --version                      the program's version
// BOARD is a board identifier, or its index in the rack when no identifier matches.
#pragma once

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
  std::optional<PanelRequest> request;  // a press, release, analog, unplug or plug
  std::string board;                    // as given, resolved once the rack is known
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

// The usage text.
std::string PanelUsage();
