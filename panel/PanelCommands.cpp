/*
 * Runs the panel program's command line. It parses the arguments into PanelOptions, and then
 * either runs a single command or hands an endpoint to the window callback. A command that touches
 * a console follows a fixed sequence: choose the endpoint, connect, wait for the full rack, find
 * the board by identifier or index, fill in the board and control, check the value against the
 * board, then Call and turn the reply code into a message. Exit status is 0 for success, 1 for a
 * failed command and 2 for bad arguments.
 */
#include "PanelCommands.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <ostream>
#include <sstream>

#include "CorvalaSimConstants.h"
#include "CorvalaVersion.h"
#include "PanelCard.h"
#include "PanelClient.h"
#include "PanelControls.h"
#include "PanelTransport.h"
#include "UnitBoardcaps.h"

namespace {

// The same limit covers both waiting for the rack and waiting for a request's reply.
constexpr std::chrono::milliseconds kCommandTimeout{3000};

// The whole text must be a decimal int32. "-3" is accepted, while "", "12x", " 5" and values out
// of range give nullopt because of the error code or the end-pointer check.
std::optional<std::int32_t> ParseInt(const std::string& text) {
  std::int32_t value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

std::string Range(std::int32_t first, std::int32_t last) {
  return std::to_string(first) + ".." + std::to_string(last);
}

// Lists the channel numbers whose value is nonzero, offset by first. For example, {0,1,1} with
// first 5 gives " 6 7". An empty or all-zero vector gives " none". The sum is done in 64 bits, so
// a large first cannot overflow.
std::string OnList(const std::vector<std::uint8_t>& values, std::int32_t first) {
  std::string list;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (values[i] == 0) continue;
    list += ' ';
    list += std::to_string(std::int64_t{first} + static_cast<std::int64_t>(i));
  }
  return list.empty() ? " none" : list;
}

// The features the console has enabled, from CorvalaSim_GetEnabled's bits.
std::string EnabledList(std::uint32_t bits) {
  // Bits not in this table are not listed. For example, 5 (1|4) gives " switch-events digits".
  static constexpr struct {
    std::uint32_t bit;
    const char* name;
  } kFeatures[] = {
      {1, "switch-events"}, {2, "leds"}, {4, "digits"}, {8, "analog"}, {16, "brightness"}};
  std::string list;
  for (const auto& feature : kFeatures) {
    if ((bits & feature.bit) != 0) list += std::string(" ") + feature.name;
  }
  return list.empty() ? " none" : list;
}

// Used only for nonzero reply codes; any code not named here reads as "error".
std::string ResultText(std::int32_t code) {
  switch (code) {
    case CORVALA_SIM_ERR_NOT_OPEN:
      return "the library is not open";
    case CORVALA_SIM_ERR_UNPLUGGED:
      return "the board is unplugged";
    case CORVALA_SIM_ERR_OUT_OF_RANGE:
      return "out of the board's range";
    case CORVALA_SIM_ERR_NO_FEATURE:
      return "the board has no such input";
    case CORVALA_SIM_ERR_BAD_VALUE:
      return "value not accepted";
    default:
      return "error";
  }
}

// Numbers the controls from 0, the same way --list does, so the message shows the valid indexes.
std::string ControlList(const PanelBoardInfo& board) {
  if (board.controls.empty()) return "it has no controls";
  std::string list = "its controls:";
  for (std::size_t i = 0; i < board.controls.size(); ++i) {
    list += (i == 0 ? " " : ", ") + std::to_string(i) + " " + board.controls[i].name + " (" +
            PanelControlKindName(board.controls[i].kind) + ")";
  }
  return list;
}

// Puts the control a turn or select names into the request, or says why it cannot be.
bool ResolveControl(const PanelBoardInfo& board, const PanelOptions& options, PanelRequest& request,
                    std::ostream& err) {
  auto* turn = std::get_if<PanelTurnEncoder>(&request);
  auto* set = std::get_if<PanelSetPosition>(&request);
  // Requests other than turn and select need no control and pass through unchanged.
  if (turn == nullptr && set == nullptr) return true;
  const auto index = FindControl(board, options.control);
  if (!index) {
    err << "corvala-panel: board " << options.board << " has no control '" << options.control
        << "' (" << ControlList(board) << ")\n";
    return false;
  }
  const PanelControlInfo& control = board.controls[*index];
  // --turn needs an encoder, and --select needs any other kind.
  const bool encoder = control.kind == CORVALA_SIM_CONTROL_ENCODER;
  if (turn != nullptr && !encoder) {
    err << "corvala-panel: control " << control.name << " of board " << options.board << " is a "
        << PanelControlKindName(control.kind) << ", not an encoder: move it with --select\n";
    return false;
  }
  if (set != nullptr && encoder) {
    err << "corvala-panel: control " << control.name << " of board " << options.board
        << " is an encoder, which has no positions: turn it with --turn\n";
    return false;
  }
  if (turn != nullptr) {
    turn->control = *index;
    return true;
  }
  const std::int32_t positions = PanelControlPositions(control);
  // The valid positions are 0..positions-1. For a three-position toggle, 2 is accepted and 3 is
  // refused.
  if (set->position < 0 || set->position >= positions) {
    err << "corvala-panel: position " << set->position << " is outside the "
        << PanelControlKindName(control.kind) << " " << control.name << "'s 0.." << positions - 1
        << "\n";
    return false;
  }
  set->control = *index;
  return true;
}

}  // namespace

