// The Win32 panel window (corvala-panel.exe's PanelFrame) on the simulated library's named
// pipe, in this process:
//   BM_ChangeToWindow      delay from an LED change in the console to the window having it
//                          painted (its state taken and its card area repainted), under the
//                          LED speed test's load; p50 / p99 / max in ms
//   BM_LedSetWithWindow    Corvala_LED_Set_std p50 / p99.9 / max without a panel and with the
//                          window attached (its event loop on a thread of its own), and the
//                          ratio of the two p99.9
//   BM_BigRackWindow       a rack of 127 boards: the time to attach and make every card, one
//                          full paint of the card area, one page scrolled and painted, and how
//                          many windows the cards take
#include <benchmark/benchmark.h>

#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BenchPlace.h"
#include "CorvalaAPI.h"
#include "CorvalaSim.h"
#include "PanelFrame.h"
#include "PanelTransport.h"
#include "SpeedTestLoad.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

std::string Endpoint() {
  BenchPlace("panel-window-bench");
  return PanelEndpointOf(CurrentPanelProcess());
}

void InitControls() {
  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES | ICC_BAR_CLASSES};
  InitCommonControlsEx(&controls);
}

bool RunUntil(PanelFrame& frame, const std::function<bool()>& done,
              std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  while (!done()) {
    if (Clock::now() > deadline) return false;
    frame.RunOnce(1);
  }
  return true;
}

bool Painted(const PanelFrame& frame) {
  return GetUpdateRect(frame.CardArea(), nullptr, FALSE) == FALSE;
}

double Percentile(std::vector<double>& values, double fraction) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, static_cast<std::size_t>(values.size() * fraction))];
}

