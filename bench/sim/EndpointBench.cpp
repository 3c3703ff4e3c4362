// The panel endpoint under heavy and hostile load; every figure is a counter of one run.
//   BM_Flood                  5 s of a panel sending presses as fast as it can and never
//                             reading (kept all along, past the endpoint's patience, to weigh
//                             what it costs), while the console changes an LED every 5 ms and
//                             a second panel reads: growth of this process's resident memory,
//                             frames per second the reading panel got, presses answered OK and
//                             presses that reached the console's callback
//   BM_BigRack                a rack file of 100 boards with 65,536 channels of each kind:
//                             Corvala_LED_Set_std p50 / p99.9 / max without a panel, while one
//                             attaches, and with one attached; the time to attach
//   BM_AttachPastSilentOnes   the time for a panel to attach while 200 connections that never
//                             say Hello are held
//   BM_AttachPastWriteOnlyOnes  sixteen panels that said Hello and then only send presses, one
//                             in every place: growth of this process's resident memory once
//                             their writes are blocked, and the time for a panel to attach then
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BenchPlace.h"
#include "CorvalaAPI.h"
#include "CorvalaSim.h"
#include "Environment.h"
#include "PanelClient.h"
#include "PanelProtocol.h"
#include "PanelTransport.h"
#include "PanelWrites.h"
#include "ProcessMemory.h"
#include "ReadingPanel.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const std::string& RuntimeDir() {
  return BenchPlace("endpoint-bench");
}

std::string Endpoint() {
  RuntimeDir();
  return PanelEndpointOf(CurrentPanelProcess());
}

std::atomic<std::uint64_t> callbacks{0};

bool CORVALA_CALL CountEvent(CorvalaHandle, std::int32_t, std::int32_t) {
  callbacks.fetch_add(1);
  return true;
}

// Opens the library on its current rack and binds and enables every board as the console
// does. Returns the handle of board 0.
CorvalaHandle OpenLikeTheConsole() {
  Corvala_OpenControllers_std();
  CorvalaHandle first = 0;
  for (std::size_t i = 0; i < CorvalaSim_BoardCount(); ++i) {
    CorvalaSimBoard board{};
    CorvalaSim_GetBoard(i, &board);
    CorvalaHandle handle = 0;
    Corvala_Bind_std(board.identifier, &handle);
    Corvala_Switch_Enable_Callback_std(handle, 1, CountEvent);
    Corvala_LED_Enable_std(handle, 1);
    Corvala_7Segment_Enable_std(handle, 1);
    if (i == 0) first = handle;
  }
  return first;
}

