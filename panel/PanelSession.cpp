/*
 * Keeps a console connection without any window. TryAttach picks an endpoint and connects. Pump
 * drains the client and compares its change counter and board list with what was last reported, to
 * tell the view whether it needs nothing, new states or new cards. The request methods pass card
 * actions on and drop to detached when a send fails. Status and StatusText build the status line
 * from whether the client is connected and holds a rack, using the last failure reason kept in
 * why_. ShowPanelChange turns each reported change into PanelView calls, and PanelStatusColor
 * picks the line's colours for each state.
 */
#include "PanelSession.h"

#include <cstring>

#include "PanelCommands.h"

namespace {

// Boards match only when both lists have the same length and each position has the same
// identifier, handle and caps. Order matters, so a reordered rack counts as changed. caps is
// compared byte by byte with memcmp rather than field by field.
bool SameBoards(const std::vector<PanelBoardInfo>& a, const std::vector<PanelBoardInfo>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].identifier != b[i].identifier || a[i].handle != b[i].handle ||
        std::memcmp(&a[i].caps, &b[i].caps, sizeof a[i].caps) != 0) {
      return false;
    }
  }
  return true;
}

}  // namespace

PanelSession::PanelSession(std::string endpoint) : endpoint_(std::move(endpoint)) {}

bool PanelSession::TryAttach() {
  // Already connected: nothing to redo, and the shown-state fields are left as they are.
  if (client_.Connected()) return true;
  PanelOptions options;
  options.endpoint = endpoint_;
  std::string error;
  // A failed endpoint lookup (no path) and a failed connect both leave their reason in error,
  // which becomes why_ for StatusText.
  const auto path = ChoosePanelEndpoint(options, error);
  if (!path || !client_.Connect(*path, error)) {
    why_ = error;
    return false;
  }
  // A fresh connection clears what was reported, so the first rack Pump sees counts as new and
  // goes out as Boards.
  why_.clear();
  shownChanges_ = 0;
  shownRack_ = false;
  shownBoards_.clear();
  return true;
}

PanelSessionChange PanelSession::Detach(const std::string& why) {
  // Reached from a failed Pump or Send. It clears shownRack_ and the board list but not
  // shownChanges_, which TryAttach resets on the next connection.
  client_.Disconnect();
  why_ = why;
  shownRack_ = false;
  shownBoards_.clear();
  return PanelSessionChange::Detached;
}

PanelSessionChange PanelSession::Pump() {
  // Not connected: there is nothing to read until TryAttach succeeds.
  if (!client_.Connected()) return PanelSessionChange::Nothing;
  // A pump failure disconnects and reports Detached, with the client's error kept as the reason.
  if (!client_.Pump()) return Detach(client_.Error());
  // No rack yet, or the change counter equals the one last shown: nothing new. With 7 shown, a
  // counter still at 7 gives Nothing, and 8 goes on.
  if (!client_.HasRack() || client_.Changes() == shownChanges_) return PanelSessionChange::Nothing;
  shownChanges_ = client_.Changes();
  // Same boards as last reported means only states changed, so the cards can stay. The first rack
  // after attaching always goes to Boards, because shownRack_ is false then.
  if (shownRack_ && SameBoards(shownBoards_, client_.Rack().boards)) {
    return PanelSessionChange::States;
  }
  shownRack_ = true;
  // Kept as a copy so the next Pump can compare against it after the client's rack has changed.
  shownBoards_ = client_.Rack().boards;
  return PanelSessionChange::Boards;
}

PanelSessionChange PanelSession::Send(PanelRequest request) {
  // Sends are not waited for; only a failure to send changes anything for the view.
  if (!client_.Send(std::move(request))) return Detach(client_.Error());
  return PanelSessionChange::Nothing;
}

// The card actions below differ only in which request they build, and each one goes through Send.
PanelSessionChange PanelSession::Press(std::uint32_t board, std::int32_t number,
                                       std::int32_t direction) {
  return Send(PanelPressSwitch{0, board, number, direction});
}

PanelSessionChange PanelSession::SetAnalog(std::uint32_t board, std::int32_t value) {
  return Send(PanelSetAnalog{0, board, value});
}

PanelSessionChange PanelSession::SetUnplugged(std::uint32_t board, bool unplugged) {
  return Send(PanelSetUnplugged{0, board, unplugged});
}

PanelSessionChange PanelSession::Turn(std::uint32_t board, std::uint32_t control,
                                      std::int32_t detents, std::uint32_t detentsPerSecond) {
  return Send(PanelTurnEncoder{0, board, control, detents, detentsPerSecond});
}

PanelSessionChange PanelSession::SetPosition(std::uint32_t board, std::uint32_t control,
                                             std::int32_t position) {
  return Send(PanelSetPosition{0, board, control, position});
}

PanelSession::State PanelSession::Status() const {
  // Connected without a rack yet counts as Attaching; the rack arrives through a later Pump.
  if (!client_.Connected()) return State::NotAttached;
  return client_.HasRack() ? State::Attached : State::Attaching;
}

std::string PanelSession::StatusText() const {
  switch (Status()) {
    case State::NotAttached:
      // why_ is appended in parentheses only when it is non-empty, giving "... Waiting for one to
      // start (reason)".
      return "Not attached: no console is running. Waiting for one to start" +
             (why_.empty() ? std::string() : " (" + why_ + ")");
    case State::Attaching:
      return "Attaching to the console ...";
    case State::Attached:
      // The endpoint's path is long and says nothing the pid does not; --endpoints prints it.
      return "Attached to the console (pid " + std::to_string(client_.Rack().processId) +
             "): " + BoardCountText(client_.Rack().boards.size());
  }
  // Reached only for a value outside the enum, and it yields an empty line.
  return {};
}

void ShowPanelChange(PanelSessionChange change, PanelView& view) {
  // Nothing and Detached return early. Boards rebuilds the cards and then falls through to the
  // same ShowStates and ShowStatus calls that States gets.
  switch (change) {
    case PanelSessionChange::Nothing:
      return;
    case PanelSessionChange::Detached:
      view.Detached();
      return;
    case PanelSessionChange::Boards:
      view.RebuildCards();
      break;
    case PanelSessionChange::States:
      break;
  }
  view.ShowStates();
  view.ShowStatus();
}

std::optional<PanelStatusColors> PanelStatusColor(PanelSession::State state) {
  // Attaching returns no colours, so the window keeps whatever the status line already had.
  switch (state) {
    case PanelSession::State::NotAttached:
      return PanelStatusColors{{0x6a, 0x4a, 0x00}, {0xff, 0xf3, 0xc4}};
    case PanelSession::State::Attaching:
      return std::nullopt;
    case PanelSession::State::Attached:
      return PanelStatusColors{{0x11, 0x44, 0x11}, {0xd9, 0xf2, 0xd9}};
  }
  return std::nullopt;
}
