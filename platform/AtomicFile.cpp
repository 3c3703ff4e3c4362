#include "AtomicFile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>

#if defined(_WIN32)
#include <windows.h>

#include "WideText.h"
#include "WinHandles.h"
#else
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "UniqueFd.h"
#endif

namespace {

constexpr const char* kSavingSuffix = ".corvala-save";
constexpr const char* kKeptSuffix = ".corvala-kept";

// A process that began this long after a file was last written cannot have written it. The
// margin covers a process start time known only to the second.
constexpr std::int64_t kStartMarginSeconds = 2;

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

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

bool AllDigits(const std::string& text) {
  return !text.empty() && text.size() <= 10 &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// ".NAME~PID-N" + suffix beside path; N counts this process's names, so none repeats.
std::string SideName(const std::string& path, unsigned long pid, const char* suffix) {
  static std::atomic<unsigned> counter{0};
  return FolderOf(path) + "." + NameOf(path) + "~" + std::to_string(pid) + "-" +
         std::to_string(counter.fetch_add(1)) + suffix;
}

// The process number in a name of ours ("." NAME "~" PID "-" N suffix); nothing for any other.
std::optional<unsigned long> WriterOf(const std::string& name) {
  std::string rest;
  for (const char* suffix : {kSavingSuffix, kKeptSuffix}) {
    if (EndsWith(name, suffix)) rest = name.substr(0, name.size() - std::strlen(suffix));
  }
  const std::size_t tilde = rest.rfind('~');
  if (rest.size() < 2 || rest[0] != '.' || tilde == std::string::npos || tilde < 2) return {};
  const std::string numbers = rest.substr(tilde + 1);
  const std::size_t dash = numbers.find('-');
  if (dash == std::string::npos || !AllDigits(numbers.substr(0, dash)) ||
      !AllDigits(numbers.substr(dash + 1)))
    return {};
  return std::stoul(numbers.substr(0, dash));
}

#if defined(_WIN32)

std::string ErrorText(DWORD code) {
  return SystemErrorText(code);
}

std::wstring Wide(const std::string& path) {
  return WideFromUtf8(path);
}

// Marks an open file to be deleted when its last handle closes, or takes that back.
bool DeleteOnClose(HANDLE file, bool deleted) {
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = deleted ? TRUE : FALSE;
  return SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition) !=
         0;
}

// One file of the set on its way: the whole new text under a name beside its target, deleted
// on close while the set is written.
class Staged {
 public:
  explicit Staged(std::string target) : target_(std::move(target)) {}
  ~Staged() {
    file_.Reset();
    if (!staged_.empty()) DeleteFileW(Wide(staged_).c_str());
  }
  Staged(const Staged&) = delete;
  Staged& operator=(const Staged&) = delete;

  const std::string& Target() const { return target_; }

