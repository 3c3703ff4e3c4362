// The panel transport on Windows: a named pipe per console process,
// \\.\pipe\corvala-sim-<user's SID>-<process id>, in byte mode with overlapped I/O.
//
// Private to the user on this machine: every instance carries a DACL that grants the user's
// SID alone (protected, so nothing is inherited, and nothing for Everyone or the network);
// remote clients are rejected (PIPE_REJECT_REMOTE_CLIENTS); the first instance is created
// with FILE_FLAG_FIRST_PIPE_INSTANCE and after a check that no pipe of the name exists, so a
// process that made the name first is found out instead of served through; the endpoint
// takes a client only when its process runs as the same user, and a panel takes an endpoint
// only when it is served by the console process its name gives, running as the same user.
//
// Discovery: a pipe name lives only while a process holds it, so a crashed console leaves no
// pipe. Each console also holds a marker file, <local app data>\corvala-sim\corvala-sim-<pid>
// .endpoint, opened delete-on-close and shared with nobody for deletion: it goes with the last
// handle when the process ends, however it ends; one left behind all the same is deleted by
// the next console, which can delete only markers no live console holds. The markers' write
// times order the consoles newest first, and a marker whose pipe is gone is never listed.
#include <windows.h>
// After windows.h, which it needs.
#include <sddl.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "PanelTransport.h"
#include "WideText.h"
#include "WinHandles.h"

namespace {

constexpr DWORD kPipeBuffer = 64 * 1024;
constexpr std::size_t kReadChunk = 4096;
constexpr std::size_t kWriteChunk = 64 * 1024;
constexpr wchar_t kPipePrefix[] = L"\\\\.\\pipe\\corvala-sim-";
constexpr wchar_t kMarkerPrefix[] = L"corvala-sim-";
constexpr wchar_t kMarkerSuffix[] = L".endpoint";
// How long a panel waits for a busy endpoint to offer an instance.
constexpr DWORD kConnectPatience = 10000;

// Memory the system allocated with LocalAlloc.
template <typename T>
class LocalMemory {
 public:
  LocalMemory() = default;
  ~LocalMemory() {
    if (p_ != nullptr) LocalFree(p_);
  }
  LocalMemory(const LocalMemory&) = delete;
  LocalMemory& operator=(const LocalMemory&) = delete;
  T* Get() const { return p_; }
  T** Out() { return &p_; }

 private:
  T* p_ = nullptr;
};

// The token user's SID of a process; empty when it cannot be read.
std::vector<std::uint8_t> ProcessUser(HANDLE process) {
  HANDLE raw = nullptr;
  if (!OpenProcessToken(process, TOKEN_QUERY, &raw)) return {};
  const UniqueHandle token(raw);
  DWORD size = 0;
  GetTokenInformation(token.Get(), TokenUser, nullptr, 0, &size);
  std::vector<std::uint8_t> info(size);
  if (size == 0 || !GetTokenInformation(token.Get(), TokenUser, info.data(), size, &size)) {
    return {};
  }
  const PSID sid = reinterpret_cast<TOKEN_USER*>(info.data())->User.Sid;
  std::vector<std::uint8_t> copy(GetLengthSid(sid));
  if (!CopySid(static_cast<DWORD>(copy.size()), copy.data(), sid)) return {};
  return copy;
}

const std::vector<std::uint8_t>& OwnUser() {
  static const std::vector<std::uint8_t> user = ProcessUser(GetCurrentProcess());
  return user;
}

std::wstring OwnUserText() {
  static const std::wstring text = [] {
    LocalMemory<wchar_t> sid;
    if (OwnUser().empty() ||
        !ConvertSidToStringSidW(const_cast<std::uint8_t*>(OwnUser().data()), sid.Out())) {
      return std::wstring(L"unknown");
    }
    return std::wstring(sid.Get());
  }();
  return text;
}

// True when process pid runs as this process's user.
bool ProcessOfThisUser(DWORD pid) {
  const UniqueHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
  if (!process) return false;
  const std::vector<std::uint8_t> user = ProcessUser(process.Get());
  return !user.empty() && !OwnUser().empty() &&
         EqualSid(const_cast<std::uint8_t*>(user.data()),
                  const_cast<std::uint8_t*>(OwnUser().data()));
}

// What every instance and marker carries: the user alone, nothing inherited.
class PrivateSecurity {
 public:
  PrivateSecurity() {
    const std::wstring sddl = L"D:P(A;;GA;;;" + OwnUserText() + L")";
    ok_ = ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1,
                                                               descriptor_.Out(), nullptr);
    attributes_.nLength = sizeof attributes_;
    attributes_.lpSecurityDescriptor = descriptor_.Get();
    attributes_.bInheritHandle = FALSE;
  }
  bool Ok() const { return ok_ && !OwnUser().empty(); }
  SECURITY_ATTRIBUTES* Attributes() { return &attributes_; }

