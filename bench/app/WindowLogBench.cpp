// The live event log under load, with the window shown (offscreen) and the simulated
// library's delivery thread calling the switch callback:
//  - Sustained: 20,000 switch events/s for 10 s; time from each event's emission to its line
//    being in Memo1 (median, p99; aim: p99 <= 100 ms).
//  - Burst: 1,000,000 events as fast as the library delivers them; the longest the UI thread
//    stays away from its event loop (aim <= 50 ms), last event delivered to its line shown
//    (aim <= 2 s), memory held above the idle window (aim <= 64 MB), and that the log then
//    holds exactly the last 100,000 lines in order.
#include <benchmark/benchmark.h>

#include <time.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BoardRegistry.h"
#include "CorvalaSim.h"
#include "EventLogQueue.h"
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
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// Resident memory of this process in kB.
long RssKb() {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == "VmRSS:") {
      long kb = 0;
      status >> kb;
      return kb;
    }
    std::getline(status, key);
  }
  return 0;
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

// The window as the program opens it: loaded from the simulated library, shown.
std::unique_ptr<TForm1> OpenWindow(int coalesceMs = TForm1Options{}.logCoalesceMs) {
  TForm1Options options;
  options.logCoalesceMs = coalesceMs;
  options.errorBox = [](const std::string& text) {
    std::fprintf(stderr, "error box: %s\n", text.c_str());
  };
  auto form = std::make_unique<TForm1>(std::move(options));
  form->FormCreate();
  form->show();
  QCoreApplication::processEvents();
  return form;
}

void CloseWindow(std::unique_ptr<TForm1>& form) {
  form->close();
  form.reset();
  ReleaseRegistry();
  CorvalaSim_Reset();
}

// Parses "BENCH1  SW:<n>  Dir:<d>" into the event key n + 65536 * (1 - d); -1 otherwise.
std::int64_t KeyOf(const QString& line) {
  const int sw = line.indexOf(QStringLiteral("SW:"));
  const int dir = line.indexOf(QStringLiteral("Dir:"));
  if (sw < 0 || dir < 0) return -1;
  const std::int64_t n = line.mid(sw + 3, dir - sw - 3).trimmed().toLongLong();
  const std::int64_t d = line.mid(dir + 4).toLongLong();
  return n + kSwitches * (d == 1 ? 0 : 1);
}

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t i = std::min(v.size() - 1, static_cast<std::size_t>(p * (v.size() - 1) + 0.5));
  return v[i];
}

// The burst's event k: switch (k / 2) % 65536, pressed for even k.
QString BurstLine(std::int64_t k) {
  return QStringLiteral("BENCH1  SW:%1  Dir:%2").arg((k / 2) % kSwitches).arg(k % 2 == 0 ? 1 : 0);
}