std::string PanelUsage() {
  return "usage: corvala-panel [--endpoint PATH | --console PID] [COMMAND]\n"
         "Without a command, opens the panel window: the boards of a running\n"
         "corvala-console's simulated library, lit as the console drives them, with\n"
         "their switches, analog inputs and cables to work. It attaches to the newest\n"
         "running console unless told which.\n"
         "Options:\n"
         "  --endpoint PATH        attach to the console endpoint at PATH\n"
         "  --console PID          attach to the console with process id PID\n"
         "  -geometry WxH+X+Y      the window's size and place, e.g. 700x760+760+0\n"
         "                         (with Qt's other options, -platform NAME,\n"
         "                         -style NAME, ...; the Windows panel ignores them)\n"
         "Commands:\n"
         "  --endpoints            print the endpoint paths of the consoles running\n"
         "                         now, newest first; with --console PID, that\n"
         "                         console's alone\n"
         "  --list                 print the attached rack and its state\n"
         "  --press BOARD SW       press switch SW (the console gets direction 1)\n"
         "  --release BOARD SW     release switch SW (the console gets direction 0)\n"
         "  --analog BOARD VALUE   set the board's analog input (0.." +
         std::to_string(CORVALA_SIM_ANALOG_MAX) +
         ")\n"
         "  --unplug BOARD         pull the board's cable\n"
         "  --plug BOARD           plug the board back\n"
         "  --turn BOARD ENCODER DETENTS [--rate PER_S]\n"
         "                         turn an encoder by DETENTS (negative: counter-\n"
         "                         clockwise; at most " +
         std::to_string(CORVALA_SIM_MAX_TURN_DETENTS) +
         ") at PER_S detents a second\n"
         "                         (1.." +
         std::to_string(kMaxDetentsPerSecond) + ", " + std::to_string(kPanelHandTurnRate) +
         " unless given)\n"
         "  --select BOARD CONTROL POSITION\n"
         "                         move a selector (positions from 0) or a\n"
         "                         three-position toggle (0 first, 1 middle, 2 second)\n"
         "  -h, --help             print this text and exit\n"
         "  --version              print the version and exit\n"
         "BOARD is an identifier, or a rack index when no identifier matches; a\n"
         "control (ENCODER, CONTROL) is a name, or an index into its board's controls\n"
         "as --list numbers them.\n";
}