 private:
  LocalMemory<void> descriptor_;
  SECURITY_ATTRIBUTES attributes_{};
  bool ok_ = false;
};

std::string ErrorText(const std::string& subject, DWORD code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
      return subject + ": no such endpoint";
    case ERROR_ACCESS_DENIED:
      return subject + ": access denied";
    default:
      return subject + ": " + SystemErrorText(code);
  }
}

// The console process an endpoint's pipe name gives; 0 when it is not one of this user's.
DWORD PipeProcess(const std::wstring& name) {
  const std::wstring prefix = std::wstring(kPipePrefix) + OwnUserText() + L"-";
  if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return 0;
  const std::wstring digits = name.substr(prefix.size());
  if (digits.size() > 10 || digits.find_first_not_of(L"0123456789") != digits.npos) return 0;
  const unsigned long long pid = std::stoull(digits);
  return pid <= 0xFFFFFFFFull ? static_cast<DWORD>(pid) : 0;
}

std::wstring PipeName(std::uint32_t pid) {
  return std::wstring(kPipePrefix) + OwnUserText() + L"-" + std::to_wstring(pid);
}

// True while a pipe of the name exists (free or busy).
bool PipeExists(const std::wstring& name) {
  if (WaitNamedPipeW(name.c_str(), 1)) return true;
  const DWORD error = GetLastError();
  return error != ERROR_FILE_NOT_FOUND && error != ERROR_BAD_PATHNAME;
}

// The markers' directory, made private to the user when create is set; empty when none.
std::wstring MarkerDirectory(bool create, PrivateSecurity* security) {
  wchar_t base[MAX_PATH + 1];
  DWORD n = GetEnvironmentVariableW(L"LOCALAPPDATA", base, MAX_PATH);
  if (n == 0 || n > MAX_PATH) n = GetTempPathW(MAX_PATH, base);
  if (n == 0 || n > MAX_PATH) return {};
  std::wstring directory(base, n);
  if (directory.back() != L'\\') directory += L'\\';
  directory += L"corvala-sim";
  if (create && !CreateDirectoryW(directory.c_str(), security ? security->Attributes() : nullptr) &&
      GetLastError() != ERROR_ALREADY_EXISTS) {
    return {};
  }
  const DWORD attributes = GetFileAttributesW(directory.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
      (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    return {};
  }
  return directory;
}

std::wstring MarkerName(std::uint32_t pid) {
  return std::wstring(kMarkerPrefix) + std::to_wstring(pid) + kMarkerSuffix;
}

// The process a marker's name gives; 0 when it is not a marker.
DWORD MarkerProcess(const std::wstring& name) {
  const std::wstring prefix = kMarkerPrefix, suffix = kMarkerSuffix;
  if (name.size() <= prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
      name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
    return 0;
  }
  const std::wstring digits =
      name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
  if (digits.size() > 10 || digits.find_first_not_of(L"0123456789") != digits.npos) return 0;
  const unsigned long long pid = std::stoull(digits);
  return pid <= 0xFFFFFFFFull ? static_cast<DWORD>(pid) : 0;
}

// Calls each(entry, pid) for every marker in directory, pid the process its name gives.
template <typename Each>
void EachMarker(const std::wstring& directory, Each each) {
  WIN32_FIND_DATAW entry;
  const UniqueFind search(
      FindFirstFileW((directory + L"\\" + kMarkerPrefix + L"*").c_str(), &entry));
  if (!search) return;
  do {
    if (const DWORD pid = MarkerProcess(entry.cFileName); pid != 0) each(entry, pid);
  } while (FindNextFileW(search.Get(), &entry));
}

bool Completed(const OVERLAPPED& o) {
  return o.Internal != static_cast<ULONG_PTR>(STATUS_PENDING);
}

bool BrokenPipe(DWORD error) {
  return error == ERROR_BROKEN_PIPE || error == ERROR_PIPE_NOT_CONNECTED ||
         error == ERROR_NO_DATA || error == ERROR_OPERATION_ABORTED;
}

}  // namespace

