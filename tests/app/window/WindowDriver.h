// What a window test does to the console's window, the same for the Qt and the Win32 window:
// each window's tests link one driver that does it with that window's real input (mouse
// clicks and key strokes through its event queue), so one suite runs against both windows.
// Controls are named as the window's designer named them.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CorvalaAPI.h"
#include "FormCore.h"
#include "app/DesignerControls.h"

namespace window_test {

class CheckOutDriver;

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

// A control's place and size in pixels at 96 DPI, relative to the form's client area.
struct Place {
  int left = 0, top = 0, width = 0, height = 0;
};

// The font a control draws with.
struct Font {
  std::string family;
  int pixelHeight = 0;  // the characters' height in pixels (not the line's)
};

// The keys a test presses.
enum class Key { kTab, kUp, kDown };

// The first item of a popup menu, as it was shown before the driver chose it.
struct MenuItem {
  bool seen = false;
  std::string text;  // with the key after a tab
  bool enabled = false;
};

// The modifier keys held down during a key or a click.
struct Modifiers {
  bool shift = false;
  bool control = false;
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
  // Closes the window as the operator would, keeping the form object to be looked at.
  virtual void CloseKeepingTheForm() = 0;
  // True once a close has taken the window off the screen for good (Qt hides the widget,
  // Win32 destroys its window).
  virtual bool Closed() = 0;

  // Clicks the button and runs what the click queued.
  virtual void Click(const std::string& button) = 0;
  // Replaces the edit field's text by typing it; a failure when the field does not then hold
  // exactly that text.
  virtual void Type(const std::string& edit, const std::string& text) = 0;
  // The control's text as the window shows it.
  virtual std::string TextOf(const std::string& control) = 0;
  // The board list's lines, top to bottom.
  virtual std::vector<std::string> BoardLines() = 0;
  // A left mouse click on line row of the board list, with the modifiers held.
  virtual void ClickBoard(int row, Modifiers modifiers = {}) = 0;
  // The board list's selected line, -1 when none is selected.
  virtual int SelectedBoard() = 0;
  // Calls observer with the board's line each time the detail view is rebuilt.
  virtual void OnDetailsRebuilt(std::function<void(int)> observer) = 0;
  // The lines of a memo, top to bottom; none when it is empty.
  virtual std::vector<std::string> LinesOf(const std::string& memo) = 0;

  // --- the event log
  // Every line of the event log, once all that is queued for it is shown; none when empty.
  virtual std::vector<std::string> LogLines() = 0;
  // How many lines the event log shows now, leaving alone what is still queued for it.
  virtual int ShownLogLineCount() = 0;
  // Hands a line to the log's sink, as the device library's callback does; from any thread.
  virtual void AppendLogLine(const std::string& line) = 0;
  // Shows every line queued so far, at once.
  virtual void DrainLog() = 0;
  // The lines queued for the log and not shown yet.
  virtual std::size_t LogPending() = 0;
  // Delivers what the log has posted to the window so far (its wake) as the event loop
  // would, and nothing posted while that runs.
  virtual void DeliverLogWake() = 0;

  // --- the layout, as the designer laid it out
  // The kind the control is built as; none when it is of no designer kind.
  virtual std::optional<designer::Kind> KindOf(const std::string& control) = 0;
  // True when the control is a child of the form itself.
  virtual bool OnTheForm(const std::string& control) = 0;
  virtual Place PlaceOf(const std::string& control) = 0;
  // How wide text is when drawn in the control's font.
  virtual int TextWidth(const std::string& control, const std::string& text) = 0;
  virtual Font FontOf(const std::string& control) = 0;
  virtual bool IsShown(const std::string& control) = 0;
  // True when the memo shows its vertical scroll bar at all times.
  virtual bool AlwaysShowsVerticalScrollBar(const std::string& memo) = 0;
  virtual bool IsReadOnly(const std::string& memo) = 0;
  // The form's caption, the width and height of its client area, and whether the operator
  // can change its size.
  virtual std::string Caption() = 0;
  virtual Place ClientArea() = 0;
  virtual bool Resizable() = 0;
  // True when the form is painted in the colour of a button's face.
  virtual bool BackgroundIsButtonFace() = 0;

  // --- focus and keys
  // The controls in the order the window's focus chain hands Tab on, from the board list
  // once round (read from the window, not walked with keys).
  virtual std::vector<std::string> TabChain() = 0;
  // True when the control can take the keyboard focus.
  virtual bool TakesFocus(const std::string& control) = 0;
  // Gives the control the keyboard focus (a test's starting point, not an operator's input).
  virtual void Focus(const std::string& control) = 0;
  // The focused control; "(none)" when none of the form's controls has the focus.
  virtual std::string FocusName() = 0;
  // A key pressed and released on the focused control, with the modifiers held.
  virtual void PressKey(Key key, Modifiers modifiers = {}) = 0;

  // Arms the answer to the next modal box; call before the input that shows it.
  virtual std::unique_ptr<BoxAnswer> AnswerNextBox() = 0;
  // The title the window's modal boxes carry.
  virtual std::string BoxTitle() = 0;
  // True while a modal box of the window's is open.
  virtual bool BoxOpen() = 0;
  // Shows the window's own default error report for message, as a failing handler does.
  virtual void ShowDefaultErrorReport(const std::string& message) = 0;

  // Timer3, which runs the LED speed test.
  virtual bool LedTimerEnabled() = 0;
  // True while its ticks come (enabled, with an interval above 0).
  virtual bool LedTimerActive() = 0;
  virtual int LedTimerInterval() = 0;

  // --- the board check-outs (CheckOutDriver.h); a driver is the window's as long as it is open
  // Double-clicks line row of the board list, as the mouse does (a click, then the second
  // press arrives as the double-click).
  virtual void DoubleClickBoard(int row) = 0;
  // A letter's key pressed on the board list, with the form active and the list focused.
  virtual void PressOnBoardList(char letter, Modifiers modifiers = {}) = 0;
  // True once the form is the active window (the window system is given a while for it).
  virtual bool FormBecomesActive() = 0;
  // Opens the board list's menu by the menu key, reads its first item and chooses it with the
  // keyboard, then runs what the choice queued.
  virtual MenuItem ChooseFirstBoardMenuItem() = 0;
  // The form's "Check out board…" for line index (TForm1::OpenCheckOut); null for none.
  virtual CheckOutDriver* OpenCheckOut(int index) = 0;
  // The open check-out window of the board at line index; null for none.
  virtual CheckOutDriver* CheckOutAt(int index) = 0;

  // Runs the window's event loop until done() holds or timeoutMs passes; returns done().
  virtual bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 10000) = 0;
  // Runs the window's event loop for about ms milliseconds.
  virtual void PumpFor(int ms) = 0;
};

// The driver of the window this test program is built for.
std::unique_ptr<WindowDriver> MakeWindowDriver();

}  // namespace window_test
