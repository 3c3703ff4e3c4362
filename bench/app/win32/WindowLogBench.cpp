// The live event log of the Win32 window under load, the window shown and the simulated
// library's delivery thread calling the switch callback; the same figures as the Qt window's
// bench/app/WindowLogBench.cpp:
//  - Sustained: 20,000 switch events/s for 10 s; time from each event's emission to its line
//    being in Memo1 (median, p99; aim: p99 <= 100 ms).
//  - Burst: 1,000,000 events as fast as the library delivers them; the longest the UI thread
//    stays away from its message loop (aim <= 50 ms), last event delivered to its line shown
//    (aim <= 2 s), memory held above the idle window (aim <= 64 MB), and that the log then
//    holds exactly the last 100,000 lines in order.
//  - Clear: the longest the clear of a full log takes (what an overflowing queue asks for).
// The benchmark runs the window's message loop itself: a stall is the longest one message
// took to dispatch, and every change of Memo1's text is seen where the window makes it.
#include <benchmark/benchmark.h>

#include <windows.h>

#include <psapi.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "BoardRegistry.h"
#include "CorvalaSim.h"
#include "EventLogQueue.h"
#include "MemoControl.h"
#include "Unit1.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr CorvalaHandle kHandle = 0x2001;
constexpr std::int32_t kSwitches = 65536;  // the most one board may have
constexpr std::int64_t kKeyPeriod = 2 * kSwitches;

std::int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
      .count();
}

// CPU time used so far by the calling thread, in ms.
double ThreadCpuMs() {
  FILETIME created{};
  FILETIME exited{};
  FILETIME kernel{};
  FILETIME user{};
  GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
  const auto ticks = [](const FILETIME& t) {
    return (static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
  };
  return static_cast<double>(ticks(kernel) + ticks(user)) / 1e4;
}

// The process's working set in kB (the resident memory).
long WorkingSetKb() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  if (GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters) == 0) return 0;
  return static_cast<long>(counters.WorkingSetSize / 1024);
}

// One board with the most switches a board may have, so that switch number and direction
// of a line tell which event it was (modulo 131,072 events).
void DefineBenchRack() {
  CorvalaSim_Reset();
  CorvalaSim_SetJournaling(0);
  CorvalaSimBoard board{};
  board.identifier = "BENCH1";
  board.handle = kHandle;
  board.caps.nSwitchCount = kSwitches;
  board.caps.nSwitchFirst = 0;
  board.caps.nSwitchLast = kSwitches - 1;
  board.caps.szBoardType[0] = '1';
  if (CorvalaSim_DefineRack(&board, 1) != 0) std::fprintf(stderr, "rack refused\n");
}

// Memo1's text changes, seen as the memo reports them: after each text the window puts in
// (it appends at the end, so the last line of what it puts in is then Memo1's last line), the
// memo tells its parent EN_CHANGE, and the watch reads that line back (a memo keeps its
// lines apart, so one line costs what its length costs).
class MemoWatch {
 public:
  explicit MemoWatch(HWND memo) : memo_(memo), parent_(GetParent(memo)) {
    SetPropW(parent_, kProp, this);
    original_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(parent_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Proc)));
  }
  ~MemoWatch() {
    if (IsWindow(parent_)) {
      SetWindowLongPtrW(parent_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original_));
      RemovePropW(parent_, kProp);
    }
  }
  MemoWatch(const MemoWatch&) = delete;
  MemoWatch& operator=(const MemoWatch&) = delete;

  // Called with Memo1's last line (as 8-bit text: the log's lines are ASCII) after each text
  // put in.
  std::function<void(const std::string&)> onAppended;

 private:
  static constexpr const wchar_t* kProp = L"CorvalaBenchMemoWatch";

  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = static_cast<MemoWatch*>(GetPropW(hwnd, kProp));
    const LRESULT result = CallWindowProcW(self->original_, hwnd, message, wParam, lParam);
    if (message == WM_COMMAND && HIWORD(wParam) == EN_CHANGE &&
        reinterpret_cast<HWND>(lParam) == self->memo_ && self->onAppended) {
      const std::string last = self->LastLine();
      if (!last.empty()) self->onAppended(last);
    }
    return result;
  }

  std::string LastLine() const {
    // After an append the caret is at the end: its line is the last (and asking by the caret
    // spares the memo a walk over its lines to a character offset).
    const LRESULT lines = SendMessageW(memo_, EM_GETLINECOUNT, 0, 0);
    const LRESULT length = SendMessageW(memo_, EM_LINELENGTH, static_cast<WPARAM>(-1), 0);
    // EM_GETLINE's buffer starts with its size in characters.
    std::wstring line(static_cast<std::size_t>(std::max<LRESULT>(length, 1)), L'\0');
    line[0] = static_cast<wchar_t>(length);
    const LRESULT copied = SendMessageW(memo_, EM_GETLINE, static_cast<WPARAM>(lines - 1),
                                        reinterpret_cast<LPARAM>(line.data()));
    line.resize(static_cast<std::size_t>(copied));
    return std::string(line.begin(), line.end());
  }

  HWND memo_;
  HWND parent_;
  WNDPROC original_ = nullptr;
};

