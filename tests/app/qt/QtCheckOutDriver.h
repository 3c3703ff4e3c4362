// The check-out driver for the Qt check-out window: QTest's mouse clicks and key strokes on
// its widgets.
#pragma once

#include <memory>

#include "CheckOutDriver.h"

class CheckOutWindow;

namespace window_test {

// Drives window, which must outlive the driver's use.
std::unique_ptr<CheckOutDriver> MakeQtCheckOutDriver(CheckOutWindow& window);

}  // namespace window_test
