#include "LedBlink.h"

#include <cstdint>

#include "BoardRegistry.h"
#include "IntText.h"
#include "ManualCommands.h"

namespace {

// The blink phase, kept for the program's lifetime.
bool g_ledTestState = false;

}  // namespace

bool LedTestState() {
  return g_ledTestState;
}

void SetLedTestState(bool state) {
  g_ledTestState = state;
}

void LedSpeedTick(int selected) {
  // A listed board implies a complete table (see BoardAt).
  const auto board = BoardAt(selected);
  const DeviceTable& table = RegistryTable();

  // The counters are 64-bit so that a range ending at the largest 32-bit number ends, and a
  // range whose last number is below its first makes no call.
  if (board && board->caps->nLEDCount > 0) {
    const std::int64_t last = board->caps->nLEDLast;
    for (std::int64_t n = board->caps->nLEDFirst; n <= last; ++n) {
      table.LED_Set(board->handle, static_cast<std::int32_t>(n), g_ledTestState);
    }
  }

  g_ledTestState = !g_ledTestState;
  const char* digitText = g_ledTestState ? "1" : "0";

  if (board && board->caps->n7SegmentCount > 0) {
    const std::int64_t last = board->caps->n7SegmentLast;
    for (std::int64_t n = board->caps->n7SegmentFirst; n <= last; ++n) {
      table.SevenSegment_Display(board->handle, digitText, static_cast<std::int32_t>(n));
    }
  }
}

void TestLedSpeedPress(TimerSettings& timer, const std::string& intervalText) {
  // Converted before anything changes, so a bad text leaves the timer as it was.
  const std::int32_t interval = StrToInt(intervalText);
  timer.interval = interval;
  timer.enabled = !timer.enabled;
}
