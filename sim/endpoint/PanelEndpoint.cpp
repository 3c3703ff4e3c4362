#include "PanelEndpoint.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "CorvalaSim.h"
#include "PanelEndpointPath.h"
#include "PanelProtocol.h"
#include "SimObserver.h"
#include "UniqueFd.h"

namespace corvala::sim {
namespace {

using Clock = std::chrono::steady_clock;

void Warn(const std::string& what) {
  std::fprintf(stderr, "corvala-sim: panel endpoint: %s\n", what.c_str());
}

struct Panel {
  UniqueFd fd;
  Clock::time_point accepted;
  PanelFrameReader reader{kMaxRequestPayload};
  bool greeted = false;
  bool dropped = false;  // closed at the end of the round
  // When the frame now half received began to arrive (reading, not waiting on backpressure).
  std::optional<Clock::time_point> frameStarted;
  std::vector<std::uint8_t> out;
  std::size_t outSent = 0;

  std::size_t Unsent() const { return out.size() - outSent; }
  void Queue(const std::vector<std::uint8_t>& frame) {
    if (outSent == out.size()) {
      out.clear();
      outSent = 0;
    }
    out.insert(out.end(), frame.begin(), frame.end());
  }
};

// A stale endpoint of a crashed console: its process is gone and nobody accepts on it. The
// process check keeps a console that has bound but not yet listened from being swept.
bool CrashedEndpoint(const UniqueFd& directory, const std::string& name) {
  const std::optional<pid_t> pid = PanelEndpointProcess(name);
  if (!pid) return false;
  if (*pid != getpid() && (kill(*pid, 0) == 0 || errno != ESRCH)) return false;
  return PanelEndpointIsStale(PanelPathIn(directory, name));
}

// Names in the directory that may be endpoints.
std::vector<std::string> EndpointNames(const UniqueFd& directory) {
  std::vector<std::string> names;
  // fdopendir takes the descriptor over, so it gets one of its own.
  const int own = fcntl(directory.Get(), F_DUPFD_CLOEXEC, 0);
  if (own < 0) return names;
  DIR* dir = fdopendir(own);
  if (dir == nullptr) {
    close(own);
    return names;
  }
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.starts_with(kPanelEndpointPrefix)) names.push_back(name);
  }
  closedir(dir);
  return names;
}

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
  s.brightness = b.brightness;
  s.analog = b.analogValue;
  s.enabled = b.enabled;
  s.bound = b.bound;
  s.unplugged = b.unplugged;
  return s;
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
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = write(wakeFd_.Get(), &one, sizeof one);
    thread_.join();
    panels_.clear();
    listenFd_.Reset();
    wakeFd_.Reset();
    unlinkat(directory_.Get(), name_.c_str(), 0);
    directory_.Reset();
  }

  bool Listen() {
    std::string directory, error;
    directory_ = OpenPanelEndpointDirectory(true, directory, error);
    if (!directory_) {
      Warn(error);
      return false;
    }
    name_ = PanelEndpointFileName(getpid());
    const std::string shown = directory + "/" + name_;
    for (const std::string& other : EndpointNames(directory_)) {
      if (CrashedEndpoint(directory_, other)) unlinkat(directory_.Get(), other.c_str(), 0);
    }

    // The socket is made through the open directory, not through its name.
    const std::string path = PanelPathIn(directory_, name_);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) {
      Warn(shown + ": path too long for a socket");
      return false;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    struct stat st {};
    if (fstatat(directory_.Get(), name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
      if (!S_ISSOCK(st.st_mode) || !PanelEndpointIsStale(path)) {
        Warn(shown + ": in use");
        return false;
      }
      unlinkat(directory_.Get(), name_.c_str(), 0);
    }
    listenFd_.Reset(socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    wakeFd_.Reset(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
    // The directory is this user's alone, so nobody else can reach the socket before its mode
    // is set.
    if (!listenFd_ || !wakeFd_ ||
        bind(listenFd_.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        fchmodat(directory_.Get(), name_.c_str(), 0600, 0) != 0 ||
        listen(listenFd_.Get(), SOMAXCONN) != 0) {
      Warn(shown + ": " + std::strerror(errno));
      listenFd_.Reset();
      wakeFd_.Reset();
      directory_.Reset();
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
  // Brings the copy of the rack up to date; the rack indices whose state changed (every
  // board of a new rack, then newRack is set).
  std::vector<std::uint32_t> Refresh(bool analogDue, bool& newRack);
  bool Backpressured(const Panel& panel) const {
    return panel.Unsent() > kPanelReplyBound || eventsQueued_ >= kSwitchEventBound;
  }
  bool Overdue(const Panel& panel, Clock::time_point now) const;
  std::size_t Count(bool greeted) const {
    return static_cast<std::size_t>(
        std::count_if(panels_.begin(), panels_.end(),
                      [&](const Panel& p) { return !p.dropped && p.greeted == greeted; }));
  }

  std::mutex lifecycle_;
  std::thread thread_;
  std::atomic<bool> stopping_{false};
  UniqueFd directory_;
  std::string name_;
  UniqueFd listenFd_;
  UniqueFd wakeFd_;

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
  Clock::time_point acceptResumes_{};  // the socket is not watched before then
  bool starved_ = false;               // accepting failed for want of descriptors
};

std::vector<std::uint32_t> Endpoint::Refresh(bool analogDue, bool& newRack) {
  // Without a copy yet, generation 0 (which no rack has) asks for every board.
  const RackChanges changes = ChangedBoards(haveRack_ ? generation_ : 0, stamp_);
  newRack = !haveRack_ || changes.generation != generation_;
  if (newRack) {
    rack_ = PanelRack{};
    rack_.processId = static_cast<std::uint32_t>(getpid());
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
    rack_.boards[i] = {scratch_.config.identifier, scratch_.config.handle, scratch_.config.caps};
    PanelBoardState state = Convert(scratch_);
    if (newRack || !(state == rack_.states[i])) {
      rack_.states[i] = std::move(state);
      changed[i] = true;
    }
  }
  // The analog inputs drift without a change of state; their values are cheap to read.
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
  if (changed.empty()) return;
  PanelUpdate update;
  update.stateVersion = rack_.stateVersion;
  for (const std::uint32_t i : changed) update.boards.emplace_back(i, rack_.states[i]);
  const auto frames = EncodeUpdateFrames(update);
  for (Panel& p : panels_) {
    if (!p.greeted || p.dropped) continue;
    for (const auto& frame : frames) p.Queue(frame);
  }
}

void Endpoint::Accept(Clock::time_point now) {
  for (std::size_t taken = 0; taken < kAcceptsPerRound; ++taken) {
    UniqueFd fd(accept4(listenFd_.Get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
    if (!fd) {
      const int error = errno;
      if (error == EINTR || error == ECONNABORTED) continue;
      if (error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM) {
        // The connection stays queued and the socket readable: watched on, it would wake the
        // thread at once, again and again, until a descriptor is free.
        if (!starved_)
          Warn(std::string("accept: ") + std::strerror(error) + "; trying again shortly");
        starved_ = true;
        acceptResumes_ = now + kAcceptBackoff;
      }
      return;
    }
    starved_ = false;
    ucred peer{};
    socklen_t length = sizeof peer;
    if (getsockopt(fd.Get(), SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 ||
        peer.uid != getuid()) {
      continue;
    }
    // A newer connection takes the place of the oldest one still silent: connections that
    // never say Hello cannot hold the door shut. Closed now, not at the end of the round, so a
    // burst never holds more descriptors than the connections kept.
    if (Count(false) >= kMaxWaitingConnections) {
      for (Panel& p : panels_) {
        if (!p.greeted && !p.dropped) {
          p.dropped = true;
          p.fd.Reset();
          break;
        }
      }
    }
    Panel panel;
    panel.fd = std::move(fd);
    panel.accepted = now;
    panels_.push_back(std::move(panel));
  }
}

bool Endpoint::Handle(Panel& panel, const PanelRequest& request) {
  if (!panel.greeted) {
    if (!std::holds_alternative<PanelHello>(request) || Count(true) >= kMaxPanels) return false;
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
      if (!request || !Handle(panel, *request)) return false;
      ++served;
      continue;
    }
    const ssize_t n = recv(panel.fd.Get(), buffer, sizeof buffer, 0);
    if (n == 0) return false;
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno == EAGAIN || errno == EWOULDBLOCK;
    }
    panel.reader.Feed(std::span(buffer, static_cast<std::size_t>(n)));
  }
  return true;
}

bool Endpoint::Send(Panel& panel) {
  while (panel.Unsent() > 0) {
    const ssize_t n = send(panel.fd.Get(), panel.out.data() + panel.outSent, panel.Unsent(),
                           MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno == EAGAIN || errno == EWOULDBLOCK;
    }
    panel.outSent += static_cast<std::size_t>(n);
  }
  return true;
}

bool Endpoint::Overdue(const Panel& panel, Clock::time_point now) const {
  if (!panel.greeted && now - panel.accepted > kHelloDeadline) return true;
  return panel.frameStarted && now - *panel.frameStarted > kFrameDeadline;
}

void Endpoint::Run() {
  std::vector<pollfd> fds;
  while (!stopping_.load()) {
    fds.clear();
    fds.push_back({wakeFd_.Get(), POLLIN, 0});
    // Work already read waits for no event; switch events drain without one.
    int timeout = static_cast<int>(kPublishInterval.count());
    const Clock::time_point before = Clock::now();
    if (before >= acceptResumes_) {
      fds.push_back({listenFd_.Get(), POLLIN, 0});
    } else {
      fds.push_back({-1, 0, 0});  // backing off: poll skips it
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(acceptResumes_ - before);
      timeout = std::min(timeout, static_cast<int>(left.count()));
    }
    for (const Panel& p : panels_) {
      const bool held = Backpressured(p);
      short events = p.Unsent() > 0 ? POLLOUT : 0;
      if (!held) events = static_cast<short>(events | POLLIN);
      if (!held && p.reader.HasFrame()) timeout = 0;
      if (held && p.Unsent() <= kPanelReplyBound) timeout = std::min(timeout, 1);
      fds.push_back({p.fd.Get(), events, 0});
    }
    if (poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR) break;
    if (stopping_.load()) break;
    const Clock::time_point now = Clock::now();
    eventsQueued_ = QueuedSwitchEvents();
    for (std::size_t i = 0; i < panels_.size(); ++i) {
      Panel& p = panels_[i];
      if (p.dropped) continue;
      const short revents = fds[i + 2].revents;
      const bool held = Backpressured(p);
      if ((revents & (POLLHUP | POLLERR)) != 0 && held) {
        p.dropped = true;  // gone for good: nothing it is owed can reach it
      } else if ((revents & (POLLIN | POLLHUP | POLLERR)) != 0 || (!held && p.reader.HasFrame())) {
        p.dropped = !Serve(p);
      }
    }
    // After the service, so a Hello already read makes its panel safe from what is accepted
    // now. Panels accepted now have no pollfd yet; they are served from the next round.
    if (fds[1].revents & POLLIN) Accept(now);
    Publish(false);
    const std::size_t allowance = kPanelBacklogAllowance + snapshotBytes_;
    for (Panel& p : panels_) {
      if (p.dropped) continue;
      // A frame half received counts against the deadline only while the panel is read.
      if (p.reader.Buffered() == 0 || p.reader.HasFrame() || Backpressured(p)) {
        p.frameStarted.reset();
      } else if (!p.frameStarted) {
        p.frameStarted = now;
      }
      p.dropped = !Send(p) || p.Unsent() > allowance || Overdue(p, now);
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
