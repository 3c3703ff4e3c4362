#include "PanelEndpoint.h"

#include <dirent.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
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

namespace corvala::sim {
namespace {

using Clock = std::chrono::steady_clock;

void Warn(const std::string& what) {
  std::fprintf(stderr, "corvala-sim: panel endpoint: %s\n", what.c_str());
}

struct Panel {
  int fd = -1;
  PanelFrameReader reader{kMaxRequestPayload};
  bool greeted = false;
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
bool CrashedEndpoint(const std::string& directory, const std::string& name) {
  const std::optional<pid_t> pid = PanelEndpointProcess(name);
  if (!pid) return false;
  if (*pid != getpid() && (kill(*pid, 0) == 0 || errno != ESRCH)) return false;
  return PanelEndpointIsStale(directory + "/" + name);
}

// Names in directory that may be endpoints.
std::vector<std::string> EndpointNames(const std::string& directory) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(directory.c_str())) {
    while (const dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name.starts_with(kPanelEndpointPrefix)) names.push_back(name);
    }
    closedir(dir);
  }
  return names;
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
    [[maybe_unused]] const ssize_t n = write(wakeFd_, &one, sizeof one);
    thread_.join();
    for (Panel& p : panels_) close(p.fd);
    panels_.clear();
    close(listenFd_);
    close(wakeFd_);
    unlink(path_.c_str());
    listenFd_ = wakeFd_ = -1;
  }

  bool Listen() {
    std::string directory, error;
    if (!PanelEndpointDirectory(true, directory, error)) {
      Warn(error);
      return false;
    }
    const std::string name = PanelEndpointFileName(getpid());
    path_ = directory + "/" + name;
    for (const std::string& other : EndpointNames(directory)) {
      if (CrashedEndpoint(directory, other)) unlink((directory + "/" + other).c_str());
    }

    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path_.size() >= sizeof address.sun_path) {
      Warn(path_ + ": path too long for a socket");
      return false;
    }
    std::memcpy(address.sun_path, path_.c_str(), path_.size() + 1);
    struct stat st {};
    if (lstat(path_.c_str(), &st) == 0) {
      if (!S_ISSOCK(st.st_mode) || !PanelEndpointIsStale(path_)) {
        Warn(path_ + ": in use");
        return false;
      }
      unlink(path_.c_str());
    }
    listenFd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    // The socket file takes the socket's mode: no window in which another user may connect.
    if (listenFd_ < 0 || wakeFd_ < 0 || fchmod(listenFd_, 0600) != 0 ||
        bind(listenFd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        chmod(path_.c_str(), 0600) != 0 || listen(listenFd_, 8) != 0) {
      Warn(path_ + ": " + std::strerror(errno));
      if (listenFd_ >= 0) close(listenFd_);
      if (wakeFd_ >= 0) close(wakeFd_);
      listenFd_ = wakeFd_ = -1;
      return false;
    }
    return true;
  }

  void Run();
  void Accept();
  // False when the panel must be dropped.
  bool Receive(Panel& panel);
  bool Handle(Panel& panel, const PanelRequest& request);
  bool Send(Panel& panel);
  void Publish(bool force);
  PanelRack Convert(const RackSnapshot& snapshot) const;

  std::mutex lifecycle_;
  std::thread thread_;
  std::atomic<bool> stopping_{false};
  std::string path_;
  int listenFd_ = -1;
  int wakeFd_ = -1;

  // Endpoint thread only.
  std::vector<Panel> panels_;
  PanelRack published_;
  bool havePublished_ = false;
  std::uint64_t publishedVersion_ = 0;
  Clock::time_point lastPublish_{};
  Clock::time_point lastAnalog_{};
  // A panel moved a switch since the last publish (switch positions do not count as a change
  // of state version).
  bool switchMoved_ = false;
  std::size_t snapshotBytes_ = 0;  // size of the last snapshot sent
};

PanelRack Endpoint::Convert(const RackSnapshot& snapshot) const {
  PanelRack rack;
  rack.processId = static_cast<std::uint32_t>(getpid());
  rack.stateVersion = snapshot.version;
  for (const BoardSnapshot& b : snapshot.boards) {
    rack.boards.push_back({b.config.identifier, b.config.handle, b.config.caps});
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
    rack.states.push_back(std::move(s));
  }
  return rack;
}

void Endpoint::Publish(bool force) {
  // Without a panel there is nobody to tell.
  if (!force && panels_.empty()) return;
  const Clock::time_point now = Clock::now();
  if (!force && now - lastPublish_ < kPublishInterval) return;
  const std::uint64_t version = CorvalaSim_StateVersion();
  const bool analogDue = !panels_.empty() && now - lastAnalog_ >= kAnalogRefreshInterval;
  if (!force && havePublished_ && version == publishedVersion_ && !analogDue && !switchMoved_) {
    return;
  }
  switchMoved_ = false;
  lastPublish_ = now;
  if (analogDue) lastAnalog_ = now;
  const RackSnapshot snapshot = SnapshotRack();
  PanelRack rack = Convert(snapshot);

  PanelUpdate update;
  update.stateVersion = rack.stateVersion;
  const bool sameRack = havePublished_ && published_.boards.size() == rack.boards.size();
  for (std::size_t i = 0; i < rack.states.size(); ++i) {
    if (!sameRack || !(published_.states[i] == rack.states[i])) {
      update.boards.emplace_back(static_cast<std::uint32_t>(i), rack.states[i]);
    }
  }
  published_ = std::move(rack);
  publishedVersion_ = version;
  havePublished_ = true;
  if (update.boards.empty()) return;
  const std::vector<std::uint8_t> frame = EncodeUpdate(update);
  for (Panel& p : panels_) {
    if (p.greeted) p.Queue(frame);
  }
}

