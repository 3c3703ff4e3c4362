/*
 * Drives the Win32 window for the benchmarks. Win32BenchWindow owns a TForm1 and runs the thread's
 * message loop itself through Loop, which times each dispatch and keeps the longest one along with
 * its message. Controls are reached by designer name. A click is either sent straight to the
 * button, or posted as a thread message that Loop turns into a BM_CLICK, so the time spent waiting
 * in the queue can be measured. MemoWatch subclasses Memo1's parent and reports the memo's last
 * line after each EN_CHANGE; Close drops the watch before the form, so the parent's procedure is
 * put back while the parent still exists.
 */
#include "Win32BenchWindow.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "CheckOutWindow.h"
#include "EventLogQueue.h"
#include "SwitchMapControl.h"
#include "WindowBench.h"
#include "WindowText.h"

namespace window_bench {

// Memo1's text changes, seen as the memo reports them: after each text the window puts in
// (it appends at the end, so the last line of what it puts in is then Memo1's last line), the
// memo tells its parent EN_CHANGE, and the watch reads that line back (a memo keeps its
// lines apart, so one line costs what its length costs).
class MemoWatch {
 public:
  // The property is set before the procedure is swapped, because Proc finds the watch through that
  // property on the very first message it sees.
  MemoWatch(HWND memo, std::function<void(const std::string&)> onAppended)
      : memo_(memo), parent_(GetParent(memo)), onAppended_(std::move(onAppended)) {
    SetPropW(parent_, kProp, this);
    original_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(parent_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Proc)));
  }
  // The original procedure is restored only if the parent still exists; once it is destroyed there
  // is nothing left to undo.
  ~MemoWatch() {
    if (IsWindow(parent_)) {
      SetWindowLongPtrW(parent_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original_));
      RemovePropW(parent_, kProp);
    }
  }
  MemoWatch(const MemoWatch&) = delete;
  MemoWatch& operator=(const MemoWatch&) = delete;

 private:
  static constexpr const wchar_t* kProp = L"CorvalaBenchMemoWatch";

  // The original procedure runs first, so the parent handles the message as usual and the memo's
  // change is complete before its last line is read; an empty last line is not reported.
  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = static_cast<MemoWatch*>(GetPropW(hwnd, kProp));
    const LRESULT result = CallWindowProcW(self->original_, hwnd, message, wParam, lParam);
    if (message == WM_COMMAND && HIWORD(wParam) == EN_CHANGE &&
        reinterpret_cast<HWND>(lParam) == self->memo_) {
      const std::string last = self->LastLine();
      if (!last.empty()) self->onAppended_(last);
    }
    return result;
  }

  std::string LastLine() const {
    // After an append the caret is at the end: its line is the last (and asking by the caret
    // spares the memo a walk over its lines to a character offset).
    const LRESULT lines = SendMessageW(memo_, EM_GETLINECOUNT, 0, 0);
    // The buffer has at least one character so the size can be written into it; with a length of
    // 0, EM_GETLINE copies nothing and the line comes back empty.
    const LRESULT length = SendMessageW(memo_, EM_LINELENGTH, static_cast<WPARAM>(-1), 0);
    // EM_GETLINE's buffer starts with its size in characters.
    std::wstring line(static_cast<std::size_t>(std::max<LRESULT>(length, 1)), L'\0');
    line[0] = static_cast<wchar_t>(length);
    const LRESULT copied = SendMessageW(memo_, EM_GETLINE, static_cast<WPARAM>(lines - 1),
                                        reinterpret_cast<LPARAM>(line.data()));
    // EM_GETLINE does not terminate what it copies, so the string is cut to the count it returns.
    line.resize(static_cast<std::size_t>(copied));
    // Each UTF-16 unit is narrowed to a char, which keeps the text intact only for ASCII lines.
    return std::string(line.begin(), line.end());
  }

  HWND memo_;
  HWND parent_;
  std::function<void(const std::string&)> onAppended_;
  WNDPROC original_ = nullptr;
};

