#include "PanelEndpoint.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "CorvalaSim.h"
#include "PanelProtocol.h"
#include "PanelTransport.h"
#include "SimObserver.h"

namespace corvala::sim {
namespace {

using Clock = std::chrono::steady_clock;

void Warn(const std::string& what) {
  std::fprintf(stderr, "corvala-sim: panel endpoint: %s\n", what.c_str());
}

struct Panel {
  PanelConnection connection;
  Clock::time_point accepted;
  PanelFrameReader reader{kMaxRequestPayload};
  bool greeted = false;
  bool dropped = false;  // closed at the end of the round
  // When the frame now half received began to arrive (reading, not waiting on backpressure).
  std::optional<Clock::time_point> frameStarted;
  std::vector<std::uint8_t> out;
  std::size_t outSent = 0;
  // Bytes of the updates held back from it since it last took anything: with what is unsent,
  // what it would have been sent and not taken.
  std::size_t withheld = 0;
  Clock::time_point lastTaken{};  // when it last took anything sent to it, or was accepted
  // Boards whose state changed while it was still taking what it had been sent; it gets their
  // state as it is then once it has caught up, not every state in between.
  std::vector<bool> owed;

  std::size_t Unsent() const { return out.size() - outSent; }
  void Queue(const std::vector<std::uint8_t>& frame) {
    // What was sent goes first: out holds what is unsent and nothing more, however seldom a
    // slow panel takes all of it.
    if (outSent > 0) {
      out.erase(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(outSent));
      outSent = 0;
    }
    out.insert(out.end(), frame.begin(), frame.end());
  }
};

PanelBoardState Convert(const BoardSnapshot& b) {
  PanelBoardState s;
  s.leds = b.ledsOn;
  s.switches = b.switchesClosed;
  s.digits.resize(b.digitCharacters.size());
  for (std::size_t d = 0; d < s.digits.size(); ++d) {
    s.digits[d].character = b.digitCharacters[d];
    s.digits[d].decimalPoint = d < b.decimalPoints.size() && b.decimalPoints[d] != 0;
  }
  s.datalines = b.datalinesOn;
  s.controls = b.controls;
  s.brightness = b.brightness;
  s.analog = b.analogValue;
  s.enabled = b.enabled;
  s.bound = b.bound;
  s.unplugged = b.unplugged;
  return s;
}

PanelControlInfo Convert(const ControlConfig& c) {
  PanelControlInfo info;
  info.name = c.name;
  info.kind = c.kind;
  info.switches = c.switches;
  info.transitionsPerDetent = c.kind == CORVALA_SIM_CONTROL_ENCODER ? c.transitionsPerDetent : 0;
  return info;
}

class Endpoint final : public SimListener {
 public:
  ~Endpoint() override {
    SetSimListener(nullptr);
    Stop();
  }

  void Opened() override {
    std::lock_guard lock(lifecycle_);
    if (thread_.joinable()) return;
    if (!Listen()) return;
    stopping_.store(false);
    thread_ = std::thread([this] { Run(); });
  }
  void Closed() override { Stop(); }
  // Polled by the endpoint's own thread instead, so a device call costs nothing here.
  void StateChanged(uint64_t) override {}

 private:
  void Stop() {
    std::lock_guard lock(lifecycle_);
    if (!thread_.joinable()) return;
    stopping_.store(true);
    waker_.Wake();
    thread_.join();
    panels_.clear();
    listener_.Close();
    waker_.Close();
  }

  bool Listen() {
    std::string error;
    if (!listener_.Listen(error)) {
      Warn(error);
      return false;
    }
    if (!waker_.Open()) {
      Warn(listener_.Endpoint() + ": no event to wake the endpoint with");
      listener_.Close();
      return false;
    }
    return true;
  }

