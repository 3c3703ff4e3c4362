#include "AtomicFile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

#if defined(_WIN32)
#include <windows.h>

#include "WideText.h"
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// The folder part of a path, with its separator; empty for a bare name.
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of(
#if defined(_WIN32)
      "/\\"
#else
      "/"
#endif
  );
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string NameOf(const std::string& path) {
  return path.substr(FolderOf(path).size());
}

#if defined(_WIN32)

class OwnedHandle {
 public:
  explicit OwnedHandle(HANDLE handle) : handle_(handle) {}
  ~OwnedHandle() { Close(); }
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;
  HANDLE Get() const { return handle_; }
  bool Valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  bool Close() {
    if (!Valid()) return true;
    const bool closed = CloseHandle(handle_) != 0;
    handle_ = INVALID_HANDLE_VALUE;
    return closed;
  }

 private:
  HANDLE handle_;
};

std::string Reason(const std::string& what, const std::string& path) {
  return "cannot " + what + " " + path + ": " + SystemErrorText(GetLastError());
}

std::string Write(const std::string& path, const std::string& content) {
  static std::atomic<unsigned> counter{0};
  const std::string temporary = FolderOf(path) + "." + NameOf(path) + "." +
                                std::to_string(GetCurrentProcessId()) + "-" +
                                std::to_string(counter.fetch_add(1)) + ".tmp";
  const std::wstring wideTemporary = WideFromUtf8(temporary);
  OwnedHandle file(CreateFileW(wideTemporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Valid()) return Reason("create a file in the folder of", path);
  std::size_t written = 0;
  while (written < content.size()) {
    DWORD chunk = 0;
    const auto ask = static_cast<DWORD>(std::min<std::size_t>(content.size() - written, 1u << 20));
    if (WriteFile(file.Get(), content.data() + written, ask, &chunk, nullptr) == 0) {
      const std::string reason = Reason("write", path);
      file.Close();
      DeleteFileW(wideTemporary.c_str());
      return reason;
    }
    written += chunk;
  }
  if (FlushFileBuffers(file.Get()) == 0 || !file.Close()) {
    const std::string reason = Reason("write", path);
    file.Close();
    DeleteFileW(wideTemporary.c_str());
    return reason;
  }
  if (MoveFileExW(wideTemporary.c_str(), WideFromUtf8(path).c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
    const std::string reason = Reason("replace", path);
    DeleteFileW(wideTemporary.c_str());
    return reason;
  }
  return {};
}

#else

class OwnedFd {
 public:
  explicit OwnedFd(int fd) : fd_(fd) {}
  ~OwnedFd() { Close(); }
  OwnedFd(const OwnedFd&) = delete;
  OwnedFd& operator=(const OwnedFd&) = delete;
  int Get() const { return fd_; }
  bool Valid() const { return fd_ >= 0; }
  bool Close() {
    if (!Valid()) return true;
    const bool closed = ::close(fd_) == 0;
    fd_ = -1;
    return closed;
  }

 private:
  int fd_;
};

std::string Reason(const std::string& what, const std::string& path, int error) {
  return "cannot " + what + " " + path + ": " + std::strerror(error);
}

std::string Write(const std::string& path, const std::string& content) {
  std::string temporary = FolderOf(path) + "." + NameOf(path) + ".XXXXXX";
  OwnedFd file(::mkstemp(temporary.data()));
  if (!file.Valid()) return Reason("create a file in the folder of", path, errno);
  // mkstemp makes it 0600; a report is an ordinary file others may read.
  (void)::fchmod(file.Get(), 0644);
  const auto fail = [&](const std::string& what) {
    const int error = errno;
    file.Close();
    ::unlink(temporary.c_str());
    return Reason(what, path, error);
  };
  std::size_t written = 0;
  while (written < content.size()) {
    const ssize_t chunk = ::write(file.Get(), content.data() + written, content.size() - written);
    if (chunk < 0) {
      if (errno == EINTR) continue;
      return fail("write");
    }
    written += static_cast<std::size_t>(chunk);
  }
  if (::fsync(file.Get()) != 0 || !file.Close()) return fail("write");
  if (::rename(temporary.c_str(), path.c_str()) != 0) return fail("replace");
  return {};
}

#endif

}  // namespace

std::string WriteFileReplacing(const std::string& path, const std::string& content) {
  return Write(path, content);
}
