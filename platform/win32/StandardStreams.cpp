#include "StandardStreams.h"

#include <shellapi.h>

#include <streambuf>

#include "WideText.h"
#include "WinHandles.h"

namespace {

// Writes all of text to a console (in UTF-16) or to a pipe or file (the bytes); false when
// the handle took none of it.
bool WriteAll(HANDLE handle, const std::string& text) {
  DWORD mode = 0;
  if (GetConsoleMode(handle, &mode) != FALSE) {
    const std::wstring wide = WideFromUtf8(text);
    DWORD written = 0;
    return WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr) !=
           FALSE;
  }
  const char* data = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    DWORD written = 0;
    if (WriteFile(handle, data, static_cast<DWORD>(left), &written, nullptr) == FALSE ||
        written == 0)
      return left != text.size();
    data += written;
    left -= written;
  }
  return true;
}

// A usable handle of the process's start, or null.
HANDLE StartHandle(DWORD which) {
  HANDLE handle = GetStdHandle(which);
  return handle == INVALID_HANDLE_VALUE ? nullptr : handle;
}

}  // namespace

// One stream: gathers text up to each flush, then writes it in one go.
class StandardStreams::Sink final : public std::streambuf {
 public:
  explicit Sink(HANDLE start) : start_(start) {}
  ~Sink() override { Flush(); }
  Sink(const Sink&) = delete;
  Sink& operator=(const Sink&) = delete;

 protected:
  int_type overflow(int_type c) override {
    if (!traits_type::eq_int_type(c, traits_type::eof())) pending_.push_back(static_cast<char>(c));
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    pending_.append(s, static_cast<std::size_t>(n));
    return n;
  }
  int sync() override {
    Flush();
    return 0;
  }

 private:
  void Flush() {
    if (pending_.empty()) return;
    const std::string text = std::move(pending_);
    pending_.clear();
    if (start_ != nullptr && WriteAll(start_, text)) return;
    // Attached only for the write: a process attached to a console is ended with it, and the
    // window must not close when the operator closes the terminal it was started from.
    if (AttachConsole(ATTACH_PARENT_PROCESS) == FALSE) return;
    const UniqueHandle console(CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                           OPEN_EXISTING, 0, nullptr));
    if (console) WriteAll(console.Get(), text);
    FreeConsole();
  }

  HANDLE start_;
  std::string pending_;
};

StandardStreams::StandardStreams()
    : outSink_(std::make_unique<Sink>(StartHandle(STD_OUTPUT_HANDLE))),
      errSink_(std::make_unique<Sink>(StartHandle(STD_ERROR_HANDLE))),
      out_(outSink_.get()),
      err_(errSink_.get()) {}

StandardStreams::~StandardStreams() {
  out_.flush();
  err_.flush();
}

std::vector<std::string> ProgramArguments() {
  int count = 0;
  LPWSTR* words = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> args;
  if (words == nullptr) return args;
  for (int i = 1; i < count; ++i) args.push_back(Utf8FromWide(words[i]));
  LocalFree(words);
  return args;
}