// Every line of Memo1, as 8-bit text.
std::vector<std::string> MemoLines(HWND memo) {
  const int length = GetWindowTextLengthW(memo);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  GetWindowTextW(memo, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(length));
  std::vector<std::string> lines;
  std::size_t from = 0;
  while (from <= text.size()) {
    std::size_t end = text.find(L"\r\n", from);
    if (end == std::wstring::npos) end = text.size();
    lines.emplace_back(text.begin() + static_cast<std::ptrdiff_t>(from),
                       text.begin() + static_cast<std::ptrdiff_t>(end));
    from = end + 2;
  }
  if (length == 0) lines.clear();
  return lines;
}

// The UI thread's message loop until done() or timeout; keeps the longest dispatch.
struct MessageLoop {
  std::int64_t maxDispatchNs = 0;
  UINT maxDispatchMessage = 0;  // the message that took longest
  std::function<void()> everyTurn;

  void Run(TForm1& form, const std::function<bool()>& done, std::int64_t timeoutMs) {
    const std::int64_t deadline = NowNs() + timeoutMs * 1'000'000;
    while (!done() && NowNs() < deadline) {
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        const std::int64_t begin = NowNs();
        if (!form.PreTranslateMessage(msg)) {
          TranslateMessage(&msg);
          DispatchMessageW(&msg);
        }
        const std::int64_t took = NowNs() - begin;
        if (took > maxDispatchNs) {
          maxDispatchNs = took;
          maxDispatchMessage = msg.message;
        }
        if (everyTurn) everyTurn();
        if (done()) return;
      }
      if (everyTurn) everyTurn();
      MsgWaitForMultipleObjectsEx(0, nullptr, 1, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
  }
};

// The window as the program opens it: loaded from the simulated library, shown.
std::unique_ptr<TForm1> OpenWindow(int coalesceMs = TForm1Options{}.logCoalesceMs) {
  TForm1Options options;
  options.logCoalesceMs = coalesceMs;
  options.errorBox = [](const std::string& text) {
    std::fprintf(stderr, "error box: %s\n", text.c_str());
  };
  auto form = std::make_unique<TForm1>(std::move(options));
  form->FormCreate();
  form->Show(SW_SHOWNORMAL);
  MessageLoop settle;
  const std::int64_t until = NowNs() + 200'000'000;
  settle.Run(
      *form, [&] { return NowNs() >= until; }, 1000);
  return form;
}

void CloseWindow(std::unique_ptr<TForm1>& form) {
  if (form->Handle() != nullptr) SendMessageW(form->Handle(), WM_CLOSE, 0, 0);
  form.reset();
  ReleaseRegistry();
  CorvalaSim_Reset();
}

// Parses "BENCH1  SW:<n>  Dir:<d>" into the event key n + 65536 * (1 - d); -1 otherwise.
std::int64_t KeyOf(const std::string& line) {
  const std::size_t sw = line.find("SW:");
  const std::size_t dir = line.find("Dir:");
  if (sw == std::string::npos || dir == std::string::npos) return -1;
  const std::int64_t n = std::atoll(line.substr(sw + 3, dir - sw - 3).c_str());
  const std::int64_t d = std::atoll(line.substr(dir + 4).c_str());
  return n + kSwitches * (d == 1 ? 0 : 1);
}

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t i = std::min(v.size() - 1, static_cast<std::size_t>(p * (v.size() - 1) + 0.5));
  return v[i];
}

// The burst's event k: switch (k / 2) % 65536, pressed for even k.
std::string BurstLine(std::int64_t k) {
  char line[64];
  std::snprintf(line, sizeof line, "BENCH1  SW:%lld  Dir:%d",
                static_cast<long long>((k / 2) % kSwitches), k % 2 == 0 ? 1 : 0);
  return line;
}

