// The panel's session with a console, without a window: attaches to the endpoint given (or the
// newest running console), follows the rack, sends what is done on the cards, and words what
// the window's status line shows. A window is a view over it: it calls TryAttach from its retry
// timer while detached, Pump when the connection is readable (PanelClient::WaitHandle), and
// shows what Pump reports; both panels' windows share this logic.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "PanelCard.h"
#include "PanelClient.h"

// What a Pump or a send changed for the view.
enum class PanelSessionChange {
  Nothing,  // nothing to show anew
  States,   // the boards' states changed: show them
  Boards,   // the rack's boards changed (or came first): make the cards anew, then show them
  Detached  // the console went away or broke the protocol: show Status(), clear the cards
};

class PanelSession {
 public:
  // endpoint: a fixed endpoint, or empty for the newest running console.
  explicit PanelSession(std::string endpoint);

  // Attaches when detached: true once connected (the rack follows through Pump).
  bool TryAttach();
  PanelSessionChange Pump();
  // The requests the cards make, not waited for: the state that follows shows the outcome.
  // Detached when the connection broke.
  PanelSessionChange Press(std::uint32_t board, std::int32_t number, std::int32_t direction);
  PanelSessionChange SetAnalog(std::uint32_t board, std::int32_t value);
  PanelSessionChange SetUnplugged(std::uint32_t board, bool unplugged);
  // A control of a board (index into its controls) turned or moved (PanelControlAsk).
  PanelSessionChange Turn(std::uint32_t board, std::uint32_t control, std::int32_t detents,
                          std::uint32_t detentsPerSecond);
  PanelSessionChange SetPosition(std::uint32_t board, std::uint32_t control, std::int32_t position);

  bool Attached() const { return client_.Connected() && client_.HasRack(); }
  const PanelClient& Client() const { return client_; }
  const PanelRack& Rack() const { return client_.Rack(); }

  // While detached, how often a window tries to attach again.
  static constexpr int kRetryMs = 500;

  enum class State { NotAttached, Attaching, Attached };
  State Status() const;
  // The status line: "Not attached: ...", "Attaching to the console ...", or "Attached to the
  // console (pid 4242): 4 boards".
  std::string StatusText() const;

 private:
  PanelSessionChange Send(PanelRequest request);
  PanelSessionChange Detach(const std::string& why);

  std::string endpoint_;
  PanelClient client_;
  std::string why_;  // what ended the last attachment or attempt
  std::uint64_t shownChanges_ = 0;
  bool shownRack_ = false;  // a rack was reported since attaching
  std::vector<PanelBoardInfo> shownBoards_;
};

// The status line's colours: amber while not attached, green once attached; none while
// attaching, which keeps the line as it was.
struct PanelStatusColors {
  PanelColor text, background;
};
std::optional<PanelStatusColors> PanelStatusColor(PanelSession::State state);

// A window over a session: what it does for each change Pump or a send reports.
class PanelView {
 public:
  virtual ~PanelView() = default;
  // The connection is gone: the cards cleared, the status shown, attaching tried again.
  virtual void Detached() = 0;
  // The rack's boards are new: every card made anew.
  virtual void RebuildCards() = 0;
  // The cards show the rack's states, and the status line the session's.
  virtual void ShowStates() = 0;
  virtual void ShowStatus() = 0;
};

// Shows a change on view: nothing for Nothing; Detached; new cards, then the states and the
// status for Boards; the states and the status for States.
void ShowPanelChange(PanelSessionChange change, PanelView& view);