void Endpoint::Accept() {
  for (;;) {
    const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;
    ucred peer{};
    socklen_t length = sizeof peer;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.uid != getuid() ||
        panels_.size() >= kMaxPanels) {
      close(fd);
      continue;
    }
    Panel panel;
    panel.fd = fd;
    panels_.push_back(std::move(panel));
  }
}

bool Endpoint::Handle(Panel& panel, const PanelRequest& request) {
  if (!panel.greeted) {
    if (!std::holds_alternative<PanelHello>(request)) return false;
    Publish(true);  // before greeting: this panel starts from the snapshot, not an update
    const std::vector<std::uint8_t> snapshot = EncodeSnapshot(published_);
    snapshotBytes_ = snapshot.size();
    panel.Queue(snapshot);
    panel.greeted = true;
    return true;
  }
  if (!PanelRequestFitsRack(request, published_.boards)) return false;
  PanelReply reply;
  if (const auto* press = std::get_if<PanelPressSwitch>(&request)) {
    reply.request = press->request;
    reply.code = MoveSwitch(press->board, press->switchNumber, press->direction);
    if (reply.code == API_RESULT_OK) switchMoved_ = true;
  } else if (const auto* analog = std::get_if<PanelSetAnalog>(&request)) {
    reply.request = analog->request;
    reply.code = CorvalaSim_SetAnalog(analog->board, analog->value);
  } else if (const auto* plug = std::get_if<PanelSetUnplugged>(&request)) {
    reply.request = plug->request;
    reply.code = CorvalaSim_SetUnplugged(plug->board, plug->unplugged ? 1 : 0);
  } else {
    return false;
  }
  // The change goes out with the next publish; a flood of requests cannot make the endpoint
  // copy the rack (under the library's lock) more often than that.
  panel.Queue(EncodeReply(reply));
  return true;
}

bool Endpoint::Receive(Panel& panel) {
  std::uint8_t buffer[4096];
  for (;;) {
    const ssize_t n = recv(panel.fd, buffer, sizeof buffer, 0);
    if (n == 0) return false;
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) break;
      return false;
    }
    panel.reader.Feed(std::span(buffer, static_cast<std::size_t>(n)));
    while (auto payload = panel.reader.Next()) {
      const auto request = DecodeRequest(*payload);
      if (!request || !Handle(panel, *request)) return false;
    }
    if (panel.reader.Failed()) return false;
  }
  return true;
}

bool Endpoint::Send(Panel& panel) {
  while (panel.Unsent() > 0) {
    const ssize_t n = send(panel.fd, panel.out.data() + panel.outSent, panel.Unsent(),
                           MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno == EAGAIN || errno == EWOULDBLOCK;
    }
    panel.outSent += static_cast<std::size_t>(n);
  }
  return true;
}

void Endpoint::Run() {
  std::vector<pollfd> fds;
  while (!stopping_.load()) {
    fds.clear();
    fds.push_back({wakeFd_, POLLIN, 0});
    fds.push_back({listenFd_, POLLIN, 0});
    for (const Panel& p : panels_) {
      fds.push_back({p.fd, static_cast<short>(POLLIN | (p.Unsent() > 0 ? POLLOUT : 0)), 0});
    }
    const int timeout = static_cast<int>(kPublishInterval.count());
    if (poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR) break;
    if (stopping_.load()) break;
    if (fds[1].revents & POLLIN) Accept();

    // Panels accepted just now have no pollfd yet; they are served from the next round.
    std::vector<bool> drop(panels_.size(), false);
    for (std::size_t i = 0; i + 2 < fds.size() && i < panels_.size(); ++i) {
      const short revents = fds[i + 2].revents;
      if (revents & (POLLIN | POLLHUP | POLLERR)) drop[i] = !Receive(panels_[i]);
    }
    Publish(false);
    const std::size_t allowance = kPanelBacklogAllowance + snapshotBytes_;
    for (std::size_t i = 0; i < panels_.size(); ++i) {
      if (!drop[i]) drop[i] = !Send(panels_[i]) || panels_[i].Unsent() > allowance;
    }
    for (std::size_t i = panels_.size(); i-- > 0;) {
      if (drop[i]) {
        close(panels_[i].fd);
        panels_.erase(panels_.begin() + static_cast<std::ptrdiff_t>(i));
      }
    }
  }
  havePublished_ = false;
}

}  // namespace

void StartPanelEndpoint() {
  // Lives as long as the library: the simulator's listener from the first open to unload.
  static Endpoint endpoint;
  SetSimListener(&endpoint);
}

}  // namespace corvala::sim
