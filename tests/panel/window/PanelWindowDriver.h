// What a panel window test does to the panel window, the same for the Qt and the Win32 window:
// each window's tests link one driver that does it with that window's real input (mouse
// buttons and keys through its event queue), so one suite runs against both windows.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "PanelCard.h"
#include "PanelGeometry.h"
#include "PanelSession.h"

namespace panel_window_test {

// The keys a test presses.
enum class PanelKey { kLeft, kRight, kUp, kDown, kSpace, kEnd, kHome, kPageUp };

// The controls a test gives the keyboard to: the board list, or a card's switches, toggle or
// slider.
enum class PanelControl { kBoardList, kSwitches, kUnplugged, kAnalog };

// What a window painted over an area, row by row, in the places' pixels; the area is cut to
// the part of the window that holds the places.
struct PanelPixels {
  PanelRect area;
  std::vector<PanelColor> colours;
  PanelColor At(int x, int y) const {
    return colours[static_cast<std::size_t>((y - area.top) * area.width + (x - area.left))];
  }
};

class PanelWindowDriver {
 public:
  virtual ~PanelWindowDriver() = default;

  // Creates the window on endpoint (empty: the newest running console) and shows it, as the
  // program does.
  virtual void Open(const std::string& endpoint) = 0;
  // The same, its frame first put at (left, top) of the desktop as a -geometry or a remembered
  // place puts it.
  virtual void OpenAt(const std::string& endpoint, int left, int top) = 0;
  // The window's frame on the desktop, and the screens' work areas.
  virtual PanelRect Frame() = 0;
  virtual std::vector<PanelRect> Screens() = 0;
  // Destroys the window; nothing when none is open.
  virtual void Close() = 0;
  virtual const PanelSession& Session() = 0;
  // Turns the window's event loop, its connection to the console included, until done() holds
  // or timeoutMs passes; returns done().
  virtual bool RunUntil(const std::function<bool()>& done, int timeoutMs = 5000) = 0;
  // Turns it for about ms milliseconds.
  virtual void RunFor(int ms) = 0;
  // Gives the window's frame a size, and lays it out.
  virtual void Resize(int width, int height) = 0;

  virtual std::string StatusText() = 0;
  virtual std::size_t CardCount() = 0;
  virtual bool BoardListEnabled() = 0;
  virtual std::vector<std::string> BoardListLines() = 0;
  // The board list's chosen line, -1 for none.
  virtual int BoardListChoice() = 0;

  // Where a channel of a board's card is drawn now (kind Switches: the button; Leds and
  // Datalines: the lamp; Digits: segment 0..6 = a..g, 7 = the point, of the digit), in the
  // window's own pixels: places compare with each other only. Empty when there is none.
  virtual PanelRect ChannelRect(std::size_t board, PanelCardKind kind, std::size_t index,
                                int segment = 0) = 0;
  // A digit's glyph, the face its segments are drawn on, in the same pixels.
  virtual PanelRect GlyphRect(std::size_t board, std::size_t index) = 0;
  // What the window paints now over area, in the pixels of a kind's places.
  virtual PanelPixels Grab(std::size_t board, PanelCardKind kind, const PanelRect& area) = 0;
  // The colour the window paints at the centre of that place now.
  virtual PanelColor ColourAt(std::size_t board, PanelCardKind kind, std::size_t index,
                              int segment = 0) = 0;

  // The left mouse button down on a board's switch button, and up over a switch button (where
  // the mouse went while held).
  virtual void MouseDown(std::size_t board, std::size_t index) = 0;
  virtual void MouseUp(std::size_t board, std::size_t index) = 0;
  // A click in the gap right of a board's first switch button, and one at the top left corner
  // of the cards, on no button.
  virtual void ClickBesideSwitch(std::size_t board) = 0;
  virtual void ClickOffTheButtons() = 0;
  // A click on a board's "unplugged" toggle, and whether it shows checked.
  virtual void ClickUnplugged(std::size_t board) = 0;
  virtual bool UnpluggedChecked(std::size_t board) = 0;
  // Whether a board's card has an analog slider, and where its knob is.
  virtual bool HasAnalog(std::size_t board) = 0;
  virtual int AnalogPosition(std::size_t board) = 0;

  // Gives the keyboard to a control (board: the card's), as a test's starting point.
  virtual void Focus(PanelControl control, std::size_t board = 0) = 0;
  virtual bool HasFocus(PanelControl control, std::size_t board = 0) = 0;
  // A key pressed on the control with the focus (with repeat: held, as its repeats come), and
  // released.
  virtual void KeyDown(PanelKey key, bool repeat = false) = 0;
  virtual void KeyUp(PanelKey key) = 0;
  // The switch the keyboard is on: (board, index in the card), board -1 for none.
  virtual std::pair<int, int> FocusedSwitch() = 0;

  // A board's controls (by index into its controls). The line saying where one stands; the
  // wheel turned by delta (120 a notch) over its face; a click on a selector's or toggle's
  // position; the keyboard given to its face (the keys then go to it); and an encoder's spin
  // control: its rate typed in, then a spin button clicked.
  virtual std::string ControlValue(std::size_t board, std::size_t control) = 0;
  virtual void WheelOnControl(std::size_t board, std::size_t control, int delta) = 0;
  virtual void ClickControlPosition(std::size_t board, std::size_t control, int position) = 0;
  virtual void FocusControl(std::size_t board, std::size_t control) = 0;
  virtual bool ControlHasFocus(std::size_t board, std::size_t control) = 0;
  virtual void Spin(std::size_t board, std::size_t control, int rate, bool clockwise) = 0;

  // The cards' scroll position, the height of their view and how far they scroll, in pixels;
  // and the top of a board's card in the view.
  virtual int ScrollPosition() = 0;
  virtual int ViewHeight() = 0;
  virtual int MostScroll() = 0;
  virtual int CardTop(std::size_t board) = 0;
};

// The driver of the window this test program is built for.
std::unique_ptr<PanelWindowDriver> MakePanelWindowDriver();

}  // namespace panel_window_test
