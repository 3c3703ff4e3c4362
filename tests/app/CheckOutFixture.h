// A check-out core over the recording fake, with a recording view and a clock the test moves.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CheckOutCore.h"
#include "FakeDevice.h"
#include "RecordingCheckOutView.h"
#include "SupportCaps.h"

class CheckOutOnFake : public ::testing::Test {
 protected:
  static constexpr CorvalaHandle kHandle = 7;

  // A board of LEDs, switches, digits and data lines numbered from 1, type 1A2B.
  static BOARDCAPS Caps(int leds, int switches, int digits, int datalines,
                        std::uint32_t features = 0) {
    return CapsBuilder()
        .With(ChannelKind::Led, leds, 1)
        .With(ChannelKind::Switch, switches, 1)
        .With(ChannelKind::SevenSegment, digits, 1)
        .With(ChannelKind::Dataline, datalines, 1)
        .Type("1A2B")
        .Features(features)
        .Build();
  }

  CheckOutCore& Open(const BOARDCAPS& caps, CheckOutOptions options = {}) {
    options.clockNs = [this] { return nowNs; };
    options.wallClock = [] { return std::string("2026-12-17 12:00:00"); };
    options.consoleVersion = "1.2.3";
    options.libraryFile = "/lib/libCorvalaAPI.so";
    core_ = std::make_unique<CheckOutCore>(view_, FakeDevice::Table(),
                                           CheckOutBoard{"00A1B2", kHandle, caps},
                                           std::move(options), &tap_);
    fake_.ClearCalls();
    return *core_;
  }

  // One event through the tap, as the registry's callback delivers it, at nowNs.
  void Event(std::int32_t switchNumber, std::int32_t direction, CorvalaHandle handle = kHandle) {
    tap_.Deliver(handle, switchNumber, direction);
  }

  FakeDevice fake_;
  RecordingCheckOutView view_;
  SwitchTap tap_;
  std::int64_t nowNs = 1000000000;
  std::unique_ptr<CheckOutCore> core_;
};
