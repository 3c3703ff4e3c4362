#include "RackFileText.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#if defined(_WIN32)
#include <windows.h>

#include "WideText.h"
#include "WinHandles.h"
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "UniqueFd.h"
#endif

namespace corvala::sim {
namespace {

constexpr std::size_t kReadChunk = 64 * 1024;

RackFileText Fault(RackFileFault fault, std::string detail = {}) {
  RackFileText result;
  result.fault = fault;
  result.detail = std::move(detail);
  return result;
}

#if defined(_WIN32)

RackFileText SystemFault() {
  return Fault(RackFileFault::Unreadable, SystemErrorText(GetLastError()));
}

#else

RackFileText SystemFault() {
  return Fault(RackFileFault::Unreadable, std::strerror(errno));
}

const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "";
}

#endif

// The text through readSome(buffer, size, got), which sets got to how much it read (0 at the
// end) and is false on failure. size is what the file holds now; one byte read past the limit
// tells a file that grew since.
template <typename ReadSome>
RackFileText ReadUpTo(std::size_t limit, std::uint64_t size, ReadSome readSome) {
  if (size > limit) return Fault(RackFileFault::TooLarge);
  RackFileText result;
  result.text.reserve(static_cast<std::size_t>(size));
  while (result.text.size() <= limit) {
    const std::size_t had = result.text.size();
    const std::size_t ask = std::min(kReadChunk, limit + 1 - had);
    result.text.resize(had + ask);
    std::size_t got = 0;
    if (!readSome(result.text.data() + had, ask, got)) return SystemFault();
    result.text.resize(had + got);
    if (got == 0) return result;
  }
  return Fault(RackFileFault::TooLarge);
}

}  // namespace

#if defined(_WIN32)

RackFileText ReadRackFileText(const std::string& path, std::size_t limit) {
  // Backup semantics open a directory too, so that it is named as one; no impersonation by
  // whatever serves a pipe the path may name.
  const UniqueHandle file(CreateFileW(FromAnsi(path).c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS |
                                          SECURITY_SQOS_PRESENT | SECURITY_ANONYMOUS,
                                      nullptr));
  if (!file) {
    // A pipe whose every instance is taken: a pipe all the same, and no reason to wait.
    if (GetLastError() == ERROR_PIPE_BUSY) return Fault(RackFileFault::NotRegular, "a pipe");
    return SystemFault();
  }
  // Nothing is read before the handle is known to be a file on a disk: a read of a pipe or a
  // console waits for its other end.
  switch (GetFileType(file.Get())) {
    case FILE_TYPE_DISK:
      break;
    case FILE_TYPE_CHAR:
      return Fault(RackFileFault::NotRegular, "a character device");
    case FILE_TYPE_PIPE:
      return Fault(RackFileFault::NotRegular, "a pipe");
    default:
      return Fault(RackFileFault::NotRegular);
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileInformationByHandle(file.Get(), &info) == 0) return SystemFault();
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return Fault(RackFileFault::NotRegular, "a directory");
  }
  const std::uint64_t size = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
  return ReadUpTo(limit, size, [&](char* buffer, std::size_t ask, std::size_t& got) {
    DWORD n = 0;
    const bool read = ReadFile(file.Get(), buffer, static_cast<DWORD>(ask), &n, nullptr) != 0;
    got = n;
    return read;
  });
}

#else

RackFileText ReadRackFileText(const std::string& path, std::size_t limit) {
  // Without O_NONBLOCK the open of a FIFO waits for a writer.
  int fd = -1;
  do {
    fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  const UniqueFd file(fd);
  if (!file) return SystemFault();
  // What was opened, not what the path named a moment before.
  struct stat status {};
  if (fstat(file.Get(), &status) != 0) return SystemFault();
  if (!S_ISREG(status.st_mode)) return Fault(RackFileFault::NotRegular, KindOf(status.st_mode));
  // A regular file never waits, but a read without blocking fails where another process holds
  // a mandatory lock on it.
  const int flags = fcntl(file.Get(), F_GETFL);
  if (flags < 0 || fcntl(file.Get(), F_SETFL, flags & ~O_NONBLOCK) != 0) return SystemFault();
  return ReadUpTo(limit, static_cast<std::uint64_t>(std::max<off_t>(status.st_size, 0)),
                  [&](char* buffer, std::size_t ask, std::size_t& got) {
                    ssize_t n = -1;
                    do {
                      n = read(file.Get(), buffer, ask);
                    } while (n < 0 && errno == EINTR);
                    got = n < 0 ? 0 : static_cast<std::size_t>(n);
                    return n >= 0;
                  });
}

#endif

}  // namespace corvala::sim