void BM_Flood(benchmark::State& state) {
  RuntimeDir();
  CorvalaSim_Reset();
  CorvalaSim_SetJournaling(0);
  CorvalaSim_SetPanelPatience(60000);
  const CorvalaHandle board0 = OpenLikeTheConsole();
  CorvalaSim_WaitIdle();
  for (auto _ : state) {
    ReadingPanel reader(Endpoint(), 60s);
    if (!reader.Ok()) state.SkipWithError("the reading panel did not attach");
    std::string error;
    PanelConnection flooder = ConnectPanelEndpoint(Endpoint(), error);
    if (!flooder) state.SkipWithError(error.c_str());
    const std::uint64_t callbacksBefore = callbacks.load();
    const double rssBefore = ResidentMegabytes();

    // A write still in flight is the thread's that gave it (on Windows it is cancelled when
    // that thread ends), so the flooding thread stays until the replies have been read.
    std::atomic<bool> stop{false}, flooding{true};
    std::atomic<std::uint32_t> sent{0};
    std::promise<void> repliesRead;
    std::thread flood([&, read = repliesRead.get_future()] {
      struct Staying {
        std::atomic<bool>& flooding;
        const std::future<void>& read;
        ~Staying() {
          flooding.store(false);
          read.wait();
        }
      } staying{flooding, read};
      FloodPresses(flooder, stop, sent);
    });

    const std::uint64_t framesBefore = reader.Changes();
    double rssPeak = rssBefore;
    const auto start = Clock::now();
    bool on = true;
    while (Clock::now() - start < 5s) {
      Corvala_LED_Set_std(board0, 9, on);
      on = !on;
      rssPeak = std::max(rssPeak, ResidentMegabytes());
      std::this_thread::sleep_for(5ms);
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const std::uint64_t frames = reader.Changes() - framesBefore;
    stop.store(true);
    while (flooding.load()) std::this_thread::sleep_for(1ms);

    // The flooder reads at last: the replies to everything that was read.
    PanelFrameReader replies(kMaxServerPayload);
    std::uint64_t answered = 0, answeredOk = 0;
    auto lastReply = Clock::now();
    std::vector<std::uint8_t> buffer(1 << 16);
    for (;;) {
      // Updates keep coming (the analog inputs drift); replies stop once all are in.
      if (answered == sent.load() || Clock::now() - lastReply > 1s) break;
      std::size_t got = 0;
      const PanelIo io = flooder.Read(buffer, got);
      if (io == PanelIo::WouldBlock) {
        WaitForPanelConnection(flooder, true, false, 100ms);
        continue;
      }
      if (io != PanelIo::Done) break;
      replies.Feed(std::span(buffer.data(), got));
      while (auto payload = replies.Next()) {
        const auto message = DecodeServerMessage(*payload);
        if (!message) continue;
        if (const auto* reply = std::get_if<PanelReply>(&*message)) {
          ++answered;
          lastReply = Clock::now();
          if (reply->code == API_RESULT_OK) ++answeredOk;
        }
      }
    }
    repliesRead.set_value();
    flood.join();
    CorvalaSim_WaitIdle();
    const std::uint64_t delivered = callbacks.load() - callbacksBefore;

    state.counters["rss_growth_MB"] = rssPeak - rssBefore;
    state.counters["reader_frames_per_s"] = static_cast<double>(frames) / seconds;
    state.counters["presses_sent"] = static_cast<double>(sent.load());
    state.counters["presses_answered_ok"] = static_cast<double>(answeredOk);
    state.counters["presses_answered"] = static_cast<double>(answered);
    state.counters["presses_at_callback"] = static_cast<double>(delivered);
    state.counters["all_answered_reached_callback"] = delivered == answeredOk ? 1 : 0;
  }
  Corvala_CloseControllers_std();
}
BENCHMARK(BM_Flood)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// A rack file of boards with 65,536 channels of each kind.
std::string WriteBigRack(std::size_t boards) {
  const std::string path = RuntimeDir() + "/big-rack.json";
  std::ofstream out(path);
  out << "{\"boards\": [\n";
  for (std::size_t i = 0; i < boards; ++i) {
    out << (i == 0 ? "" : ",\n") << "{\"identifier\": \"BIG" << i << "\"";
    for (const char* kind : {"leds", "switches", "digits", "datalines", "servos"}) {
      out << ", \"" << kind << "\": {\"count\": 65536}";
    }
    out << "}";
  }
  out << "\n]}\n";
  return path;
}

struct Latencies {
  double p50 = 0, p999 = 0, max = 0;  // microseconds
};

Latencies Summarise(std::vector<double>& us) {
  std::sort(us.begin(), us.end());
  if (us.empty()) return {};
  return {us[us.size() / 2], us[us.size() * 999 / 1000], us.back()};
}

// LED_Set on board 0 in a tight loop until stop (or count calls), each call timed.
std::vector<double> TimeLedSets(CorvalaHandle handle, std::size_t count,
                                const std::atomic<bool>* stop = nullptr) {
  std::vector<double> us;
  us.reserve(count);
  std::int32_t led = 0;
  bool on = true;
  while (us.size() < count && (stop == nullptr || !stop->load())) {
    const auto t0 = Clock::now();
    Corvala_LED_Set_std(handle, led, on);
    us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    if (++led == 65536) {
      led = 0;
      on = !on;
    }
  }
  return us;
}

void Report(benchmark::State& state, const char* prefix, const Latencies& l) {
  state.counters[std::string(prefix) + "_p50_us"] = l.p50;
  state.counters[std::string(prefix) + "_p99.9_us"] = l.p999;
  state.counters[std::string(prefix) + "_max_us"] = l.max;
}

void BM_BigRack(benchmark::State& state) {
  RuntimeDir();
  CorvalaSim_Reset();
  CorvalaSim_SetJournaling(0);
  SetEnvironment("CORVALA_SIM_RACK", WriteBigRack(100).c_str());
  if (Corvala_OpenControllers_std() != API_RESULT_OK) state.SkipWithError("rack not opened");
  CorvalaHandle handle = 0;
  Corvala_Bind_std("BIG0", &handle);
  Corvala_LED_Enable_std(handle, 1);
  constexpr std::size_t kCalls = 1000000;
  for (auto _ : state) {
    std::vector<double> alone = TimeLedSets(handle, kCalls);

    // A panel attaches while the console goes on.
    std::atomic<bool> attached{false};
    std::vector<double> during;
    std::thread console([&] { during = TimeLedSets(handle, kCalls * 10, &attached); });
    const auto t0 = Clock::now();
    auto panel = std::make_unique<ReadingPanel>(Endpoint(), 60s);
    const double attachMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    attached.store(true);
    console.join();
    if (!panel->Ok()) state.SkipWithError(("the panel did not attach: " + panel->Error()).c_str());

    std::vector<double> withPanel = TimeLedSets(handle, kCalls);
    const std::uint64_t frames = panel->Changes();
    panel.reset();

    Report(state, "alone", Summarise(alone));
    Report(state, "attaching", Summarise(during));
    Report(state, "panel", Summarise(withPanel));
    state.counters["attach_ms"] = attachMs;
    state.counters["panel_frames"] = static_cast<double>(frames);
  }
  Corvala_CloseControllers_std();
  UnsetEnvironment("CORVALA_SIM_RACK");
}
BENCHMARK(BM_BigRack)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_AttachPastSilentOnes(benchmark::State& state) {
  RuntimeDir();
  CorvalaSim_Reset();
  CorvalaSim_SetJournaling(0);
  OpenLikeTheConsole();
  for (auto _ : state) {
    std::vector<PanelConnection> silent;
    std::string error;
    for (int i = 0; i < 200; ++i) silent.push_back(ConnectPanelEndpoint(Endpoint(), error));
    const bool allHeld = std::all_of(silent.begin(), silent.end(),
                                     [](const PanelConnection& c) { return static_cast<bool>(c); });
    const auto t0 = Clock::now();
    PanelClient client;
    const bool ok = client.Connect(Endpoint(), error) && client.WaitForRack(10s);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    if (!ok || !allHeld) state.SkipWithError("no attach past the silent connections");
    state.counters["silent_connections"] = static_cast<double>(silent.size());
    state.counters["attach_ms"] = ms;
  }
  Corvala_CloseControllers_std();
}
BENCHMARK(BM_AttachPastSilentOnes)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AttachPastWriteOnlyOnes(benchmark::State& state) {
  constexpr std::size_t kPlaces = 16;
  RuntimeDir();
  CorvalaSim_Reset();
  CorvalaSim_SetJournaling(0);
  OpenLikeTheConsole();
  CorvalaSim_WaitIdle();
  for (auto _ : state) {
    const double rssBefore = ResidentMegabytes();
    std::atomic<bool> stop{false};
    std::vector<PanelConnection> flooders(kPlaces);
    std::vector<std::atomic<std::uint32_t>> sent(kPlaces);
    std::vector<std::thread> threads;
    std::string error;
    for (std::size_t i = 0; i < kPlaces; ++i) {
      flooders[i] = ConnectPanelEndpoint(Endpoint(), error);
      // Each floods from a thread that outlives its writes (on Windows a write in flight goes
      // with its thread).
      threads.emplace_back([&, i] { FloodPresses(flooders[i], stop, sent[i]); });
    }
    // Blocked: none of them got a request through for a while.
    auto total = [&] {
      std::uint64_t n = 0;
      for (const auto& s : sent) n += s.load();
      return n;
    };
    const auto giveUp = Clock::now() + 10s;
    for (std::uint64_t last = ~0ull; total() != last && Clock::now() < giveUp;) {
      last = total();
      std::this_thread::sleep_for(200ms);
    }
    const double rssHeld = ResidentMegabytes();
    const auto t0 = Clock::now();
    PanelClient client;
    const bool ok = client.Connect(Endpoint(), error) && client.WaitForRack(10s);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    stop.store(true);
    for (std::thread& t : threads) t.join();
    if (!ok) state.SkipWithError("no attach past the write-only panels");
    state.counters["write_only_panels"] = static_cast<double>(kPlaces);
    state.counters["requests_sent"] = static_cast<double>(total());
    state.counters["rss_growth_MB"] = rssHeld - rssBefore;
    state.counters["attach_ms"] = ms;
  }
  Corvala_CloseControllers_std();
}
BENCHMARK(BM_AttachPastWriteOnlyOnes)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