// One end of a pipe. Reads and writes are overlapped and share one manual-reset event, which
// is reset before every check of their state, so a completion after the check still wakes.
struct PanelConnection::Impl {
  UniqueHandle pipe;
  UniqueHandle event;
  bool server = false;
  OVERLAPPED readOp{};
  OVERLAPPED writeOp{};
  bool reading = false;
  bool writing = false;
  std::vector<std::uint8_t> in = std::vector<std::uint8_t>(kReadChunk);
  std::size_t inStart = 0, inEnd = 0;
  bool inClosed = false, inFailed = false;
  std::vector<std::uint8_t> out = std::vector<std::uint8_t>(kWriteChunk);
  bool outBroken = false;

  Impl(UniqueHandle p, bool isServer)
      : pipe(std::move(p)), event(CreateEventW(nullptr, TRUE, FALSE, nullptr)), server(isServer) {}
  ~Impl() {
    if (!pipe) return;
    // A dropped panel sees its end fail at once, whatever it has not read yet.
    if (server) DisconnectNamedPipe(pipe.Get());
    CancelIoEx(pipe.Get(), nullptr);
    // The operations write into this object until they are done.
    while ((reading && !Completed(readOp)) || (writing && !Completed(writeOp))) {
      WaitForSingleObject(event.Get(), 10);
    }
  }
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  void CollectRead() {
    if (!reading || !Completed(readOp)) return;
    reading = false;
    DWORD n = 0;
    if (GetOverlappedResult(pipe.Get(), &readOp, &n, FALSE)) {
      inStart = 0;
      inEnd = n;
    } else if (BrokenPipe(GetLastError())) {
      inClosed = true;
    } else {
      inFailed = true;
    }
  }
  void CollectWrite() {
    if (!writing || !Completed(writeOp)) return;
    writing = false;
    DWORD n = 0;
    if (!GetOverlappedResult(pipe.Get(), &writeOp, &n, FALSE)) outBroken = true;
  }
  void StartRead() {
    if (reading || inClosed || inFailed || inStart < inEnd) return;
    readOp = OVERLAPPED{};
    readOp.hEvent = event.Get();
    reading = true;
    if (!ReadFile(pipe.Get(), in.data(), static_cast<DWORD>(in.size()), nullptr, &readOp)) {
      const DWORD error = GetLastError();
      if (error == ERROR_IO_PENDING) return;
      reading = false;
      (BrokenPipe(error) ? inClosed : inFailed) = true;
    }
  }
  bool Buffered() const { return inStart < inEnd; }
  bool HasInput() {
    CollectRead();
    if (Buffered() || inClosed || inFailed) return true;
    DWORD available = 0;
    if (!PeekNamedPipe(pipe.Get(), nullptr, 0, nullptr, &available, nullptr)) {
      return BrokenPipe(GetLastError());
    }
    return available > 0;
  }
  bool PeerGone() {
    CollectRead();
    if (inClosed || inFailed) return true;
    DWORD available = 0;
    return !PeekNamedPipe(pipe.Get(), nullptr, 0, nullptr, &available, nullptr) &&
           BrokenPipe(GetLastError());
  }
};

struct PanelListener::Impl {
  std::wstring name;
  PrivateSecurity security;
  UniqueHandle marker;
  UniqueHandle pending;  // the instance waiting for a client
  UniqueHandle event;
  OVERLAPPED connectOp{};
  bool connecting = false;
  bool connected = false;

  ~Impl() { DropPending(); }