void BM_EventLogBurst(benchmark::State& state) {
  constexpr std::int64_t kEvents = 1'000'000;
  for (auto _ : state) {
    DefineBenchRack();
    std::unique_ptr<TForm1> form = OpenWindow();
    QPlainTextEdit* log = form->Control<QPlainTextEdit>("Memo1");
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    const long idleKb = RssKb();

    // The UI thread's heartbeat: the gap between two ticks is how long it was away.
    std::int64_t lastTick = NowNs();
    std::int64_t maxGapNs = 0;
    long peakKb = idleKb;
    QTimer heartbeat;
    heartbeat.setTimerType(Qt::PreciseTimer);
    heartbeat.setInterval(1);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
      const std::int64_t now = NowNs();
      maxGapNs = std::max(maxGapNs, now - lastTick);
      lastTick = now;
    });
    QTimer memory;
    memory.setInterval(20);
    QObject::connect(&memory, &QTimer::timeout, [&] { peakKb = std::max(peakKb, RssKb()); });

    const QString lastLine = BurstLine(kEvents - 1);
    std::atomic<std::int64_t> deliveredNs{0};
    std::int64_t shownNs = 0;
    QEventLoop loop;
    QTimer watch;
    watch.setInterval(1);
    QObject::connect(&watch, &QTimer::timeout, [&] {
      if (deliveredNs.load() != 0 && log->document()->lastBlock().text() == lastLine) {
        shownNs = NowNs();
        loop.quit();
      }
    });

    heartbeat.start();
    memory.start();
    watch.start();
    const std::int64_t startNs = NowNs();
    std::thread waiter([&] {
      CorvalaSim_EmitBurst(kHandle, kEvents);
      CorvalaSim_WaitIdle();
      deliveredNs.store(NowNs());
    });
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    waiter.join();
    heartbeat.stop();
    memory.stop();
    peakKb = std::max(peakKb, RssKb());

    // Exactly the last 100,000 lines, in order.
    const int blocks = log->document()->blockCount();
    bool exact = blocks == 100000 && shownNs != 0;
    QTextBlock block = log->document()->firstBlock();
    for (std::int64_t k = kEvents - 100000; exact && k < kEvents; ++k, block = block.next())
      exact = block.isValid() && block.text() == BurstLine(k);

    const double deliverMs = static_cast<double>(deliveredNs.load() - startNs) / 1e6;
    const double lastToShownMs =
        shownNs != 0 ? static_cast<double>(shownNs - deliveredNs.load()) / 1e6 : -1;
    const double stallMs = static_cast<double>(maxGapNs) / 1e6;
    const double aboveIdleMb = static_cast<double>(peakKb - idleKb) / 1024.0;
    std::printf(
        "burst: %lld events delivered in %.1f ms (%.0f events/s); dropped before shown %zu\n"
        "burst: longest UI-thread stall %.1f ms (aim <= 50)\n"
        "burst: last event delivered -> its line in Memo1 %.1f ms (aim <= 2000)\n"
        "burst: memory above the idle window %.1f MB (peak RSS %ld kB, idle %ld kB; aim <= 64)\n"
        "burst: log holds %d lines, exactly the last 100,000 in order: %s\n",
        static_cast<long long>(kEvents), deliverMs, kEvents / (deliverMs / 1000.0),
        form->LogQueue()->Dropped(), stallMs, lastToShownMs, aboveIdleMb, peakKb, idleKb, blocks,
        exact ? "yes" : "NO");
    state.SetIterationTime(static_cast<double>(shownNs - startNs) / 1e9);
    state.counters["stall_max_ms"] = stallMs;
    state.counters["last_to_shown_ms"] = lastToShownMs;
    state.counters["mem_above_idle_MB"] = aboveIdleMb;
    state.counters["exact_last_100k"] = exact ? 1 : 0;
    if (!exact) state.SkipWithError("the log does not hold exactly the last 100,000 lines");
    CloseWindow(form);
  }
}
BENCHMARK(BM_EventLogBurst)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_EventLogSustained(benchmark::State& state) {
  constexpr std::int64_t kRate = 20'000;
  constexpr std::int64_t kSeconds = 10;
  constexpr std::int64_t kEvents = kRate * kSeconds;
  for (auto _ : state) {
    DefineBenchRack();
    // Argument: the log's coalescing time in ms (0: every wake-up drains at once).
    std::unique_ptr<TForm1> form = OpenWindow(static_cast<int>(state.range(0)));
    QPlainTextEdit* log = form->Control<QPlainTextEdit>("Memo1");

    std::vector<std::atomic<std::int64_t>> emittedNs(static_cast<std::size_t>(kEvents));
    std::atomic<std::int64_t> emitted{0};
    std::vector<double> latencyMs;
    latencyMs.reserve(static_cast<std::size_t>(kEvents));
    std::int64_t lastSeen = -1;
    QEventLoop loop;

    // Each append: every event up to the one on the last line has just arrived.
    QObject::connect(log, &QPlainTextEdit::textChanged, [&] {
      const std::int64_t key = KeyOf(log->document()->lastBlock().text());
      if (key < 0) return;
      const std::int64_t now = NowNs();
      const std::int64_t top = emitted.load() - 1;
      const std::int64_t seq = top - (((top - key) % kKeyPeriod) + kKeyPeriod) % kKeyPeriod;
      for (std::int64_t s = lastSeen + 1; s <= seq; ++s)
        latencyMs.push_back(
            static_cast<double>(now - emittedNs[static_cast<std::size_t>(s)].load()) / 1e6);
      lastSeen = std::max(lastSeen, seq);
      if (lastSeen == kEvents - 1) loop.quit();
    });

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
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    const std::int64_t startNs = NowNs();
    const double uiCpuStart = ThreadCpuMs();
    loop.exec();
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
        "sustained: UI thread busy %.0f ms of %.0f ms (%.0f%%)\n",
        static_cast<long long>(state.range(0)), latencyMs.size(), static_cast<long long>(kEvents),
        wallS, static_cast<long long>(kRate), median, p99, worst, uiCpuMs, wallS * 1e3,
        100.0 * uiCpuMs / (wallS * 1e3));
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

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