  void Run();
  void Accept(Clock::time_point now);
  // False when the panel must be dropped.
  bool Serve(Panel& panel);
  bool Handle(Panel& panel, const PanelRequest& request);
  bool Send(Panel& panel);
  void Publish(bool force);
  PanelUpdate UpdateOf(const std::vector<std::uint32_t>& boards) const;
  // Brings the copy of the rack up to date; the rack indices whose state changed (every
  // board of a new rack, then newRack is set).
  std::vector<std::uint32_t> Refresh(bool analogDue, bool& newRack);
  // A connection's Hello queues no switch event, so the events waiting for the console hold
  // back only panels already greeted: a flood of presses cannot keep a new panel's Hello unread
  // until its deadline.
  bool Backpressured(const Panel& panel) const {
    return panel.Unsent() > kPanelReplyBound ||
           (panel.greeted && eventsQueued_ >= kSwitchEventBound);
  }
  // Its requests wait unread behind what it has not taken: each is owed a reply it does not
  // take, as an update it does not take is owed.
  static bool RequestsHeld(const Panel& panel) {
    return panel.greeted && panel.Unsent() > kPanelReplyBound &&
           (panel.reader.Buffered() > 0 || panel.connection.HasInput());
  }
  // Makes room for one more panel: the one held back by its own requests longest goes.
  bool Evict();
  bool Overdue(const Panel& panel, Clock::time_point now) const;
  std::size_t Count(bool greeted) const {
    return static_cast<std::size_t>(
        std::count_if(panels_.begin(), panels_.end(),
                      [&](const Panel& p) { return !p.dropped && p.greeted == greeted; }));
  }

  std::mutex lifecycle_;
  std::thread thread_;
  std::atomic<bool> stopping_{false};
  PanelListener listener_;
  PanelWaker waker_;

