// Writes of a panel of the tests' own to the endpoint: a message whole, and the flooding panel
// the load test and the endpoint benchmark both run.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>

#include "CorvalaAPI.h"
#include "PanelProtocol.h"
#include "PanelTransport.h"

// Writes all of bytes, waiting for room; false when the connection broke first.
inline bool SendAll(PanelConnection& connection, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    std::size_t put = 0;
    const PanelIo io = connection.Write(bytes, put);
    if (io == PanelIo::Done) {
      bytes = bytes.subspan(put);
      continue;
    }
    if (io != PanelIo::WouldBlock) return false;
    WaitForPanelConnection(connection, false, true, std::chrono::milliseconds(10));
  }
  return true;
}

// Presses switch 5 of board 0 as fast as the connection takes the requests, and reads nothing,
// until stop is set or the connection breaks; the requests given whole are counted in sent.
inline void PressWithoutReading(PanelConnection& flooder, const std::atomic<bool>& stop,
                                std::atomic<std::uint32_t>& sent) {
  for (std::uint32_t n = 1; !stop.load(); ++n) {
    const auto press = EncodeRequest(
        PanelPressSwitch{n, 0, 5, n % 2 ? CORVALA_SWITCH_PRESSED : CORVALA_SWITCH_RELEASED});
    std::size_t written = 0;
    const PanelIo io = flooder.Write(press, written);
    if (io == PanelIo::WouldBlock) {
      WaitForPanelConnection(flooder, false, true, std::chrono::milliseconds(10));
      --n;  // the same request again
      continue;
    }
    // A request cut in two would be the flooder's own fault; it stops instead.
    if (io != PanelIo::Done || written != press.size()) break;
    sent.store(n);
  }
}

// Says Hello, then presses without reading.
inline void FloodPresses(PanelConnection& flooder, const std::atomic<bool>& stop,
                         std::atomic<std::uint32_t>& sent) {
  if (SendAll(flooder, EncodeRequest(PanelHello{}))) PressWithoutReading(flooder, stop, sent);
}