  void DropPending() {
    if (!pending) return;
    if (connecting) {
      CancelIoEx(pending.Get(), &connectOp);
      while (!Completed(connectOp)) WaitForSingleObject(event.Get(), 10);
    }
    pending.Reset();
    connecting = connected = false;
  }
  // Makes an instance and waits (overlapped) for a client on it. False when the system gave
  // none, with the error in code.
  bool Offer(bool first, DWORD& code) {
    DWORD mode = PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED;
    if (first) mode |= FILE_FLAG_FIRST_PIPE_INSTANCE;
    pending.Reset(CreateNamedPipeW(
        name.c_str(), mode,
        PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS,
        PIPE_UNLIMITED_INSTANCES, kPipeBuffer, kPipeBuffer, 0, security.Attributes()));
    if (!pending) {
      code = GetLastError();
      return false;
    }
    connectOp = OVERLAPPED{};
    connectOp.hEvent = event.Get();
    connecting = connected = false;
    if (ConnectNamedPipe(pending.Get(), &connectOp)) {
      connected = true;
    } else if (GetLastError() == ERROR_IO_PENDING) {
      connecting = true;
    } else if (GetLastError() == ERROR_PIPE_CONNECTED) {
      connected = true;  // a client came between the two calls
    } else {
      code = GetLastError();
      pending.Reset();
      return false;
    }
    return true;
  }
  void Collect() {
    if (!connecting || !Completed(connectOp)) return;
    connecting = false;
    DWORD n = 0;
    if (GetOverlappedResult(pending.Get(), &connectOp, &n, FALSE)) {
      connected = true;
    } else {
      // The client went again. A new instance is made before this one is closed, so that the
      // name never lapses while the console serves; when none can be made, Accept tries again.
      DWORD code = 0;
      if (!Offer(false, code)) pending.Reset();
    }
  }
};

struct PanelWaker::Impl {
  UniqueHandle event;
};

// --- connections ---------------------------------------------------------------------------

PanelConnection::PanelConnection() = default;
PanelConnection::PanelConnection(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
PanelConnection::~PanelConnection() = default;
PanelConnection::PanelConnection(PanelConnection&& other) noexcept = default;
PanelConnection& PanelConnection::operator=(PanelConnection&& other) noexcept = default;

void PanelConnection::Close() {
  impl_.reset();
}

PanelIo PanelConnection::Read(std::span<std::uint8_t> into, std::size_t& got) {
  got = 0;
  if (!impl_) return PanelIo::Failed;
  Impl& c = *impl_;
  c.CollectRead();
  if (!c.Buffered()) {
    c.StartRead();
    c.CollectRead();
  }
  if (c.Buffered()) {
    got = std::min(into.size(), c.inEnd - c.inStart);
    std::memcpy(into.data(), c.in.data() + c.inStart, got);
    c.inStart += got;
    return PanelIo::Done;
  }
  if (c.inClosed) return PanelIo::Closed;
  if (c.inFailed) return PanelIo::Failed;
  return PanelIo::WouldBlock;
}

PanelIo PanelConnection::Write(std::span<const std::uint8_t> from, std::size_t& put) {
  put = 0;
  if (!impl_) return PanelIo::Failed;
  Impl& c = *impl_;
  c.CollectWrite();
  if (c.outBroken) return PanelIo::Closed;
  if (c.writing) return PanelIo::WouldBlock;
  if (from.empty()) return PanelIo::Done;
  // The bytes are copied: the caller's buffer may change before the write is done.
  const std::size_t n = std::min(from.size(), c.out.size());
  std::memcpy(c.out.data(), from.data(), n);
  c.writeOp = OVERLAPPED{};
  c.writeOp.hEvent = c.event.Get();
  c.writing = true;
  if (!WriteFile(c.pipe.Get(), c.out.data(), static_cast<DWORD>(n), nullptr, &c.writeOp)) {
    const DWORD error = GetLastError();
    if (error != ERROR_IO_PENDING) {
      c.writing = false;
      c.outBroken = true;
      return BrokenPipe(error) ? PanelIo::Closed : PanelIo::Failed;
    }
  }
  put = n;
  return PanelIo::Done;
}

bool PanelConnection::PeerClosed() const {
  return !impl_ || impl_->PeerGone();
}

bool PanelConnection::HasInput() const {
  return impl_ && impl_->HasInput();
}

std::intptr_t PanelConnection::WaitHandle() const {
  return impl_ ? reinterpret_cast<std::intptr_t>(impl_->event.Get()) : -1;
}

PanelConnection ConnectPanelEndpoint(const std::string& endpoint, std::string& error) {
  const std::wstring name = WideFromUtf8(endpoint);
  const DWORD named = PipeProcess(name);
  if (named == 0) {
    error = endpoint + ": not an endpoint of this user";
    return {};
  }
  const DWORD start = GetTickCount();
  UniqueHandle pipe;
  for (;;) {
    // Identification only: the console may learn who connects, never act as this user.
    pipe.Reset(CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                           FILE_FLAG_OVERLAPPED | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION,
                           nullptr));
    if (pipe) break;
    const DWORD code = GetLastError();
    const DWORD waited = GetTickCount() - start;
    if (code != ERROR_PIPE_BUSY || waited >= kConnectPatience) {
      error = ErrorText(endpoint, code);
      return {};
    }
    WaitNamedPipeW(name.c_str(), std::min<DWORD>(100, kConnectPatience - waited));
  }
  ULONG server = 0;
  if (!GetNamedPipeServerProcessId(pipe.Get(), &server) || server != named) {
    error = endpoint + ": served by another process than the console it names";
    return {};
  }
  if (!ProcessOfThisUser(server)) {
    error = endpoint + ": endpoint belongs to another user";
    return {};
  }
  return PanelConnection(std::make_unique<PanelConnection::Impl>(std::move(pipe), false));
}

