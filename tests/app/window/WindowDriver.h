// What a window test does to the console's window, the same for the Qt and the Win32 window:
// each window's tests link one driver that does it with that window's real input (mouse
// clicks and key strokes through its event queue), so one suite runs against both windows.
// Controls are named as the window's designer named them.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FormCore.h"

namespace window_test {

// What a real modal box showed before the driver pressed its OK button.
struct SeenBox {
  bool seen = false;
  std::string title;
  std::string text;
  bool errorIcon = false;
};

// The next modal box of the window, answered as the operator would: read, then OK.
class BoxAnswer {
 public:
  virtual ~BoxAnswer() = default;
  // What the box showed; seen is false when none came in time.
  virtual SeenBox Result() = 0;
};

class WindowDriver {
 public:
  virtual ~WindowDriver() = default;

  // Creates the window, runs FormCreate and shows it, as the program does; returns once it is
  // on screen. With realBoxes the error sinks are the window's own modal boxes (whatever
  // options gave for them is replaced).
  virtual void Open(TForm1Options options, bool realBoxes = false) = 0;
  // Closes the window as the operator would and destroys it; nothing when it is not open.
  virtual void Close() = 0;

  // Clicks the button and runs what the click queued.
  virtual void Click(const std::string& button) = 0;
  // Replaces the edit field's text by typing it; a failure when the field does not then hold
  // exactly that text.
  virtual void Type(const std::string& edit, const std::string& text) = 0;
  // The control's text as the window shows it.
  virtual std::string TextOf(const std::string& control) = 0;
  // The board list's lines, top to bottom.
  virtual std::vector<std::string> BoardLines() = 0;
  // A left mouse click on line row of the board list.
  virtual void ClickBoard(int row) = 0;
  // The board list's selected line, -1 when none is selected.
  virtual int SelectedBoard() = 0;
  // Every line of the event log, once all that is queued for it is shown; none when empty.
  virtual std::vector<std::string> LogLines() = 0;

  // Arms the answer to the next modal box; call before the input that shows it.
  virtual std::unique_ptr<BoxAnswer> AnswerNextBox() = 0;
  // The title the window's modal boxes carry.
  virtual std::string BoxTitle() = 0;

  // Timer3, which runs the LED speed test.
  virtual bool LedTimerEnabled() = 0;
  // True while its ticks come (enabled, with an interval above 0).
  virtual bool LedTimerActive() = 0;
  virtual int LedTimerInterval() = 0;

  // Runs the window's event loop until done() holds or timeoutMs passes; returns done().
  virtual bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 10000) = 0;
  // Runs the window's event loop for about ms milliseconds.
  virtual void PumpFor(int ms) = 0;
};

// The driver of the window this test program is built for.
std::unique_ptr<WindowDriver> MakeWindowDriver();

}  // namespace window_test