void BM_EventLogBurst(benchmark::State& state) {
  constexpr std::int64_t kEvents = 1'000'000;
  for (auto _ : state) {
    DefineBenchRack();
    std::unique_ptr<TForm1> form = OpenWindow();
    HWND log = form->Control("Memo1");
    const long idleKb = WorkingSetKb();
    long peakKb = idleKb;

    const std::string lastLine = BurstLine(kEvents - 1);
    std::atomic<std::int64_t> deliveredNs{0};
    std::int64_t shownNs = 0;
    MemoWatch watch(log);
    watch.onAppended = [&](const std::string& line) {
      if (shownNs == 0 && line == lastLine) shownNs = NowNs();
    };
    MessageLoop loop;
    std::int64_t lastMemoryNs = 0;
    loop.everyTurn = [&] {
      const std::int64_t now = NowNs();
      if (now - lastMemoryNs < 20'000'000) return;
      lastMemoryNs = now;
      peakKb = std::max(peakKb, WorkingSetKb());
    };

    const std::int64_t startNs = NowNs();
    std::thread waiter([&] {
      CorvalaSim_EmitBurst(kHandle, kEvents);
      CorvalaSim_WaitIdle();
      deliveredNs.store(NowNs());
    });
    loop.Run(
        *form, [&] { return shownNs != 0 && deliveredNs.load() != 0; }, 60000);
    waiter.join();
    peakKb = std::max(peakKb, WorkingSetKb());

    // Exactly the last 100,000 lines, in order.
    const std::vector<std::string> lines = MemoLines(log);
    bool exact = lines.size() == 100000 && shownNs != 0;
    for (std::int64_t k = kEvents - 100000, i = 0; exact && k < kEvents; ++k, ++i)
      exact = lines[static_cast<std::size_t>(i)] == BurstLine(k);

    const double deliverMs = static_cast<double>(deliveredNs.load() - startNs) / 1e6;
    const double lastToShownMs =
        shownNs != 0
            ? static_cast<double>(std::max<std::int64_t>(0, shownNs - deliveredNs.load())) / 1e6
            : -1;
    const double stallMs = static_cast<double>(loop.maxDispatchNs) / 1e6;
    const double aboveIdleMb = static_cast<double>(peakKb - idleKb) / 1024.0;
    std::printf(
        "burst: %lld events delivered in %.1f ms (%.0f events/s); dropped before shown %zu\n"
        "burst: longest UI-thread stall %.1f ms (aim <= 50), message 0x%04x\n"
        "burst: last event delivered -> its line in Memo1 %.1f ms (aim <= 2000)\n"
        "burst: memory above the idle window %.1f MB (peak working set %ld kB, idle %ld kB; "
        "aim <= 64)\n"
        "burst: log holds %zu lines, exactly the last 100,000 in order: %s\n",
        static_cast<long long>(kEvents), deliverMs, kEvents / (deliverMs / 1000.0),
        form->LogQueue()->Dropped(), stallMs, loop.maxDispatchMessage, lastToShownMs, aboveIdleMb, peakKb, idleKb,
        lines.size(), exact ? "yes" : "NO");
    std::fflush(stdout);
    state.SetIterationTime(static_cast<double>(std::max(shownNs, deliveredNs.load()) - startNs) /
                           1e9);
    state.counters["stall_max_ms"] = stallMs;
    state.counters["last_to_shown_ms"] = lastToShownMs;
    state.counters["mem_above_idle_MB"] = aboveIdleMb;
    state.counters["exact_last_100k"] = exact ? 1 : 0;
    if (!exact) state.SkipWithError("the log does not hold exactly the last 100,000 lines");
    CloseWindow(form);
  }
}
BENCHMARK(BM_EventLogBurst)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// When the queue overflows, the window clears the log before showing the newest lines: the
// clear of a full log is one dispatch of the UI thread, so it counts towards the stall.
void BM_EventLogClearFull(benchmark::State& state) {
  DefineBenchRack();
  std::unique_ptr<TForm1> form = OpenWindow();
  std::wstring block;
  for (std::int64_t k = 0; k < 500; ++k) {
    if (k != 0) block += L"\r\n";
    const std::string line = BurstLine(k);
    block.append(line.begin(), line.end());
  }
  double worstMs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < 200; ++i) AppendMemoLines(form->Control("Memo1"), block, 100000);
    state.ResumeTiming();
    const std::int64_t begin = NowNs();
    SetWindowTextW(form->Control("Memo1"), L"");
    worstMs = std::max(worstMs, static_cast<double>(NowNs() - begin) / 1e6);
  }
  std::printf("clear of a full log (100,000 lines): worst %.2f ms\n", worstMs);
  state.counters["worst_ms"] = worstMs;
  CloseWindow(form);
}
BENCHMARK(BM_EventLogClearFull)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_EventLogSustained(benchmark::State& state) {
  constexpr std::int64_t kRate = 20'000;
  constexpr std::int64_t kSeconds = 10;
  constexpr std::int64_t kEvents = kRate * kSeconds;
  for (auto _ : state) {
    DefineBenchRack();
    // Argument: the log's coalescing time in ms (0: every wake-up drains at once).
    std::unique_ptr<TForm1> form = OpenWindow(static_cast<int>(state.range(0)));

    std::vector<std::atomic<std::int64_t>> emittedNs(static_cast<std::size_t>(kEvents));
    std::atomic<std::int64_t> emitted{0};
    std::vector<double> latencyMs;
    latencyMs.reserve(static_cast<std::size_t>(kEvents));
    std::int64_t lastSeen = -1;

    // Each append: every event up to the one on the last line has just arrived.
    MemoWatch watch(form->Control("Memo1"));
    watch.onAppended = [&](const std::string& line) {
      const std::int64_t key = KeyOf(line);
      if (key < 0) return;
      const std::int64_t now = NowNs();
      const std::int64_t top = emitted.load() - 1;
      const std::int64_t seq = top - (((top - key) % kKeyPeriod) + kKeyPeriod) % kKeyPeriod;
      for (std::int64_t s = lastSeen + 1; s <= seq; ++s)
        latencyMs.push_back(
            static_cast<double>(now - emittedNs[static_cast<std::size_t>(s)].load()) / 1e6);
      lastSeen = std::max(lastSeen, seq);
    };

    // Paced emitter: events due by now are queued every 250 us.
    std::thread emitter([&] {
      const Clock::time_point start = Clock::now();
      for (std::int64_t seq = 0; seq < kEvents;) {
        const auto elapsed = Clock::now() - start;
        const std::int64_t due = std::min<std::int64_t>(
            kEvents, std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count() *
                         kRate / 1'000'000);
        for (; seq < due; ++seq) {
          emittedNs[static_cast<std::size_t>(seq)].store(NowNs());
          emitted.store(seq + 1);
          CorvalaSim_EmitSwitch(kHandle, static_cast<std::int32_t>(seq % kSwitches),
                                (seq / kSwitches) % 2 == 0 ? 1 : 0);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(250));
      }
    });
    const std::int64_t startNs = NowNs();
    const double uiCpuStart = ThreadCpuMs();
    MessageLoop loop;
    loop.Run(
        *form, [&] { return lastSeen == kEvents - 1; }, 60000);
    const double uiCpuMs = ThreadCpuMs() - uiCpuStart;
    emitter.join();
    const double wallS = static_cast<double>(NowNs() - startNs) / 1e9;

    const double median = Percentile(latencyMs, 0.5);
    const double p99 = Percentile(latencyMs, 0.99);
    const double worst =
        latencyMs.empty() ? 0 : *std::max_element(latencyMs.begin(), latencyMs.end());
    std::printf(
        "sustained (coalescing %lld ms): %zu of %lld events seen in %.2f s at %lld events/s\n"
        "sustained: event -> line in Memo1 latency median %.2f ms, p99 %.2f ms (aim <= 100), "
        "max %.2f ms\n"
        "sustained: UI thread busy %.0f ms of %.0f ms (%.0f%%); longest dispatch %.1f ms\n",
        static_cast<long long>(state.range(0)), latencyMs.size(), static_cast<long long>(kEvents),
        wallS, static_cast<long long>(kRate), median, p99, worst, uiCpuMs, wallS * 1e3,
        100.0 * uiCpuMs / (wallS * 1e3), static_cast<double>(loop.maxDispatchNs) / 1e6);
    std::fflush(stdout);
    state.SetIterationTime(wallS);
    state.counters["latency_median_ms"] = median;
    state.counters["latency_p99_ms"] = p99;
    state.counters["latency_max_ms"] = worst;
    state.counters["ui_busy_pct"] = 100.0 * uiCpuMs / (wallS * 1e3);
    if (latencyMs.size() != static_cast<std::size_t>(kEvents))
      state.SkipWithError("not every event reached the log");
    CloseWindow(form);
  }
}
BENCHMARK(BM_EventLogSustained)
    ->Arg(0)
    ->Arg(10)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