std::optional<PanelOptions> ParsePanelOptions(const std::vector<std::string>& args,
                                              std::string& error) {
  PanelOptions options;
  int commands = 0;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // need(n) fails when fewer than n arguments follow. For example, {"--press","A"} at i=0 with
    // n=2 gives 2 >= 2, and the error "--press needs 2 arguments".
    auto need = [&](std::size_t n) {
      if (i + n >= args.size()) {
        error = a + " needs " + std::to_string(n) + (n == 1 ? " argument" : " arguments");
        return false;
      }
      return true;
    };
    if (a == "--help" || a == "-h") {
      options.help = true;
    } else if (a == "--version") {
      options.version = true;
    } else if (a == "--endpoint") {
      if (!need(1)) return std::nullopt;
      options.endpoint = args[++i];
    } else if (a == "--console") {
      if (!need(1)) return std::nullopt;
      const auto pid = ParseInt(args[++i]);
      // The pid is kept as text but must parse as a positive int32, which lets ChoosePanelEndpoint
      // convert it later without failing.
      if (!pid || *pid <= 0) {
        error = "--console: '" + args[i] + "' is not a process id";
        return std::nullopt;
      }
      options.console = args[i];
    } else if (a == "--endpoints") {
      options.listEndpoints = true;
      // Each command adds to the count, and more than one is refused after the loop. --help,
      // --version and --rate are not counted.
      ++commands;
    } else if (a == "--list") {
      options.list = true;
      ++commands;
    } else if (a == "--press" || a == "--release" || a == "--analog") {
      if (!need(2)) return std::nullopt;
      options.board = args[i + 1];
      const auto number = ParseInt(args[i + 2]);
      if (!number) {
        error = a + ": '" + args[i + 2] + "' is not a number";
        return std::nullopt;
      }
      if (a == "--analog") {
        // The board index, the request number and, for --turn/--select, the control index are set
        // later by RunPanelCommand, Send and ResolveControl; here only the value from the command
        // line is real.
        options.request = PanelSetAnalog{0, 0, *number};
      } else {
        options.request = PanelPressSwitch{
            0, 0, *number, a == "--press" ? CORVALA_SWITCH_PRESSED : CORVALA_SWITCH_RELEASED};
      }
      i += 2;
      ++commands;
    } else if (a == "--turn" || a == "--select") {
      if (!need(3)) return std::nullopt;
      options.board = args[i + 1];
      options.control = args[i + 2];
      const auto number = ParseInt(args[i + 3]);
      if (!number) {
        error = a + ": '" + args[i + 3] + "' is not a number";
        return std::nullopt;
      }
      if (a == "--turn") {
        if (*number < -CORVALA_SIM_MAX_TURN_DETENTS || *number > CORVALA_SIM_MAX_TURN_DETENTS) {
          error = "--turn: " + args[i + 3] + " detents is more than " +
                  std::to_string(CORVALA_SIM_MAX_TURN_DETENTS) + " either way";
          return std::nullopt;
        }
        // The rate starts at the hand-turn default and is replaced after the loop if --rate was
        // given.
        options.request = PanelTurnEncoder{0, 0, 0, *number, kPanelHandTurnRate};
      } else {
        options.request = PanelSetPosition{0, 0, 0, *number};
      }
      i += 3;
      ++commands;
    } else if (a == "--rate") {
      if (!need(1)) return std::nullopt;
      const auto rate = ParseInt(args[++i]);
      // The value is checked to be at least 1 before the unsigned cast, so a negative rate cannot
      // wrap into range.
      if (!rate || *rate < 1 || static_cast<std::uint32_t>(*rate) > kMaxDetentsPerSecond) {
        error = "--rate: '" + args[i] + "' is not a rate of 1.." +
                std::to_string(kMaxDetentsPerSecond) + " detents per second";
        return std::nullopt;
      }
      options.rate = static_cast<std::uint32_t>(*rate);
    } else if (a == "--unplug" || a == "--plug") {
      if (!need(1)) return std::nullopt;
      options.board = args[++i];
      options.request = PanelSetUnplugged{0, 0, a == "--unplug"};
      ++commands;
    } else if (a.rfind("--", 0) == 0) {
      error = "unknown option " + a;
      return std::nullopt;
    } else if (a.rfind("-", 0) == 0 && a != "-") {
      // Qt's own options are left to the window; these take a value.
      static const char* const withValue[] = {
          "-platform",        "-style",        "-stylesheet",         "-geometry",      "-display",
          "-qwindowgeometry", "-qwindowtitle", "-platformpluginpath", "-platformtheme", "-plugin"};
      for (const char* option : withValue) {
        // Skips the value of a Qt option only when one follows; any other single-dash word is
        // passed over alone.
        if (a == option && i + 1 < args.size()) ++i;
      }
    } else {
      error = "unexpected argument '" + a + "'";
      return std::nullopt;
    }
  }
  if (commands > 1) {
    error = "give one command at a time";
    return std::nullopt;
  }
  // --rate is applied after the loop, so it may come before or after --turn.
  if (options.rate) {
    auto* turn = options.request ? std::get_if<PanelTurnEncoder>(&*options.request) : nullptr;
    if (turn == nullptr) {
      error = "--rate goes with --turn";
      return std::nullopt;
    }
    turn->detentsPerSecond = *options.rate;
  }
  return options;
}

// Any of these means a one-shot run with no window.
bool IsPanelCommand(const PanelOptions& options) {
  return options.help || options.version || options.listEndpoints || options.list ||
         options.request.has_value();
}