// --- the listener ----------------------------------------------------------------------------

PanelListener::PanelListener() = default;
PanelListener::~PanelListener() {
  Close();
}

bool PanelListener::Listen(std::string& error) {
  Close();
  auto impl = std::make_unique<Impl>();
  const std::uint32_t pid = CurrentPanelProcess();
  impl->name = PipeName(pid);
  const std::string shown = Utf8FromWide(impl->name);
  if (!impl->security.Ok()) {
    error = shown + ": this user's security identifier cannot be read";
    return false;
  }
  impl->event.Reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (!impl->event) {
    error = ErrorText(shown, GetLastError());
    return false;
  }
  // Another process holding the name first would get every panel: refused. The first-instance
  // flag closes the gap between this check and the creation.
  if (PipeExists(impl->name)) {
    error = shown + ": in use";
    return false;
  }
  DWORD code = 0;
  if (!impl->Offer(true, code)) {
    error = code == ERROR_ACCESS_DENIED ? shown + ": in use" : ErrorText(shown, code);
    return false;
  }
  const std::wstring directory = MarkerDirectory(true, &impl->security);
  if (directory.empty()) {
    error = shown + ": no private directory for the endpoint's marker";
    return false;
  }
  // Markers of consoles that are gone; those of live ones are held open and cannot be deleted.
  EachMarker(directory, [&](const WIN32_FIND_DATAW& marker, DWORD) {
    DeleteFileW((directory + L"\\" + marker.cFileName).c_str());
  });
  impl->marker.Reset(CreateFileW((directory + L"\\" + MarkerName(pid)).c_str(), GENERIC_WRITE,
                                 FILE_SHARE_READ, impl->security.Attributes(), CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
  if (!impl->marker) {
    error = ErrorText(shown, GetLastError());
    return false;
  }
  impl_ = std::move(impl);
  endpoint_ = shown;
  return true;
}

void PanelListener::Close() {
  impl_.reset();  // the marker goes with its handle, the pipe with its instances
  endpoint_.clear();
}

PanelAccept PanelListener::Accept(PanelConnection& into) {
  if (!impl_) return PanelAccept::None;
  Impl& l = *impl_;
  if (!l.pending) {
    DWORD code = 0;
    if (!l.Offer(false, code)) return PanelAccept::Starved;
  }
  l.Collect();
  if (!l.connected) return PanelAccept::None;
  UniqueHandle pipe(l.pending.Release());
  l.connected = false;
  DWORD code = 0;
  l.Offer(false, code);  // when it fails, the next Accept tries again
  ULONG client = 0;
  auto impl = std::make_unique<PanelConnection::Impl>(std::move(pipe), true);
  if (!GetNamedPipeClientProcessId(impl->pipe.Get(), &client) || !ProcessOfThisUser(client)) {
    return PanelAccept::Refused;
  }
  into = PanelConnection(std::move(impl));
  return PanelAccept::Connection;
}

// --- waking and waiting ----------------------------------------------------------------------

PanelWaker::PanelWaker() = default;
PanelWaker::~PanelWaker() = default;

bool PanelWaker::Open() {
  auto impl = std::make_unique<Impl>();
  impl->event.Reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (!impl->event) return false;
  impl_ = std::move(impl);
  return true;
}

void PanelWaker::Close() {
  impl_.reset();
}

void PanelWaker::Wake() {
  if (impl_) SetEvent(impl_->event.Get());
}

bool WaitForPanelIo(PanelWaker* waker, PanelListener* listener, bool& acceptable,
                    std::span<PanelWatch> watches, std::chrono::milliseconds timeout) {
  std::vector<HANDLE> handles;
  bool ready = false;
  if (waker && waker->Native()) handles.push_back(waker->Native()->event.Get());
  PanelListener::Impl* l = listener ? listener->Native() : nullptr;
  if (l) {
    ResetEvent(l->event.Get());
    l->Collect();
    if (l->connected || !l->pending) {
      ready = true;  // a client to take, or an instance to offer again
    } else {
      handles.push_back(l->event.Get());
    }
  }
  for (PanelWatch& w : watches) {
    PanelConnection::Impl* c = w.connection ? w.connection->Native() : nullptr;
    if (!c) continue;
    ResetEvent(c->event.Get());
    if (w.read) c->StartRead();
    // After the start, which resets the event itself: whatever completes later sets it.
    c->CollectRead();
    c->CollectWrite();
    const bool arrived = c->Buffered() || c->inClosed || c->inFailed;
    if ((w.read && arrived) || (w.write && !c->writing)) {
      ready = true;
    } else if ((w.read && c->reading) || (w.write && c->writing)) {
      handles.push_back(c->event.Get());
    }
  }
  DWORD wait = ready ? 0 : static_cast<DWORD>(std::max<std::int64_t>(0, timeout.count()));
  if (handles.size() > MAXIMUM_WAIT_OBJECTS) {
    // More than one wait can watch: the rest are looked at again shortly.
    handles.resize(MAXIMUM_WAIT_OBJECTS);
    wait = std::min<DWORD>(wait, 1);
  }
  if (handles.empty()) {
    Sleep(wait);
  } else if (WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), FALSE,
                                    wait) == WAIT_FAILED) {
    return false;
  }
  acceptable = false;
  if (l) {
    l->Collect();
    acceptable = l->connected || !l->pending;
  }
  for (PanelWatch& w : watches) {
    PanelConnection::Impl* c = w.connection ? w.connection->Native() : nullptr;
    w.readable = w.hungUp = false;
    if (!c) continue;
    c->CollectRead();
    c->CollectWrite();
    w.hungUp = c->PeerGone() || c->outBroken;
    w.readable = c->Buffered() || w.hungUp;
  }
  return true;
}

