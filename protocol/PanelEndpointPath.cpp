/*
 * Finds and checks the per-user directory for panel endpoint sockets, then names, lists and probes
 * the sockets in it. OpenPanelEndpointDirectory prefers XDG_RUNTIME_DIR and falls back to a
 * directory named by uid. It accepts either one only after OpenPrivateDirectory has checked owner
 * and mode on the open descriptor. An endpoint's name carries the console's process id between a
 * fixed prefix and suffix; PanelEndpointFileName builds it and PanelEndpointProcess parses it.
 * ListPanelEndpoints filters a directory by name, file type and owner, drops sockets that refuse
 * connections, and sorts the rest by modification time.
 */
#include "PanelEndpointPath.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// Opens path as a directory without following a link in its last part, and checks on the
// descriptor, not the name, that it is this user's and closed to others. Trailing slashes are
// removed first: "link/" would otherwise name what the link points to.
UniqueFd OpenPrivateDirectory(std::string path, std::string& error) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  // With no slash, rfind gives npos and npos + 1 wraps to 0, so last is the whole path.
  const std::string_view last = std::string_view(path).substr(path.rfind('/') + 1);
  if (last == "." || last == "..") {
    error = path + ": must name the directory itself, not . or ..";
    return UniqueFd();
  }
  UniqueFd fd(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd) {
    // O_NOFOLLOW on a link gives ELOOP, on a link with O_DIRECTORY possibly ENOTDIR.
    error = path + ": " + (errno == ELOOP ? "a symbolic link" : std::strerror(errno));
    return UniqueFd();
  }
  struct stat st {};
  if (fstat(fd.Get(), &st) != 0) {
    error = path + ": " + std::strerror(errno);
    return UniqueFd();
  }
  if (st.st_uid != getuid()) {
    error = path + ": owned by another user";
    return UniqueFd();
  }
  // 077 covers every group and other permission bit, and any one of them set is refused.
  if ((st.st_mode & 077) != 0) {
    error = path + ": open to other users (mode must be 0700)";
    return UniqueFd();
  }
  return fd;
}
}  // namespace

bool PanelSocketAddress(const std::string& path, sockaddr_un& address) {
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

UniqueFd OpenPanelEndpointDirectory(bool create, std::string& directory, std::string& error) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // A relative or unset XDG_RUNTIME_DIR is passed over.
  if (runtime != nullptr && runtime[0] == '/') {
    std::string path = runtime;
    std::string ignored;
    // Its error is discarded: any failure here falls through to the fallback directory.
    if (UniqueFd fd = OpenPrivateDirectory(path, ignored)) {
      while (path.size() > 1 && path.back() == '/') path.pop_back();
      directory = path;
      return fd;
    }
  }
  const std::string fallback = PanelFallbackDirectory();
  // An existing directory is accepted here because OpenPrivateDirectory then checks its owner and
  // mode. When create is false, nothing is made.
  if (create && mkdir(fallback.c_str(), 0700) != 0 && errno != EEXIST) {
    error = fallback + ": " + std::strerror(errno);
    return UniqueFd();
  }
  UniqueFd fd = OpenPrivateDirectory(fallback, error);
  if (fd) directory = fallback;
  return fd;
}

bool PanelEndpointDirectory(bool create, std::string& directory, std::string& error) {
  return static_cast<bool>(OpenPanelEndpointDirectory(create, directory, error));
}

std::string PanelPathIn(const UniqueFd& directory, std::string_view name) {
  return "/proc/self/fd/" + std::to_string(directory.Get()) + "/" + std::string(name);
}

std::string PanelFallbackDirectory() {
  return std::string(kPanelFallbackDirectoryPrefix) + std::to_string(getuid());
}

std::string PanelEndpointFileName(pid_t pid) {
  return std::string(kPanelEndpointPrefix) + std::to_string(pid) +
         std::string(kPanelEndpointSuffix);
}

std::optional<pid_t> PanelEndpointProcess(std::string_view name) {
  if (!name.starts_with(kPanelEndpointPrefix) || !name.ends_with(kPanelEndpointSuffix)) {
    return std::nullopt;
  }
  name.remove_prefix(kPanelEndpointPrefix.size());
  name.remove_suffix(kPanelEndpointSuffix.size());
  // At most nine digits keeps the accumulated value below 10^9, which fits a 32-bit pid_t.
  if (name.empty() || name.size() > 9 || name.find_first_not_of("0123456789") != name.npos) {
    return std::nullopt;
  }
  pid_t pid = 0;
  for (char digit : name) pid = static_cast<pid_t>(pid * 10 + (digit - '0'));
  return pid;
}

bool PanelEndpointIsStale(const std::string& path) {
  struct stat st {};
  // lstat does not follow links, so a link to a socket is never judged stale.
  if (lstat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode)) return false;
  sockaddr_un address{};
  if (!PanelSocketAddress(path, address)) return false;
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const bool refused =
      connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 &&
      errno == ECONNREFUSED;
  close(fd);
  return refused;
}

std::vector<std::string> ListPanelEndpoints(const std::string& directory) {
  struct Found {
    std::string path;
    struct timespec modified;
  };
  std::vector<Found> found;
  if (DIR* dir = opendir(directory.c_str())) {
    while (const dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (!name.starts_with(kPanelEndpointPrefix) || !name.ends_with(kPanelEndpointSuffix)) {
        continue;
      }
      const std::string path = directory + "/" + name;
      struct stat st {};
      // Links, other file types and sockets owned by other users are skipped.
      if (lstat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode) || st.st_uid != getuid()) {
        continue;
      }
      if (PanelEndpointIsStale(path)) continue;
      found.push_back({path, st.st_mtim});
    }
    closedir(dir);
  }
  // Newest modification comes first. Equal seconds fall back to nanoseconds, then to the path in
  // descending order, so the result is deterministic.
  std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
    if (a.modified.tv_sec != b.modified.tv_sec) return a.modified.tv_sec > b.modified.tv_sec;
    if (a.modified.tv_nsec != b.modified.tv_nsec) return a.modified.tv_nsec > b.modified.tv_nsec;
    return a.path > b.path;
  });
  std::vector<std::string> paths;
  for (Found& f : found) paths.push_back(std::move(f.path));
  return paths;
}

std::vector<std::string> PanelEndpointNames(const UniqueFd& directory) {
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
    // Only the prefix is checked here, unlike ListPanelEndpoints, which also requires the suffix,
    // a socket and this user's ownership.
    if (name.starts_with(kPanelEndpointPrefix)) names.push_back(name);
  }
  closedir(dir);
  return names;
}