std::optional<std::string> ChoosePanelEndpoint(const PanelOptions& options, std::string& error) {
  // Precedence: --endpoint, then --console, then the first path RunningPanelEndpoints gives, which
  // the usage text describes as the newest.
  if (!options.endpoint.empty()) return options.endpoint;
  if (!options.console.empty()) {
    // The console may not have opened its library yet: name its endpoint all the same.
    return PanelEndpointOf(static_cast<std::uint32_t>(std::stoul(options.console)));
  }
  std::vector<std::string> endpoints;
  std::string where;
  if (!RunningPanelEndpoints(endpoints, where, error)) {
    error = "no console is running (" + error + ")";
    return std::nullopt;
  }
  if (endpoints.empty()) {
    error = "no console is running (no endpoint in " + where + ")";
    return std::nullopt;
  }
  return endpoints.front();
}

// An identifier match wins over an index, so a board whose identifier is "1" is chosen before rack
// index 1. Negative or out-of-range indexes give nullopt.
std::optional<std::uint32_t> FindBoard(const PanelRack& rack, const std::string& board) {
  for (std::size_t i = 0; i < rack.boards.size(); ++i) {
    if (rack.boards[i].identifier == board) return static_cast<std::uint32_t>(i);
  }
  const auto index = ParseInt(board);
  if (index && *index >= 0 && static_cast<std::size_t>(*index) < rack.boards.size()) {
    return static_cast<std::uint32_t>(*index);
  }
  return std::nullopt;
}

std::string FormatRack(const PanelRack& rack) {
  std::ostringstream out;
  out << "console " << rack.processId << ", " << BoardCountText(rack.boards.size()) << "\n";
  // Reads states[i] beside boards[i], one line per board, followed by a line for each section the
  // board has.
  for (std::size_t i = 0; i < rack.boards.size(); ++i) {
    const PanelBoardInfo& b = rack.boards[i];
    const PanelBoardState& s = rack.states[i];
    const BOARDCAPS& c = b.caps;
    out << "board " << i << " " << b.identifier << " type " << FixedFieldText(c.szBoardType)
        << " date " << FixedFieldText(c.szManufactureDate) << " handle " << b.handle
        << (s.bound ? " bound" : " unbound") << (s.unplugged ? " unplugged" : " plugged") << "\n";
    out << "  enabled" << EnabledList(s.enabled) << "\n";
    if (!s.leds.empty())
      out << "  leds " << Range(c.nLEDFirst, c.nLEDLast) << " lit" << OnList(s.leds, c.nLEDFirst)
          << "\n";
    if (!s.switches.empty()) {
      out << "  switches " << Range(c.nSwitchFirst, c.nSwitchLast) << " closed"
          << OnList(s.switches, c.nSwitchFirst) << "\n";
    }
    if (!s.digits.empty()) {
      out << "  digits " << Range(c.n7SegmentFirst, c.n7SegmentLast) << " \"";
      for (const PanelDigit& d : s.digits) {
        // A '\0' character prints as a space, and a decimal point prints right after its
        // character. For example, 'A' with a point, then '\0', gives "A. ".
        out << (d.character == '\0' ? ' ' : d.character);
        if (d.decimalPoint) out << '.';
      }
      out << "\" brightness " << s.brightness << "\n";
    }
    if (!s.datalines.empty()) {
      out << "  datalines " << Range(c.nDatalineFirst, c.nDatalineLast) << " on"
          << OnList(s.datalines, c.nDatalineFirst) << "\n";
    }
    if ((c.dwFeatures & CORVALA_FEATURE_ANALOG) != 0) out << "  analog " << s.analog << "\n";
    for (std::size_t k = 0; k < b.controls.size(); ++k) {
      const PanelControlInfo& control = b.controls[k];
      // A control without a state entry is shown at position 0.
      const std::int32_t position = k < s.controls.size() ? s.controls[k] : 0;
      out << "  control " << k << " " << PanelControlKindName(control.kind) << " " << control.name
          << " " << PanelControlDetails(control) << "; at " << PanelControlValue(control, position)
          << "\n";
    }
  }
  return out.str();
}