namespace {

// The queued click: a thread message, so it waits behind everything already posted.
constexpr UINT kClickMessage = WM_APP + 0x200;

// Widens byte by byte, which is right only for ASCII text.
std::wstring Wide(const std::string& ascii) {
  return std::wstring(ascii.begin(), ascii.end());
}

}  // namespace

Win32BenchWindow::Win32BenchWindow() = default;

Win32BenchWindow::~Win32BenchWindow() {
  Close();
}

// The 200 ms run lets the messages of creating and showing the window be handled before visibility
// is checked.
bool Win32BenchWindow::Open(TForm1Options options) {
  form_ = std::make_unique<TForm1>(std::move(options));
  form_->FormCreate();
  form_->Show(SW_SHOWNORMAL);
  RunFor(200);
  return IsWindowVisible(form_->Handle()) != FALSE;
}

// The watch goes first so that it unhooks Memo1's parent while that window is still alive.
void Win32BenchWindow::Close() {
  watch_.reset();
  if (form_ && form_->Handle() != nullptr) SendMessageW(form_->Handle(), WM_CLOSE, 0, 0);
  form_.reset();
}

HWND Win32BenchWindow::Control(const std::string& name) const {
  return form_->Control(name);
}

int Win32BenchWindow::BoardCount() {
  return static_cast<int>(SendMessageW(Control("ListBox1"), LB_GETCOUNT, 0, 0));
}

void Win32BenchWindow::SelectBoard(int row) {
  SendMessageW(Control("ListBox1"), LB_SETCURSEL, static_cast<WPARAM>(row), 0);
  form_->ListBox1Click();
}

void Win32BenchWindow::SetText(const std::string& control, const std::string& text) {
  SetWindowTextW(Control(control), Wide(text).c_str());
}

void Win32BenchWindow::Click(const std::string& button) {
  SendMessageW(Control(button), BM_CLICK, 0, 0);
}

// Posting puts the click behind everything already queued; Loop runs the click when the message
// comes out. The result holds the seconds from posting to handled and from posting to taken.
BenchWindow::QueuedClick Win32BenchWindow::QueuedClickSeconds(const std::string& button) {
  HWND control = Control(button);
  bool done = false;
  std::chrono::steady_clock::time_point taken;
  std::chrono::steady_clock::time_point handled;
  const auto posted = std::chrono::steady_clock::now();
  PostThreadMessageW(GetCurrentThreadId(), kClickMessage, 0, 0);
  Loop([&] { return done; }, 60000, {},
       [&] {
         taken = std::chrono::steady_clock::now();
         SendMessageW(control, BM_CLICK, 0, 0);
         handled = std::chrono::steady_clock::now();
         done = true;
       });
  return {std::chrono::duration<double>(handled - posted).count(),
          std::chrono::duration<double>(taken - posted).count()};
}

// ms plus 1000 is only a backstop timeout; the done check stops the loop after ms.
void Win32BenchWindow::RunFor(int ms) {
  const std::int64_t until = NowNs() + std::int64_t{ms} * 1'000'000;
  Loop([&] { return NowNs() >= until; }, ms + 1000, {});
}

void Win32BenchWindow::Run(const std::function<bool()>& done, std::int64_t timeoutMs) {
  Loop(done, timeoutMs, {});
}

// Loop resets the longest dispatch at each call, so this describes only the most recent run.
std::string Win32BenchWindow::RunNote() const {
  char note[64];
  std::snprintf(note, sizeof note, "; longest dispatch %.1f ms", LongestStallMs());
  return note;
}

void Win32BenchWindow::RunTimingStalls(const std::function<bool()>& done, std::int64_t timeoutMs,
                                       const std::function<void()>& everyTurn) {
  Loop(done, timeoutMs, everyTurn);
}

double Win32BenchWindow::LongestStallMs() const {
  return static_cast<double>(maxDispatchNs_) / 1e6;
}

std::string Win32BenchWindow::StallNote() const {
  char note[32];
  std::snprintf(note, sizeof note, ", message 0x%04x", maxDispatchMessage_);
  return note;
}

