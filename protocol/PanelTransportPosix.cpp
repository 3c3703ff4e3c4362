// The panel transport on POSIX: a Unix domain socket per console process in the user's
// private directory (PanelEndpointPath.h), mode 0600, a peer of another user refused.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

#include "PanelEndpointPath.h"
#include "PanelTransport.h"
#include "UniqueFd.h"

// The connection is its socket descriptor alone, closed when the Impl is destroyed, which is all
// that Close and the destructor do.
struct PanelConnection::Impl {
  UniqueFd fd;
};

// Keeps the open endpoint directory and the socket's entry name so Close can unlink the entry
// relative to the same directory it was bound in.
struct PanelListener::Impl {
  UniqueFd directory;
  std::string name;
  UniqueFd fd;
};

// An eventfd counter. Nothing here reads it back, so once written it stays readable, which is how
// a woken waker stays woken.
struct PanelWaker::Impl {
  UniqueFd fd;
};

namespace {

bool PeerIsThisUser(int fd) {
  ucred peer{};
  socklen_t length = sizeof peer;
  // SO_PEERCRED gives the peer's credentials from connect time, and a failed query counts as
  // another user.
  return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.uid == getuid();
}

// A stale endpoint of a crashed console: its process is gone and nobody accepts on it. The
// process check keeps a console that has bound but not yet listened from being swept.
bool CrashedEndpoint(const UniqueFd& directory, const std::string& name) {
  const std::optional<pid_t> pid = PanelEndpointProcess(name);
  if (!pid) return false;
  // Only ESRCH proves a process gone: a live process, or one that kill cannot rule out, keeps its
  // endpoint. This process's own pid skips that test and goes straight to the staleness check.
  if (*pid != getpid() && (kill(*pid, 0) == 0 || errno != ESRCH)) return false;
  return PanelEndpointIsStale(PanelPathIn(directory, name));
}

}  // namespace

// --- connections ---------------------------------------------------------------------------