int RunPanelCommand(const PanelOptions& options, std::ostream& out, std::ostream& err) {
  if (options.help) {
    out << PanelUsage();
    return 0;
  }
  if (options.version) {
    out << "corvala-panel " << CORVALA_VERSION << "\n";
    return 0;
  }
  if (options.listEndpoints) {
    std::vector<std::string> endpoints;
    std::string where, error;
    // A failed scan is taken as no console running, so plain --endpoints prints nothing and exits
    // 0.
    if (!RunningPanelEndpoints(endpoints, where, error)) endpoints.clear();  // none running
    if (options.console.empty()) {
      for (const std::string& endpoint : endpoints) out << endpoint << "\n";
      return 0;
    }
    // The path of the console the status line names by its pid.
    const std::string own = *ChoosePanelEndpoint(options, error);
    if (std::find(endpoints.begin(), endpoints.end(), own) == endpoints.end()) {
      err << "corvala-panel: console " << options.console << " is not running\n";
      return 1;
    }
    out << own << "\n";
    return 0;
  }
  std::string error;
  const auto path = ChoosePanelEndpoint(options, error);
  if (!path) {
    err << "corvala-panel: " << error << "\n";
    return 1;
  }
  PanelClient client;
  if (!client.Connect(*path, error)) {
    err << "corvala-panel: cannot attach: " << error << "\n";
    return 1;
  }
  // Every command after this point needs the complete rack, including every board's state.
  if (!client.WaitForRack(kCommandTimeout)) {
    err << "corvala-panel: " << path->c_str() << ": " << client.Error() << "\n";
    return 1;
  }
  if (options.list) {
    out << FormatRack(client.Rack());
    return 0;
  }
  // Nothing left to do once no request was given.
  if (!options.request) return 0;
  const auto board = FindBoard(client.Rack(), options.board);
  if (!board) {
    err << "corvala-panel: no board '" << options.board << "' in the rack\n";
    return 1;
  }
  PanelRequest request = *options.request;
  std::visit(
      [&](auto& m) {
        // Hello carries no board; every other request targets the index FindBoard chose.
        if constexpr (!std::is_same_v<std::decay_t<decltype(m)>, PanelHello>) m.board = *board;
      },
      request);
  if (!ResolveControl(client.Rack().boards[*board], options, request, err)) return 1;
  // Refused here with a reason, rather than by the library dropping the connection.
  if (const auto* analog = std::get_if<PanelSetAnalog>(&request);
      analog != nullptr && (analog->value < 0 || analog->value > CORVALA_SIM_ANALOG_MAX)) {
    err << "corvala-panel: analog value " << analog->value << " is outside 0.."
        << CORVALA_SIM_ANALOG_MAX << "\n";
    return 1;
  }
  if (!PanelRequestFitsRack(request, client.Rack().boards)) {
    const BOARDCAPS& caps = client.Rack().boards[*board].caps;
    if (std::holds_alternative<PanelPressSwitch>(request)) {
      err << "corvala-panel: board " << options.board << " has no switch "
          << std::get<PanelPressSwitch>(request).switchNumber;
      // The valid switch range is added only when the board has switches at all.
      if (caps.nSwitchCount > 0)
        err << " (switches " << Range(caps.nSwitchFirst, caps.nSwitchLast) << ")";
      err << "\n";
    } else {
      err << "corvala-panel: board " << options.board << " has no analog input\n";
    }
    return 1;
  }
  const auto code = client.Call(request, kCommandTimeout);
  if (!code) {
    err << "corvala-panel: " << client.Error() << "\n";
    return 1;
  }
  // A reply came but with a nonzero library code, shown as text followed by the raw number.
  if (*code != 0) {
    err << "corvala-panel: the console refused: " << ResultText(*code) << " (" << *code << ")\n";
    return 1;
  }
  return 0;
}

int RunPanelProgram(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                    const std::function<int(const std::string& endpoint)>& window) {
  std::string error;
  const auto options = ParsePanelOptions(args, error);
  if (!options) {
    // Bad arguments print the reason followed by the usage text, and exit 2 to tell them apart
    // from a failed command's 1.
    err << "corvala-panel: " << error << "\n" << PanelUsage();
    err.flush();
    return 2;
  }
  if (IsPanelCommand(*options)) {
    const int status = RunPanelCommand(*options, out, err);
    out.flush();
    err.flush();
    return status;
  }
  // A fixed endpoint, or none: the window then follows the newest console.
  std::string endpoint = options->endpoint;
  // When --console is set, ChoosePanelEndpoint always returns a path, so "" reaches the window
  // only when neither --endpoint nor --console was given.
  if (!options->console.empty()) endpoint = ChoosePanelEndpoint(*options, error).value_or("");
  return window(endpoint);
}