  // Endpoint thread only.
  std::vector<Panel> panels_;
  PanelRack rack_;  // the endpoint's copy of the rack
  bool haveRack_ = false;
  std::uint64_t generation_ = 0;  // of rack_
  std::uint64_t stamp_ = 0;       // changes up to this one are in rack_
  BoardSnapshot scratch_;         // one board's copy, its buffers reused
  Clock::time_point lastPublish_{};
  Clock::time_point lastAnalog_{};
  std::size_t snapshotBytes_ = 0;      // size of the last full rack sent
  std::size_t eventsQueued_ = 0;       // switch events waiting for the console, as last seen
  std::size_t firstServed_ = 0;        // the panel served first this round; moves on each round
  Clock::time_point acceptResumes_{};  // the socket is not watched before then
  bool starved_ = false;               // accepting failed for want of descriptors
};

std::vector<std::uint32_t> Endpoint::Refresh(bool analogDue, bool& newRack) {
  // Without a copy yet, generation 0 (which no rack has) asks for every board.
  const RackChanges changes = ChangedBoards(haveRack_ ? generation_ : 0, stamp_);
  newRack = !haveRack_ || changes.generation != generation_;
  if (newRack) {
    rack_ = PanelRack{};
    rack_.processId = CurrentPanelProcess();
    rack_.boards.resize(changes.boardCount);
    rack_.states.resize(changes.boardCount);
    generation_ = changes.generation;
  }
  rack_.stateVersion = changes.version;
  std::vector<bool> changed(rack_.states.size(), false);
  for (const std::size_t i : changes.boards) {
    if (i >= rack_.states.size() || !SnapshotBoard(generation_, i, scratch_)) {
      // A new rack arrived meanwhile: start over from it next time.
      haveRack_ = false;
      newRack = false;
      return {};
    }
    PanelBoardInfo& info = rack_.boards[i];
    info.identifier = scratch_.config.identifier;
    info.handle = scratch_.config.handle;
    info.caps = scratch_.config.caps;
    info.controls.clear();
    for (const ControlConfig& c : scratch_.config.controls) info.controls.push_back(Convert(c));
    PanelBoardState state = Convert(scratch_);
    if (newRack || !(state == rack_.states[i])) {
      rack_.states[i] = std::move(state);
      changed[i] = true;
    }
  }
  // Analog inputs sweep or jitter without a change of state; their values are cheap to read.
  if (analogDue) {
    const std::vector<std::int32_t> values = AnalogValues(generation_);
    for (std::size_t i = 0; i < values.size() && i < rack_.states.size(); ++i) {
      if (rack_.states[i].analog != values[i]) {
        rack_.states[i].analog = values[i];
        changed[i] = true;
      }
    }
  }
  stamp_ = changes.stamp;
  haveRack_ = true;
  std::vector<std::uint32_t> indices;
  for (std::size_t i = 0; i < changed.size(); ++i) {
    if (changed[i]) indices.push_back(static_cast<std::uint32_t>(i));
  }
  return indices;
}

void Endpoint::Publish(bool force) {
  // Without a panel there is nobody to tell.
  if (!force && Count(true) == 0) return;
  const Clock::time_point now = Clock::now();
  if (!force && now - lastPublish_ < kPublishInterval) return;
  lastPublish_ = now;
  const bool analogDue = now - lastAnalog_ >= kAnalogRefreshInterval;
  if (analogDue) lastAnalog_ = now;
  bool newRack = false;
  const std::vector<std::uint32_t> changed = Refresh(analogDue, newRack);
  if (newRack) {
    // Panels shown the old rack cannot follow a new one; none is served across a rack change
    // (the rack changes only while the library is closed), so this only guards.
    for (Panel& p : panels_) p.dropped = p.dropped || p.greeted;
    return;
  }
  // Encoded once for every panel that owed nothing before.
  std::optional<std::vector<std::vector<std::uint8_t>>> shared;
  for (Panel& p : panels_) {
    if (!p.greeted || p.dropped) continue;
    const bool owedBefore = std::find(p.owed.begin(), p.owed.end(), true) != p.owed.end();
    p.owed.resize(rack_.states.size(), false);
    for (const std::uint32_t i : changed) p.owed[i] = true;
    // A panel reading slower than a big rack changes keeps a backlog of one update, instead of
    // falling ever further behind until it is taken for one that does not read.
    const bool behind = p.Unsent() > kPanelReplyBound;
    if (!changed.empty() && (behind || !owedBefore) && !shared) {
      shared = EncodeUpdateFrames(UpdateOf(changed));
    }
    if (behind) {
      if (shared) {
        for (const auto& frame : *shared) p.withheld += frame.size();
      }
      continue;
    }
    if (!owedBefore) {
      if (!shared) continue;
      for (const auto& frame : *shared) p.Queue(frame);
    } else {
      std::vector<std::uint32_t> boards;
      for (std::size_t i = 0; i < p.owed.size(); ++i) {
        if (p.owed[i]) boards.push_back(static_cast<std::uint32_t>(i));
      }
      for (const auto& frame : EncodeUpdateFrames(UpdateOf(boards))) p.Queue(frame);
    }
    std::fill(p.owed.begin(), p.owed.end(), false);
  }
}

PanelUpdate Endpoint::UpdateOf(const std::vector<std::uint32_t>& boards) const {
  PanelUpdate update;
  update.stateVersion = rack_.stateVersion;
  for (const std::uint32_t i : boards) update.boards.emplace_back(i, rack_.states[i]);
  return update;
}

void Endpoint::Accept(Clock::time_point now) {
  for (std::size_t taken = 0; taken < kAcceptsPerRound; ++taken) {
    PanelConnection connection;
    const PanelAccept accepted = listener_.Accept(connection);
    if (accepted == PanelAccept::Refused) continue;  // a peer of another user
    if (accepted == PanelAccept::Starved) {
      // The connection stays queued and the endpoint ready: watched on, it would wake the
      // thread at once, again and again, until the system can take it.
      if (!starved_) Warn("accept: out of descriptors or memory; trying again shortly");
      starved_ = true;
      acceptResumes_ = now + kAcceptBackoff;
      return;
    }
    if (accepted == PanelAccept::None) return;
    starved_ = false;
    // A newer connection takes the place of the oldest one still silent: connections that
    // never say Hello cannot hold the door shut. Closed now, not at the end of the round, so a
    // burst never holds more descriptors than the connections kept.
    if (Count(false) >= kMaxWaitingConnections) {
      for (Panel& p : panels_) {
        if (!p.greeted && !p.dropped) {
          p.dropped = true;
          p.connection.Close();
          break;
        }
      }
    }
    Panel panel;
    panel.connection = std::move(connection);
    panel.accepted = now;
    panel.lastTaken = now;
    panels_.push_back(std::move(panel));
  }
}

bool Endpoint::Evict() {
  Panel* longest = nullptr;
  for (Panel& p : panels_) {
    if (p.dropped || !RequestsHeld(p)) continue;
    if (!longest || p.lastTaken < longest->lastTaken) longest = &p;
  }
  if (!longest) return false;
  longest->dropped = true;
  longest->connection.Close();
  return true;
}

bool Endpoint::Handle(Panel& panel, const PanelRequest& request) {
  if (!panel.greeted) {
    if (!std::holds_alternative<PanelHello>(request)) return false;
    if (Count(true) >= kMaxPanels && !Evict()) return false;
    Publish(true);  // before greeting: this panel starts from the whole rack, not an update
    if (!haveRack_) return false;
    const std::vector<std::uint8_t> rack = EncodeRackFrames(rack_);
    snapshotBytes_ = rack.size();
    panel.Queue(rack);
    panel.greeted = true;
    return true;
  }
  if (!PanelRequestFitsRack(request, rack_.boards)) return false;
  PanelReply reply;
  if (const auto* press = std::get_if<PanelPressSwitch>(&request)) {
    reply.request = press->request;
    reply.code = MoveSwitch(press->board, press->switchNumber, press->direction);
    if (reply.code == API_RESULT_OK) ++eventsQueued_;
  } else if (const auto* analog = std::get_if<PanelSetAnalog>(&request)) {
    reply.request = analog->request;
    reply.code = CorvalaSim_SetAnalog(analog->board, analog->value);
  } else if (const auto* plug = std::get_if<PanelSetUnplugged>(&request)) {
    reply.request = plug->request;
    reply.code = CorvalaSim_SetUnplugged(plug->board, plug->unplugged ? 1 : 0);
  } else if (const auto* turn = std::get_if<PanelTurnEncoder>(&request)) {
    reply.request = turn->request;
    reply.code =
        CorvalaSim_TurnEncoder(turn->board, turn->control, turn->detents, turn->detentsPerSecond);
    if (reply.code == API_RESULT_OK) ++eventsQueued_;
  } else if (const auto* set = std::get_if<PanelSetPosition>(&request)) {
    reply.request = set->request;
    reply.code = CorvalaSim_SetPosition(set->board, set->control, set->position);
    if (reply.code == API_RESULT_OK) ++eventsQueued_;
  } else {
    return false;
  }
  // The change goes out with the next publish.
  panel.Queue(EncodeReply(reply));
  return true;
}

bool Endpoint::Serve(Panel& panel) {
  // Small reads: what is read but not yet served stays small, and a panel stopped by
  // backpressure leaves the rest in its socket.
  std::uint8_t buffer[1024];
  for (std::size_t served = 0; served < kRequestsPerRound;) {
    if (Backpressured(panel)) return true;
    if (panel.reader.HasFrame()) {
      const auto payload = panel.reader.Next();
      if (!payload) return false;  // the framing broke
      const auto request = DecodeRequest(*payload);
      if (!request && !panel.greeted) {
        if (const auto version = PanelHelloVersion(*payload);
            version && *version != kPanelProtocolVersion) {
          Warn("turned away a panel of protocol version " + std::to_string(*version) +
               " (this library speaks version " + std::to_string(kPanelProtocolVersion) + ")");
        }
      }
      if (!request || !Handle(panel, *request)) return false;
      ++served;
      continue;
    }
    std::size_t got = 0;
    const PanelIo io = panel.connection.Read(buffer, got);
    if (io != PanelIo::Done) return io == PanelIo::WouldBlock;
    panel.reader.Feed(std::span(buffer, got));
  }
  return true;
}

bool Endpoint::Send(Panel& panel) {
  while (panel.Unsent() > 0) {
    std::size_t put = 0;
    const PanelIo io =
        panel.connection.Write(std::span(panel.out.data() + panel.outSent, panel.Unsent()), put);
    if (io != PanelIo::Done) return io == PanelIo::WouldBlock;
    panel.outSent += put;
  }
  return true;
}

bool Endpoint::Overdue(const Panel& panel, Clock::time_point now) const {
  if (!panel.greeted && now - panel.accepted > kHelloDeadline) return true;
  return panel.frameStarted && now - *panel.frameStarted > kFrameDeadline;
}

void Endpoint::Run() {
  std::vector<PanelWatch> watches;
  while (!stopping_.load()) {
    watches.clear();
    // Work already read waits for no event; switch events drain without one.
    auto timeout = std::chrono::milliseconds(kPublishInterval);
    const Clock::time_point before = Clock::now();
    const bool watchListener = before >= acceptResumes_;
    if (!watchListener) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(acceptResumes_ - before);
      timeout = std::min(timeout, left);
    }
    for (Panel& p : panels_) {
      const bool held = Backpressured(p);
      PanelWatch watch;
      watch.connection = &p.connection;
      watch.write = p.Unsent() > 0;
      watch.read = !held;
      if (!held && p.reader.HasFrame()) timeout = std::chrono::milliseconds(0);
      if (held && p.Unsent() <= kPanelReplyBound) {
        timeout = std::min(timeout, std::chrono::milliseconds(1));
      }
      watches.push_back(watch);
    }
    bool acceptable = false;
    if (!WaitForPanelIo(&waker_, watchListener ? &listener_ : nullptr, acceptable, watches,
                        timeout)) {
      break;
    }
    if (stopping_.load()) break;
    const Clock::time_point now = Clock::now();
    eventsQueued_ = QueuedSwitchEvents();
    // The switch events the console may have waiting are shared out: the panel served first,
    // which may take what is left of them, is another each round, so panels flooding presses
    // cannot keep one that presses now and then waiting.
    const std::size_t count = panels_.size();
    if (count > 0) firstServed_ = (firstServed_ + 1) % count;
    for (std::size_t k = 0; k < count; ++k) {
      const std::size_t i = (firstServed_ + k) % count;
      Panel& p = panels_[i];
      if (p.dropped) continue;
      const PanelWatch& watch = watches[i];
      const bool held = Backpressured(p);
      if (watch.hungUp && held) {
        p.dropped = true;  // gone for good: nothing it is owed can reach it
      } else if (watch.readable || (!held && p.reader.HasFrame())) {
        p.dropped = !Serve(p);
      }
    }
    // After the service, so a Hello already read makes its panel safe from what is accepted
    // now. Panels accepted now have no watch yet; they are served from the next round.
    if (acceptable) Accept(now);
    Publish(false);
    const std::size_t allowance = kPanelBacklogAllowance + snapshotBytes_;
    const std::chrono::milliseconds patience = PanelPatience().value_or(kPanelStuckAfter);
    for (Panel& p : panels_) {
      if (p.dropped) continue;
      // A frame half received counts against the deadline only while the panel is read.
      if (p.reader.Buffered() == 0 || p.reader.HasFrame() || Backpressured(p)) {
        p.frameStarted.reset();
      } else if (!p.frameStarted) {
        p.frameStarted = now;
      }
      const std::size_t unsent = p.Unsent();
      const bool sent = Send(p);
      if (p.Unsent() < unsent || p.Unsent() == 0) {
        p.withheld = 0;
        p.lastTaken = now;
      }
      const bool stuck =
          now - p.lastTaken >= patience && (p.Unsent() + p.withheld > allowance || RequestsHeld(p));
      p.dropped = !sent || p.Unsent() > allowance || stuck || Overdue(p, now);
    }
    std::erase_if(panels_, [](const Panel& p) { return p.dropped; });
  }
  panels_.clear();
  haveRack_ = false;
}

}  // namespace

void StartPanelEndpoint() {
  // Lives as long as the library: the simulator's listener from the first open to unload.
  static Endpoint endpoint;
  SetSimListener(&endpoint);
}

}  // namespace corvala::sim