// Resetting first keeps at most one watch hooked on the parent; an empty callback, or no form,
// leaves none.
void Win32BenchWindow::WatchLog(std::function<void(const std::string&)> onAppended) {
  watch_.reset();
  if (onAppended && form_)
    watch_ = std::make_unique<MemoWatch>(Control("Memo1"), std::move(onAppended));
}

// Splits on CRLF. Empty text gives no lines, and a trailing CRLF gives a final empty line: "a\r\n"
// yields "a" and "".
std::vector<std::string> Win32BenchWindow::LogLines() {
  const std::wstring text = WindowText(Control("Memo1"));
  std::vector<std::string> lines;
  if (text.empty()) return lines;
  std::size_t from = 0;
  while (from <= text.size()) {
    std::size_t end = text.find(L"\r\n", from);
    if (end == std::wstring::npos) end = text.size();
    lines.emplace_back(text.begin() + static_cast<std::ptrdiff_t>(from),
                       text.begin() + static_cast<std::ptrdiff_t>(end));
    from = end + 2;
  }
  return lines;
}

std::size_t Win32BenchWindow::DroppedLines() {
  return form_->LogQueue()->Dropped();
}

std::size_t Win32BenchWindow::PendingLines() {
  return form_->LogQueue()->Pending();
}

// The row is remembered so that CheckOutEvents and CheckOutMapPaints read the same window; the
// wait for the first paint gives up after 5 s.
bool Win32BenchWindow::OpenCheckOut(int row) {
  CheckOutWindow* window = form_->OpenCheckOut(row);
  if (window == nullptr) return false;
  checkOut_ = row;
  // Shown once its first paint is through.
  Loop([window] { return window->Map().Paints() > 0; }, 5000, {});
  return IsWindowVisible(window->Handle()) != FALSE;
}

// Returns 0 when no check-out window is open at the remembered row.
std::uint64_t Win32BenchWindow::CheckOutEvents() {
  CheckOutWindow* window = form_->CheckOutAt(checkOut_);
  return window != nullptr ? window->Core().Switches().Summary().events : 0;
}

std::uint64_t Win32BenchWindow::CheckOutMapPaints() {
  CheckOutWindow* window = form_->CheckOutAt(checkOut_);
  return window != nullptr ? window->Map().Paints() : 0;
}

void Win32BenchWindow::Loop(const std::function<bool()>& done, std::int64_t timeoutMs,
                            const std::function<void()>& everyTurn,
                            const std::function<void()>& onClick) {
  // Reset on every call, so the longest dispatch and its message belong to this run only.
  maxDispatchNs_ = 0;
  maxDispatchMessage_ = 0;
  const std::int64_t deadline = NowNs() + timeoutMs * 1'000'000;
  while (!done() && NowNs() < deadline) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      // A message with no window is a thread message. The click runs outside the timed part, so
      // its BM_CLICK is not counted as a dispatch stall.
      if (msg.hwnd == nullptr && msg.message == kClickMessage) {
        if (onClick) onClick();
      } else {
        const std::int64_t begin = NowNs();
        // The form may consume a message itself, in which case it is neither translated nor
        // dispatched.
        if (!form_->PreTranslateMessage(msg)) {
          TranslateMessage(&msg);
          DispatchMessageW(&msg);
        }
        const std::int64_t took = NowNs() - begin;
        if (took > maxDispatchNs_) {
          maxDispatchNs_ = took;
          maxDispatchMessage_ = msg.message;
        }
      }
      if (everyTurn) everyTurn();
      // Checking after each message stops the loop as soon as the condition holds, without
      // draining the rest of the queue.
      if (done()) return;
    }
    if (everyTurn) everyTurn();
    // Sleeps until input arrives or 1 ms passes, so done and the deadline are checked again at
    // least that often.
    MsgWaitForMultipleObjectsEx(0, nullptr, 1, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  }
}

// The Win32 choice of window for benchmarks written against BenchWindow.
std::unique_ptr<BenchWindow> MakeBenchWindow() {
  return std::make_unique<Win32BenchWindow>();
}

}  // namespace window_bench