void BM_ChangeToWindow(benchmark::State& state) {
  InitControls();
  const CorvalaSimBoard rack = BigBoard();
  Endpoint();
  const CorvalaHandle handle = OpenBoard(&rack, 1);
  PanelFrame frame(Endpoint());
  frame.Show(SW_SHOWNOACTIVATE);
  if (!RunUntil(
          frame, [&] { return frame.CardCount() == 1; }, 10s)) {
    state.SkipWithError("the window did not attach");
    return;
  }
  // The marker is the first LED, in view at the top of the card; the load flips the others.
  Corvala_LED_Set_std(handle, 1023, false);
  SpeedTestLoad load(handle);
  std::vector<double> delays;
  bool marker = true;
  for (auto _ : state) {
    const auto start = Clock::now();
    Corvala_LED_Set_std(handle, 1023, marker);
    const std::uint8_t want = marker ? 1 : 0;
    const bool shown = RunUntil(
        frame,
        [&] { return frame.Session().Rack().states[0].leds[1023] == want && Painted(frame); }, 2s);
    if (!shown) {
      state.SkipWithError("the window never showed the change");
      break;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(seconds);
    delays.push_back(seconds * 1e3);
    marker = !marker;
  }
  state.counters["p50_ms"] = Percentile(delays, 0.5);
  state.counters["p99_ms"] = Percentile(delays, 0.99);
  state.counters["max_ms"] = Percentile(delays, 1.0);
  Corvala_CloseControllers_std();
}
BENCHMARK(BM_ChangeToWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

std::vector<double> TimeLedSets(CorvalaHandle handle, std::size_t count) {
  std::vector<double> us;
  us.reserve(count);
  std::int32_t led = 0;
  bool on = true;
  for (std::size_t i = 0; i < count; ++i) {
    const auto t0 = Clock::now();
    Corvala_LED_Set_std(handle, led, on);
    us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    if (++led == 64) {
      led = 0;
      on = !on;
    }
  }
  return us;
}

void BM_LedSetWithWindow(benchmark::State& state) {
  InitControls();
  Endpoint();
  const CorvalaHandle handle = OpenBoard(nullptr, 0);
  constexpr std::size_t kCalls = 200000;
  for (auto _ : state) {
    std::vector<double> alone = TimeLedSets(handle, kCalls);

    // The window on a thread of its own, as it would be in a process of its own.
    std::atomic<bool> attached{false}, stop{false};
    std::thread window([&] {
      PanelFrame frame(Endpoint());
      frame.Show(SW_SHOWNOACTIVATE);
      RunUntil(
          frame, [&] { return frame.CardCount() > 0; }, 10s);
      attached.store(frame.CardCount() > 0);
      while (!stop.load()) frame.RunOnce(5);
    });
    const auto deadline = Clock::now() + 15s;
    while (!attached.load() && Clock::now() < deadline) std::this_thread::sleep_for(5ms);
    std::vector<double> withWindow;
    if (attached.load()) withWindow = TimeLedSets(handle, kCalls);
    stop.store(true);
    window.join();
    if (withWindow.empty()) {
      state.SkipWithError("the window did not attach");
      break;
    }
    const double aloneP999 = Percentile(alone, 0.999);
    const double windowP999 = Percentile(withWindow, 0.999);
    state.counters["alone_p50_us"] = Percentile(alone, 0.5);
    state.counters["alone_p99.9_us"] = aloneP999;
    state.counters["alone_max_us"] = Percentile(alone, 1.0);
    state.counters["window_p50_us"] = Percentile(withWindow, 0.5);
    state.counters["window_p99.9_us"] = windowP999;
    state.counters["window_max_us"] = Percentile(withWindow, 1.0);
    state.counters["p99.9_ratio"] = aloneP999 > 0 ? windowP999 / aloneP999 : 0;
  }
  Corvala_CloseControllers_std();
}
BENCHMARK(BM_LedSetWithWindow)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// 127 boards of 64 LEDs, 16 digits, 8 data lines and 128 switches, each with an analog input.
std::vector<CorvalaSimBoard> BigRack() {
  // The identifiers outlive every open of the rack.
  static std::vector<std::string> ids;
  ids.clear();
  for (int i = 0; i < 127; ++i) {
    char id[16];
    std::snprintf(id, sizeof id, "R%06d", 100000 + i);
    ids.emplace_back(id);
  }
  std::vector<CorvalaSimBoard> rack;
  for (int i = 0; i < 127; ++i) {
    BOARDCAPS caps{};
    caps.nLEDCount = 64;
    caps.nLEDLast = 63;
    caps.n7SegmentCount = 16;
    caps.n7SegmentLast = 15;
    caps.nDatalineCount = 8;
    caps.nDatalineLast = 7;
    caps.nSwitchCount = 128;
    caps.nSwitchLast = 127;
    caps.dwFeatures = CORVALA_FEATURE_ANALOG;
    CorvalaSimBoard board{};
    board.identifier = ids[static_cast<std::size_t>(i)].c_str();
    board.handle = static_cast<CorvalaHandle>(0x100 + i);
    board.caps = caps;
    rack.push_back(board);
  }
  return rack;
}

BOOL CALLBACK CountChild(HWND, LPARAM counted) {
  ++*reinterpret_cast<int*>(counted);
  return TRUE;
}

int CountChildren(HWND window) {
  int count = 0;
  EnumChildWindows(window, CountChild, reinterpret_cast<LPARAM>(&count));
  return count;
}

double PaintMs(const PanelFrame& frame) {
  RECT client{};
  GetClientRect(frame.CardArea(), &client);
  HDC screen = GetDC(frame.CardArea());
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, client.right, client.bottom);
  HGDIOBJ old = SelectObject(dc, bitmap);
  const auto t0 = Clock::now();
  SendMessageW(frame.CardArea(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  ReleaseDC(frame.CardArea(), screen);
  return ms;
}

void BM_BigRackWindow(benchmark::State& state) {
  InitControls();
  static const std::vector<CorvalaSimBoard> rack = BigRack();
  for (auto _ : state) {
    OpenBoard(rack.data(), rack.size());
    const auto t0 = Clock::now();
    PanelFrame frame(Endpoint());
    frame.Show(SW_SHOWNOACTIVATE);
    if (!RunUntil(
            frame, [&] { return frame.CardCount() == rack.size() && Painted(frame); }, 60s)) {
      state.SkipWithError("the window did not show the rack");
      break;
    }
    const double attachMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    std::vector<double> paints, scrolls;
    for (int i = 0; i < 20; ++i) paints.push_back(PaintMs(frame));
    for (int i = 0; i < 40; ++i) {
      const auto s0 = Clock::now();
      SendMessageW(frame.CardArea(), WM_VSCROLL, SB_PAGEDOWN, 0);
      UpdateWindow(frame.CardArea());
      scrolls.push_back(std::chrono::duration<double, std::milli>(Clock::now() - s0).count());
    }
    state.counters["boards"] = static_cast<double>(frame.CardCount());
    state.counters["attach_and_cards_ms"] = attachMs;
    state.counters["full_paint_p50_ms"] = Percentile(paints, 0.5);
    state.counters["page_scroll_p50_ms"] = Percentile(scrolls, 0.5);
    state.counters["page_scroll_max_ms"] = Percentile(scrolls, 1.0);
    state.counters["child_windows"] = CountChildren(frame.Handle());
    Corvala_CloseControllers_std();
  }
}
BENCHMARK(BM_BigRackWindow)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
