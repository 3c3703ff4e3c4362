// The check-out driver for the Win32 check-out window: input posted to its controls' queue,
// BM_CLICK on its buttons.
#pragma once

#include <memory>

#include "CheckOutDriver.h"

class CheckOutWindow;
class TForm1;

namespace window_test {

// Drives window, a check-out of form; both must outlive the driver's use.
std::unique_ptr<CheckOutDriver> MakeWin32CheckOutDriver(TForm1& form, CheckOutWindow& window);

}  // namespace window_test