PanelConnection::PanelConnection() = default;
// The constructor takes ownership of an Impl made by ConnectPanelEndpoint or Accept.
PanelConnection::PanelConnection(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
PanelConnection::~PanelConnection() = default;
PanelConnection::PanelConnection(PanelConnection&& other) noexcept = default;
PanelConnection& PanelConnection::operator=(PanelConnection&& other) noexcept = default;

void PanelConnection::Close() {
  // Dropping the Impl closes the descriptor, and after that Read and Write report Failed.
  impl_.reset();
}

PanelIo PanelConnection::Read(std::span<std::uint8_t> into, std::size_t& got) {
  got = 0;
  if (!impl_) return PanelIo::Failed;
  for (;;) {
    // MSG_DONTWAIT makes each call non-blocking whatever the descriptor's mode, so the blocking
    // sockets from ConnectPanelEndpoint read like the accepted ones.
    const ssize_t n = recv(impl_->fd.Get(), into.data(), into.size(), MSG_DONTWAIT);
    if (n > 0) {
      got = static_cast<std::size_t>(n);
      return PanelIo::Done;
    }
    // A result of 0 is the end of the stream: the peer closed and everything it sent has been
    // taken.
    if (n == 0) return PanelIo::Closed;
    // A signal that interrupts the call before any byte is read is retried.
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return PanelIo::WouldBlock;
    // A reset by the peer is reported as Closed, and any other error as Failed.
    return errno == ECONNRESET ? PanelIo::Closed : PanelIo::Failed;
  }
}

PanelIo PanelConnection::Write(std::span<const std::uint8_t> from, std::size_t& put) {
  put = 0;
  if (!impl_) return PanelIo::Failed;
  for (;;) {
    // MSG_NOSIGNAL turns a write to a closed peer into EPIPE, reported as Closed, instead of
    // raising SIGPIPE.
    const ssize_t n = send(impl_->fd.Get(), from.data(), from.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n >= 0) {
      put = static_cast<std::size_t>(n);
      // Only an empty from gives Done with put 0.
      return n > 0 || from.empty() ? PanelIo::Done : PanelIo::WouldBlock;
    }
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return PanelIo::WouldBlock;
    return errno == EPIPE || errno == ECONNRESET ? PanelIo::Closed : PanelIo::Failed;
  }
}

bool PanelConnection::PeerClosed() const {
  if (!impl_) return true;
  pollfd p{impl_->fd.Get(), POLLRDHUP, 0};
  // POLLRDHUP reports the peer's shutdown without consuming data, and the zero timeout makes this
  // a snapshot.
  return poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

bool PanelConnection::HasInput() const {
  if (!impl_) return false;
  pollfd p{impl_->fd.Get(), POLLIN, 0};
  // Hang-up and error count as input, because Read would then report Closed or Failed rather than
  // WouldBlock.
  return poll(&p, 1, 0) > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

std::intptr_t PanelConnection::WaitHandle() const {
  // The descriptor itself is what WaitForPanelIo polls.
  return impl_ ? impl_->fd.Get() : -1;
}

PanelConnection ConnectPanelEndpoint(const std::string& endpoint, std::string& error) {
  sockaddr_un address{};
  // sun_path has a fixed size, so a longer endpoint is refused before any socket exists.
  if (!PanelSocketAddress(endpoint, address)) {
    error = endpoint + ": path too long for a socket";
    return {};
  }
  // This socket is blocking, so connect waits until the listener takes the connection.
  UniqueFd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd) {
    error = std::string("socket: ") + std::strerror(errno);
    return {};
  }
  if (connect(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    error = endpoint + ": " + std::strerror(errno);
    return {};
  }
  // Checked only after connecting, since a peer's credentials exist only on a connected socket; on
  // refusal fd's destructor closes the socket.
  if (!PeerIsThisUser(fd.Get())) {
    error = endpoint + ": endpoint belongs to another user";
    return {};
  }
  auto impl = std::make_unique<PanelConnection::Impl>();
  impl->fd = std::move(fd);
  return PanelConnection(std::move(impl));
}

// --- the listener ----------------------------------------------------------------------------

PanelListener::PanelListener() = default;
// Closing from the destructor removes the endpoint's name when the listener goes.
PanelListener::~PanelListener() {
  Close();
}

bool PanelListener::Listen(std::string& error) {
  // An earlier endpoint of this listener is closed and its name unlinked before a new one is made.
  Close();
  auto impl = std::make_unique<Impl>();
  std::string directory;
  // True asks for the directory to be made; RunningPanelEndpoints and PanelEndpointOf pass false
  // and only look it up.
  impl->directory = OpenPanelEndpointDirectory(true, directory, error);
  if (!impl->directory) return false;
  impl->name = PanelEndpointFileName(getpid());
  const std::string shown = directory + "/" + impl->name;
  for (const std::string& other : PanelEndpointNames(impl->directory)) {
    // unlinkat's result is not checked, so an entry that cannot be removed is simply left in
    // place.
    if (CrashedEndpoint(impl->directory, other)) unlinkat(impl->directory.Get(), other.c_str(), 0);
  }

  // The socket is made through the open directory, not through its name.
  const std::string path = PanelPathIn(impl->directory, impl->name);
  sockaddr_un address{};
  if (!PanelSocketAddress(path, address)) {
    error = shown + ": path too long for a socket";
    return false;
  }
  struct stat st {};
  // An existing entry with this process's name is replaced only when it is a socket nobody accepts
  // on. With AT_SYMLINK_NOFOLLOW a symlink is not a socket, so it is refused rather than followed.
  if (fstatat(impl->directory.Get(), impl->name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    if (!S_ISSOCK(st.st_mode) || !PanelEndpointIsStale(path)) {
      error = shown + ": in use";
      return false;
    }
    unlinkat(impl->directory.Get(), impl->name.c_str(), 0);
  }
  // Non-blocking, so accept4 in Accept returns at once when nobody waits.
  impl->fd.Reset(socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  // The directory is this user's alone, so nobody else can reach the socket before its mode
  // is set.
  if (!impl->fd ||
      bind(impl->fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      fchmodat(impl->directory.Get(), impl->name.c_str(), 0600, 0) != 0 ||
      listen(impl->fd.Get(), SOMAXCONN) != 0) {
    // errno comes from whichever of socket, bind, fchmodat or listen failed first.
    error = shown + ": " + std::strerror(errno);
    return false;
  }
  // impl_ is set only after every step succeeded, so Listening() stays false after any failure
  // above.
  impl_ = std::move(impl);
  endpoint_ = shown;
  return true;
}

// The socket is closed before its name is unlinked, and the unlink goes through the kept directory
// descriptor.
void PanelListener::Close() {
  if (!impl_) return;
  impl_->fd.Reset();
  unlinkat(impl_->directory.Get(), impl_->name.c_str(), 0);
  impl_.reset();
  endpoint_.clear();
}

PanelAccept PanelListener::Accept(PanelConnection& into) {
  if (!impl_) return PanelAccept::None;
  for (;;) {
    // Accepted sockets are non-blocking from the start.
    UniqueFd fd(accept4(impl_->fd.Get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
    if (!fd) {
      const int error = errno;
      // Both a signal and a client that left before being taken lead to another try at the next
      // waiting client.
      if (error == EINTR || error == ECONNABORTED) continue;
      // When the process runs out of descriptors or memory, the client stays queued and the
      // listener stays readable, so this is reported apart from None.
      if (error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM) {
        return PanelAccept::Starved;
      }
      // EAGAIN, meaning nobody waits, and any other error both come out as None.
      return PanelAccept::None;
    }
    // A peer of another user is closed when fd leaves scope.
    if (!PeerIsThisUser(fd.Get())) return PanelAccept::Refused;
    auto impl = std::make_unique<PanelConnection::Impl>();
    impl->fd = std::move(fd);
    into = PanelConnection(std::move(impl));
    return PanelAccept::Connection;
  }
}

// --- waking and waiting ----------------------------------------------------------------------

PanelWaker::PanelWaker() = default;
PanelWaker::~PanelWaker() = default;

bool PanelWaker::Open() {
  auto impl = std::make_unique<Impl>();
  // The counter starts at 0 and the descriptor is non-blocking, so a write never waits.
  impl->fd.Reset(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
  if (!impl->fd) return false;
  impl_ = std::move(impl);
  return true;
}

void PanelWaker::Close() {
  impl_.reset();
}

void PanelWaker::Wake() {
  if (!impl_) return;
  const std::uint64_t one = 1;
  // Adds 1 to the counter. The result is ignored: any non-zero count already makes the descriptor
  // readable.
  [[maybe_unused]] const ssize_t n = write(impl_->fd.Get(), &one, sizeof one);
}

bool WaitForPanelIo(PanelWaker* waker, PanelListener* listener, bool& acceptable,
                    std::span<PanelWatch> watches, std::chrono::milliseconds timeout) {
  std::vector<pollfd> fds;
  fds.reserve(watches.size() + 2);
  // poll skips negative descriptors: the slots stay in place whatever is left out.
  fds.push_back({waker && waker->Native() ? waker->Native()->fd.Get() : -1, POLLIN, 0});
  // Slot 0 holds the waker, slot 1 the listener and slot i + 2 watch i; the listener is readable
  // when a client waits.
  fds.push_back({listener && listener->Native() ? listener->Native()->fd.Get() : -1, POLLIN, 0});
  for (const PanelWatch& w : watches) {
    short events = 0;
    // A watch with neither flag set still gets hang-up and error, which poll always reports.
    if (w.read) events = static_cast<short>(events | POLLIN);
    if (w.write) events = static_cast<short>(events | POLLOUT);
    // A closed connection gives -1, which poll skips.
    const int fd = w.connection ? static_cast<int>(w.connection->WaitHandle()) : -1;
    fds.push_back({fd, events, 0});
  }
  acceptable = false;
  // A negative count waits without limit, and zero only checks.
  const int ready = poll(fds.data(), fds.size(), static_cast<int>(timeout.count()));
  // EINTR counts as a wake with nothing ready: ready is negative, so every result below is false
  // and true is returned.
  if (ready < 0 && errno != EINTR) return false;
  acceptable = ready > 0 && (fds[1].revents & POLLIN) != 0;
  for (std::size_t i = 0; i < watches.size(); ++i) {
    const short revents = ready > 0 ? fds[i + 2].revents : 0;
    // Hang-up and error alone set hungUp, while readable also includes them, as HasInput does.
    watches[i].hungUp = (revents & (POLLHUP | POLLERR)) != 0;
    watches[i].readable = (revents & (POLLIN | POLLHUP | POLLERR)) != 0;
  }
  return true;
}

// --- names -----------------------------------------------------------------------------------

std::uint32_t CurrentPanelProcess() {
  return static_cast<std::uint32_t>(getpid());
}

std::string PanelEndpointOf(std::uint32_t pid) {
  std::string directory, ignored;
  // The console may not have opened its library yet: its endpoint is named all the same.
  PanelEndpointDirectory(false, directory, ignored);
  // Lookup errors are ignored, and the fallback directory names the endpoint when no directory was
  // found.
  if (directory.empty()) directory = PanelFallbackDirectory();
  return directory + "/" + PanelEndpointFileName(static_cast<pid_t>(pid));
}

bool RunningPanelEndpoints(std::vector<std::string>& endpoints, std::string& where,
                           std::string& error) {
  endpoints.clear();
  // Without the directory no console can be serving, so endpoints stays empty and false is
  // returned.
  if (!PanelEndpointDirectory(false, where, error)) return false;
  endpoints = ListPanelEndpoints(where);
  return true;
}