// --- names -----------------------------------------------------------------------------------

std::uint32_t CurrentPanelProcess() {
  return static_cast<std::uint32_t>(GetCurrentProcessId());
}

std::string PanelEndpointOf(std::uint32_t pid) {
  return Utf8FromWide(PipeName(pid));
}

bool RunningPanelEndpoints(std::vector<std::string>& endpoints, std::string& where,
                           std::string& error) {
  endpoints.clear();
  const std::wstring directory = MarkerDirectory(false, nullptr);
  if (directory.empty()) {
    error = "no endpoint markers' directory";
    return false;
  }
  where = Utf8FromWide(directory);
  struct Found {
    std::string endpoint;
    ULONGLONG written;
  };
  std::vector<Found> found;
  EachMarker(directory, [&](const WIN32_FIND_DATAW& marker, DWORD pid) {
    const std::wstring pipe = PipeName(pid);
    if (!PipeExists(pipe)) return;  // its console is gone
    const ULONGLONG written =
        (static_cast<ULONGLONG>(marker.ftLastWriteTime.dwHighDateTime) << 32) |
        marker.ftLastWriteTime.dwLowDateTime;
    found.push_back({Utf8FromWide(pipe), written});
  });
  std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
    if (a.written != b.written) return a.written > b.written;
    return a.endpoint > b.endpoint;
  });
  for (Found& f : found) endpoints.push_back(std::move(f.endpoint));
  return true;
}