  std::string Write(const std::string& content) {
    for (;;) {
      staged_ = SideName(target_, GetCurrentProcessId(), kSavingSuffix);
      file_.Reset(CreateFileW(Wide(staged_).c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
      if (file_) break;
      const DWORD error = GetLastError();
      staged_.clear();
      if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
        return Reason("create a file in the folder of", error);
    }
    // Where this is refused, the named file waits for the next save to remove it.
    deleteOnClose_ = DeleteOnClose(file_.Get(), true);
    std::size_t written = 0;
    while (written < content.size()) {
      DWORD chunk = 0;
      const auto ask =
          static_cast<DWORD>(std::min<std::size_t>(content.size() - written, 1u << 20));
      if (WriteFile(file_.Get(), content.data() + written, ask, &chunk, nullptr) == 0)
        return Reason("write", GetLastError());
      written += chunk;
    }
    if (FlushFileBuffers(file_.Get()) == 0) return Reason("write", GetLastError());
    return {};
  }

  // The new file under the target's name: ReplaceFileW for a file that is there, so it keeps
  // the old one's security and attributes, which stays under a second name until the set is
  // in place.
  std::string Place() {
    if (deleteOnClose_ && !DeleteOnClose(file_.Get(), false))
      return Reason("write", GetLastError());
    // ReplaceFileW opens the file by name; a close that fails is a write that failed.
    if (file_ && CloseHandle(file_.Release()) == 0) return Reason("write", GetLastError());
    const std::wstring target = Wide(target_);
    const std::wstring staged = Wide(staged_);
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
      const DWORD missing = GetLastError();
      if (missing != ERROR_FILE_NOT_FOUND) return Reason("replace", missing);
      if (MoveFileExW(staged.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH) == 0)
        return Reason("replace", GetLastError());
      staged_.clear();
      return {};
    }
    // A rename never replaces a folder; ReplaceFileW is not to be trusted to refuse.
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return Reason("replace", ERROR_ACCESS_DENIED);
    // ReplaceFileW takes these from the old file; set here too for implementations of it that
    // do not.
    constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                      FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    if ((attributes & kKeptAttributes) != 0)
      SetFileAttributesW(staged.c_str(), attributes & kKeptAttributes);
    existed_ = true;
    kept_ = SideName(target_, GetCurrentProcessId(), kKeptSuffix);
    const std::wstring kept = Wide(kept_);
    if (ReplaceFileW(target.c_str(), staged.c_str(), kept.c_str(),
                     REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS, nullptr,
                     nullptr) == 0) {
      const DWORD error = GetLastError();
      // The old file may have left its name already: it goes back.
      if (GetFileAttributesW(target.c_str()) == INVALID_FILE_ATTRIBUTES &&
          GetFileAttributesW(kept.c_str()) != INVALID_FILE_ATTRIBUTES) {
        MoveFileExW(kept.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH);
      }
      if (GetFileAttributesW(kept.c_str()) == INVALID_FILE_ATTRIBUTES) kept_.clear();
      return Reason("replace", error);
    }
    staged_.clear();
    return {};
  }

  // Undoes Place: the old file back under its name, or a new one removed. Empty when done,
  // else why not.
  std::string PutBack() {
    const std::wstring target = Wide(target_);
    if (!existed_) {
      if (DeleteFileW(target.c_str()) == 0) return ErrorText(GetLastError());
    } else if (kept_.empty()) {
      return "the old file was not kept";
    } else if (MoveFileExW(Wide(kept_).c_str(), target.c_str(),
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
      return ErrorText(GetLastError());
    } else {
      kept_.clear();
    }
    return {};
  }

  // The whole set is in place: the old file goes.
  void Finish() {
    if (!kept_.empty()) DeleteFileW(Wide(kept_).c_str());
  }

  // Where the old file now is, when putting it back failed.
  const std::string& Kept() const { return kept_; }

 private:
  std::string Reason(const std::string& what, DWORD error) const {
    return "cannot " + what + " " + target_ + ": " + ErrorText(error);
  }

  std::string target_;
  std::string staged_;
  std::string kept_;
  UniqueHandle file_;
  bool deleteOnClose_ = false;
  bool existed_ = false;
};

std::int64_t Seconds(const FILETIME& time) {
  ULARGE_INTEGER value;
  value.LowPart = time.dwLowDateTime;
  value.HighPart = time.dwHighDateTime;
  return static_cast<std::int64_t>(value.QuadPart / 10000000u);
}

// Whether no running process can have written a file of ours last written at writtenAt.
bool WriterGone(unsigned long pid, const FILETIME& writtenAt) {
  const UniqueHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
  if (!process) return GetLastError() == ERROR_INVALID_PARAMETER;
  DWORD code = 0;
  if (GetExitCodeProcess(process.Get(), &code) != 0 && code != STILL_ACTIVE) return true;
  FILETIME created{}, exited{}, kernel{}, user{};
  if (GetProcessTimes(process.Get(), &created, &exited, &kernel, &user) == 0) return false;
  return Seconds(created) > Seconds(writtenAt) + kStartMarginSeconds;
}

void RemoveLeftovers(const std::string& folder) {
  WIN32_FIND_DATAW found{};
  const UniqueFind search(FindFirstFileW(Wide(folder + "*").c_str(), &found));
  if (!search) return;
  do {
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
    const std::optional<unsigned long> writer = WriterOf(Utf8FromWide(found.cFileName));
    // A live save holds its file open without sharing, so the delete fails.
    if (writer && WriterGone(*writer, found.ftLastWriteTime))
      DeleteFileW(Wide(folder + Utf8FromWide(found.cFileName)).c_str());
  } while (FindNextFileW(search.Get(), &found) != 0);
}

// A rename on Windows is on disk with MOVEFILE_WRITE_THROUGH; the folder needs nothing more.
void SyncFolder(const std::string&) {}

#else

std::string FolderOrHere(const std::string& folder) {
  return folder.empty() ? std::string(".") : folder;
}

// One file of the set on its way: the whole new text in a file of its own beside the target,
// unnamed where the file system allows, locked while this process has it, so no other save
// takes it for a leftover.
class Staged {
 public:
  explicit Staged(std::string target) : target_(std::move(target)) {}
  ~Staged() {
    if (!staged_.empty()) ::unlink(staged_.c_str());
  }
  Staged(const Staged&) = delete;
  Staged& operator=(const Staged&) = delete;

  const std::string& Target() const { return target_; }

  std::string Write(const std::string& content) {
    struct stat old {};
    const bool replacing = ::lstat(target_.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    OpenUnnamed();
    if (!file_ && !OpenNamed()) return Reason("create a file in the folder of", errno);
    (void)::flock(file_.Get(), LOCK_EX | LOCK_NB);
    if (replacing) {
      // Where the owner cannot be kept, the group may still be; a failure leaves ours.
      if (::fchown(file_.Get(), old.st_uid, old.st_gid) != 0 &&
          ::fchown(file_.Get(), static_cast<uid_t>(-1), old.st_gid) != 0) {
        // Neither could be kept: the new file stays ours, as a new file would be.
      }
      // After fchown, which clears the set-id bits.
      if (::fchmod(file_.Get(), old.st_mode & 07777) != 0) return Reason("write", errno);
    }
    std::size_t written = 0;
    while (written < content.size()) {
      const ssize_t chunk =
          ::write(file_.Get(), content.data() + written, content.size() - written);
      if (chunk < 0) {
        if (errno == EINTR) continue;
        return Reason("write", errno);
      }
      written += static_cast<std::size_t>(chunk);
    }
    if (::fsync(file_.Get()) != 0) return Reason("write", errno);
    return {};
  }

  // The new file under the target's name, in one rename; a file there is kept under a second
  // name (a hard link) until the whole set is in place.
  std::string Place() {
    if (staged_.empty() && !NameUnnamed()) return Reason("replace", errno);
    struct stat there {};
    existed_ = ::lstat(target_.c_str(), &there) == 0;
    if (existed_) {
      kept_ = SideName(target_, static_cast<unsigned long>(::getpid()), kKeptSuffix);
      // Without hard links there is no way back; the set is still put in place.
      if (::link(target_.c_str(), kept_.c_str()) != 0) kept_.clear();
    }
    if (::rename(staged_.c_str(), target_.c_str()) != 0) {
      const int error = errno;
      if (!kept_.empty()) ::unlink(kept_.c_str());
      kept_.clear();
      return Reason("replace", error);
    }
    staged_.clear();
    return {};
  }

  // Undoes Place: the old file back under its name, or a new one removed. Empty when done,
  // else why not.
  std::string PutBack() {
    if (!existed_) {
      if (::unlink(target_.c_str()) != 0 && errno != ENOENT) return std::strerror(errno);
    } else if (kept_.empty()) {
      return "the old file was not kept";
    } else if (::rename(kept_.c_str(), target_.c_str()) != 0) {
      return std::strerror(errno);
    } else {
      kept_.clear();
    }
    return {};
  }

  // The whole set is in place: the old file goes.
  void Finish() {
    if (!kept_.empty()) ::unlink(kept_.c_str());
  }

  // Where the old file now is, when putting it back failed.
  const std::string& Kept() const { return kept_; }

 private:
  std::string Reason(const std::string& what, int error) const {
    return "cannot " + what + " " + target_ + ": " + std::strerror(error);
  }

  std::string FdPath() const { return "/proc/self/fd/" + std::to_string(file_.Get()); }

  // An unnamed file, kept only where it can be named later (through /proc).
  void OpenUnnamed() {
#if defined(O_TMPFILE)
    file_ = UniqueFd(
        ::open(FolderOrHere(FolderOf(target_)).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
    if (file_ && ::access(FdPath().c_str(), F_OK) != 0) file_.Reset();
#endif
  }

  bool OpenNamed() {
    for (;;) {
      staged_ = SideName(target_, static_cast<unsigned long>(::getpid()), kSavingSuffix);
      file_ = UniqueFd(::open(staged_.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666));
      if (file_) return true;
      const int error = errno;
      staged_.clear();
      errno = error;
      if (error != EEXIST) return false;
    }
  }

  bool NameUnnamed() {
    for (;;) {
      staged_ = SideName(target_, static_cast<unsigned long>(::getpid()), kSavingSuffix);
      if (::linkat(AT_FDCWD, FdPath().c_str(), AT_FDCWD, staged_.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return true;
      const int error = errno;
      staged_.clear();
      errno = error;
      if (error != EEXIST) return false;
    }
  }

  std::string target_;
  std::string staged_;
  std::string kept_;
  UniqueFd file_;
  bool existed_ = false;
};

// When the process pid began, in seconds since the epoch; nothing when not known.
std::optional<std::int64_t> ProcessStart(unsigned long pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return {};
  // The command's name, in parentheses, may hold spaces; the fields after it are plain.
  const std::size_t close = line.rfind(')');
  if (close == std::string::npos) return {};
  std::istringstream fields(line.substr(close + 1));
  std::string field;
  // Field 22, the start in clock ticks since boot; field 3 is the first after the name.
  for (int i = 3; i < 22 && fields >> field;) ++i;
  unsigned long long ticks = 0;
  if (!(fields >> ticks)) return {};
  std::ifstream system("/proc/stat");
  for (std::string name; system >> name;) {
    if (name == "btime") {
      std::int64_t boot = 0;
      if (!(system >> boot)) return {};
      return boot + static_cast<std::int64_t>(ticks / ::sysconf(_SC_CLK_TCK));
    }
    std::getline(system, line);
  }
  return {};
}

// Whether no running process can have written a file of ours last written at writtenAt.
bool WriterGone(unsigned long pid, std::int64_t writtenAt) {
  // Not a process number: kill() would take it for a process group.
  if (pid == 0 || pid > static_cast<unsigned long>(INT32_MAX)) return false;
  if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) return true;
  const std::optional<std::int64_t> start = ProcessStart(pid);
  return start && *start > writtenAt + kStartMarginSeconds;
}

void RemoveLeftovers(const std::string& folder) {
  const UniqueFd at(::open(FolderOrHere(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!at) return;
  DIR* listing = ::fdopendir(::dup(at.Get()));
  if (listing == nullptr) return;
  while (const dirent* entry = ::readdir(listing)) {
    const std::optional<unsigned long> writer = WriterOf(entry->d_name);
    if (!writer) continue;
    const UniqueFd file(
        ::openat(at.Get(), entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat facts {};
    if (!file || ::fstat(file.Get(), &facts) != 0 || !S_ISREG(facts.st_mode)) continue;
    if (!WriterGone(*writer, facts.st_mtime)) continue;
    // A live save holds its lock; a save that was killed holds none.
    if (::flock(file.Get(), LOCK_EX | LOCK_NB) != 0) continue;
    ::unlinkat(at.Get(), entry->d_name, 0);
  }
  ::closedir(listing);
}

// The renames on disk, not only the files.
void SyncFolder(const std::string& folder) {
  const UniqueFd at(::open(FolderOrHere(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (at) (void)::fsync(at.Get());
}

#endif

// Every staged file put in place, the first failure undone: what is on disk, in words.
std::string PlaceAll(const std::vector<std::unique_ptr<Staged>>& set) {
  for (std::size_t i = 0; i < set.size(); ++i) {
    std::string reason = set[i]->Place();
    if (reason.empty()) continue;
    for (std::size_t j = i; j-- > 0;) {
      const std::string stuck = set[j]->PutBack();
      if (stuck.empty()) continue;
      reason += "; " + set[j]->Target() +
                " is already the new file (the old one could not be put back: " + stuck +
                (set[j]->Kept().empty() ? "" : "; it is " + set[j]->Kept()) + ")";
    }
    return reason;
  }
  for (const auto& staged : set) staged->Finish();
  return {};
}

}  // namespace

std::string WriteFilesReplacing(const std::vector<FileToWrite>& files) {
  std::vector<std::string> folders;
  for (const FileToWrite& file : files) {
    const std::string folder = FolderOf(file.path);
    if (std::find(folders.begin(), folders.end(), folder) == folders.end())
      folders.push_back(folder);
  }
  for (const std::string& folder : folders) RemoveLeftovers(folder);

  std::vector<std::unique_ptr<Staged>> set;
  for (const FileToWrite& file : files) {
    set.push_back(std::make_unique<Staged>(file.path));
    if (std::string reason = set.back()->Write(file.content); !reason.empty()) return reason;
  }
  std::string reason = PlaceAll(set);
  for (const std::string& folder : folders) SyncFolder(folder);
  return reason;
}

std::string WriteFileReplacing(const std::string& path, const std::string& content) {
  return WriteFilesReplacing({{path, content}});
}
