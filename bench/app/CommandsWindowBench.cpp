// How long the window takes to handle a click on another button while the LED speed test runs
// at 1 ms on a board of 1,024 LEDs and 256 digits (simulated library, offscreen window), next
// to the same click with the test stopped. A sample posts a call to the event loop that
// clicks "Analog Get Value" and is timed from the post until that click's handler has
// returned: the wait for the event loop plus the handler itself.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMetaObject>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include "BoardRegistry.h"
#include "CorvalaSim.h"
#include "UiTimer.h"
#include "Unit1.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::int32_t kLeds = 1024;
constexpr std::int32_t kDigits = 256;

// Counts the timer events of the QTimer behind Timer3: one a tick.
class TickCounter : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Timer) ++ticks;
    return QObject::eventFilter(watched, event);
  }
  std::int64_t ticks = 0;
};

double Percentile(std::vector<double> sorted, double p) {
  std::sort(sorted.begin(), sorted.end());
  if (sorted.empty()) return 0;
  const auto i = static_cast<std::size_t>(p * static_cast<double>(sorted.size() - 1) + 0.5);
  return sorted[std::min(i, sorted.size() - 1)];
}

void BM_ClickLatency(benchmark::State& state) {
  const bool testRunning = state.range(0) != 0;
  CorvalaSim_Reset();
  CorvalaSimBoard board{};
  board.identifier = "0B1G00";
  board.handle = 0x4242;
  board.caps.nLEDCount = kLeds;
  board.caps.nLEDLast = kLeds - 1;
  board.caps.n7SegmentCount = kDigits;
  board.caps.n7SegmentLast = kDigits - 1;
  board.caps.dwFeatures = CORVALA_FEATURE_ANALOG;
  std::copy_n("1A2B", 4, board.caps.szBoardType);
  if (CorvalaSim_DefineRack(&board, 1) != 0) {
    state.SkipWithError("rack refused");
    return;
  }
  CorvalaSim_SetJournaling(0);

  int reports = 0;
  TForm1Options options;
  options.errorBox = [&reports](const std::string&) { ++reports; };
  options.errorReport = [&reports](const std::string&) { ++reports; };
  {
    TForm1 form(options);
    form.FormCreate();
    form.show();
    if (!QTest::qWaitForWindowExposed(&form) ||
        form.Control<QListWidget>("ListBox1")->count() != 1) {
      state.SkipWithError("window or board not ready");
      return;
    }
    form.Control<QListWidget>("ListBox1")->setCurrentRow(0);
    form.Control<QLineEdit>("Edit6")->setText(QStringLiteral("1"));
    TickCounter counter;
    if (QTimer* qtimer = form.Timer3->findChild<QTimer*>()) qtimer->installEventFilter(&counter);
    if (testRunning) form.Control<QPushButton>("Button10")->click();
    QTest::qWait(200);

    std::vector<double> samples;
    samples.reserve(static_cast<std::size_t>(state.max_iterations));
    const std::int64_t ticksBefore = counter.ticks;
    const Clock::time_point runStart = Clock::now();
    for (auto _ : state) {
      bool done = false;
      Clock::time_point handled;
      const Clock::time_point posted = Clock::now();
      QMetaObject::invokeMethod(
          form.Control<QPushButton>("Button4"),
          [&] {
            form.Control<QPushButton>("Button4")->click();
            handled = Clock::now();
            done = true;
          },
          Qt::QueuedConnection);
      while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents);
      const double seconds = std::chrono::duration<double>(handled - posted).count();
      state.SetIterationTime(seconds);
      samples.push_back(seconds * 1e3);
    }
    const double runSeconds = std::chrono::duration<double>(Clock::now() - runStart).count();
    if (testRunning) form.Control<QPushButton>("Button10")->click();
    form.close();

    state.counters["median_ms"] = Percentile(samples, 0.5);
    state.counters["p99_ms"] = Percentile(samples, 0.99);
    state.counters["max_ms"] =
        samples.empty() ? 0 : *std::max_element(samples.begin(), samples.end());
    state.counters["ticks_per_s"] = static_cast<double>(counter.ticks - ticksBefore) / runSeconds;
    state.counters["reports"] = reports;
  }
  ReleaseRegistry();
  CorvalaSim_Reset();
}
BENCHMARK(BM_ClickLatency)
    ->ArgName("led_test_running")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(2000)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
