// The rack and the load the panel benchmarks measure under: board 0 of a rack opened, bound
// and enabled; the LED speed test's board (1,024 LEDs, 256 digits, 256 switches), every LED but
// the last flipped and every digit rewritten each millisecond from a thread of its own, as the
// console's speed test does.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>
#include <thread>

#include "CorvalaAPI.h"
#include "CorvalaSim.h"

// Opens the library on the given rack (nullptr: the default one), binds and enables board 0.
inline CorvalaHandle OpenBoard(const CorvalaSimBoard* rack, std::size_t count) {
  CorvalaSim_Reset();
  CorvalaSim_SetJournaling(0);
  if (rack != nullptr) CorvalaSim_DefineRack(rack, count);
  Corvala_OpenControllers_std();
  CorvalaSimBoard board{};
  CorvalaSim_GetBoard(0, &board);
  CorvalaHandle handle = 0;
  Corvala_Bind_std(board.identifier, &handle);
  Corvala_LED_Enable_std(handle, 1);
  Corvala_7Segment_Enable_std(handle, 1);
  return handle;
}

// The board of the LED speed test load: 1,024 LEDs and 256 digits.
inline CorvalaSimBoard BigBoard() {
  BOARDCAPS caps{};
  caps.nLEDCount = 1024;
  caps.nLEDFirst = 0;
  caps.nLEDLast = 1023;
  caps.n7SegmentCount = 256;
  caps.n7SegmentFirst = 0;
  caps.n7SegmentLast = 255;
  caps.nSwitchCount = 256;
  caps.nSwitchFirst = 0;
  caps.nSwitchLast = 255;
  return CorvalaSimBoard{"00B16B", 0x42, caps, 0};
}

// Every millisecond: every LED but the last flipped, every digit rewritten.
class SpeedTestLoad {
 public:
  explicit SpeedTestLoad(CorvalaHandle handle) {
    thread_ = std::thread([this, handle] {
      const std::string eights(256, '8'), blanks(256, ' ');
      using Clock = std::chrono::steady_clock;
      bool on = true;
      auto next = Clock::now();
      while (!stop_.load()) {
        for (std::int32_t led = 0; led < 1023; ++led) Corvala_LED_Set_std(handle, led, on);
        Corvala_7Segment_Display_std(handle, (on ? eights : blanks).c_str(), 0);
        on = !on;
        next += std::chrono::milliseconds(1);
        std::this_thread::sleep_until(next);
      }
    });
  }
  ~SpeedTestLoad() {
    stop_.store(true);
    thread_.join();
  }

 private:
  std::atomic<bool> stop_{false};
  std::thread thread_;
};
