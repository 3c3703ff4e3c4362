// What a check-out test does to one board check-out window, the same for the Qt and the Win32
// window: each window's driver (WindowDriver::CheckOutAt) does it with that window's real
// input, so one suite runs against both. Texts are UTF-8.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "CheckOutControls.h"
#include "CheckOutCore.h"
#include "CheckOutFront.h"

namespace window_test {

// The keys a test presses on the switch map.
enum class MapKey { kRight, kDown, kHome, kEnd };

class CheckOutDriver {
 public:
  virtual ~CheckOutDriver() = default;

  virtual CheckOutCore& Core() = 0;
  virtual std::string Caption() = 0;
  virtual bool IsShown() = 0;
  // True once the window is the active one (the window system is given a while for it).
  virtual bool BecomesActive() = 0;
  // A line's text as the window shows it.
  virtual std::string TextOf(CheckOutLine line) = 0;
  virtual std::string FieldText(CheckOutField field) = 0;
  // Replaces the field's text by typing it, then presses Enter in the field.
  virtual void Enter(CheckOutField field, const std::string& text) = 0;
  // The focus on "Reset switches", a control that is no field, so the command letters reach
  // the window; a failure when it did not take it.
  virtual void FocusOutsideFields() = 0;
  // A letter's key ('A' to 'Z') pressed and released on the focused control; with Ctrl held
  // when asked.
  virtual void PressLetter(char letter, bool control = false) = 0;
  // Escape pressed on the focused control.
  virtual void PressEscape() = 0;
  // The field that has the focus; none when the focus is on no field.
  virtual std::optional<CheckOutField> FocusedField() = 0;
  // True when the switch map has the focus.
  virtual bool MapHasFocus() = 0;
  // The field focused with its caret at the end, then a letter's key pressed in it.
  virtual void PressLetterAtEndOf(CheckOutField field, char letter) = 0;
  // Clicks the command's button and runs what the click queued.
  virtual void Click(CheckOutCommand command) = 0;
  virtual bool IsEnabled(CheckOutCommand command) = 0;
  // The file "Save report…" is answered with from now on, for the operator; empty: none chosen.
  virtual void AnswerSaveWith(const std::filesystem::path& path) = 0;
  // Empties the status line (a test's starting point, not an operator's input).
  virtual void ClearStatus() = 0;

  // --- the switch map
  // The focus on the map (a test's starting point).
  virtual void FocusMap() = 0;
  virtual void PressOnMap(MapKey key) = 0;
  virtual std::int32_t MapFocusSwitch() = 0;
  virtual int MapColumns() = 0;
  // The focus cell's line, as a screen reader is told it.
  virtual std::string MapFocusLine() = 0;
  // The rows of the switch map, those wholly in view, and whether its scroll bar shows.
  virtual std::size_t MapRows() = 0;
  virtual int MapRowsInView() = 0;
  virtual bool MapScrollBarShown() = 0;

  // --- the output map
  // The cells it paints now.
  virtual OutputMap OutputCells() = 0;
  // Its line, as a screen reader is told it.
  virtual std::string OutputMapLine() = 0;
  // Whether every cell lies wholly inside the map as it is on screen.
  virtual bool OutputMapShowsEveryCell() = 0;

  // --- "Stay on the step after a mark", clicked as the operator does
  virtual void ClickStayOnMark() = 0;
  virtual bool StayOnMarkChecked() = 0;

  // The window's client size in pixels.
  virtual std::pair<int, int> ClientSize() = 0;
  // Runs the window's pending work (layout, paints, the frame timer's turn).
  virtual void Settle() = 0;

  // The text the clipboard holds now.
  virtual std::string ClipboardText() = 0;
  // How lines end in text on this platform's clipboard.
  virtual std::string ClipboardLineEnd() = 0;

  // Closes the window as the operator does (its close button).
  virtual void CloseByOperator() = 0;
};

}  // namespace window_test
