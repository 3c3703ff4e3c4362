// A shown window over the recording fake with no boards: for what the window is made of
// (names, fonts, places) before any board is listed.
#pragma once

#include <utility>

#include "FakeDevice.h"
#include "Win32TestWindow.h"

namespace win32_test {

class WindowWithoutBoards : public RecordedWindow {
 protected:
  TForm1& Open() {
    TForm1Options options;
    options.table = &FakeDevice::Table();
    return OpenWindow(std::move(options));
  }
  FakeDevice fake_;  // outlives the window (RecordedWindow's TearDown closes it)
};

}  // namespace win32_test
