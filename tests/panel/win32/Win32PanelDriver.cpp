/*
 * Drives the Win32 panel window with real window messages so one test suite can check its
 * behaviour. The free helpers post mouse and key messages to a control's queue and turn the
 * window's loop with RunOnce, so each input is handled before the helper returns. Pixels are read
 * back by having the card area print itself into a bitmap. Win32PanelWindowDriver owns a single
 * PanelWindow and reaches its controls through the handles it exposes. Open or OpenAt must come
 * before any other call, since every other call dereferences window_.
 */
#include "Win32PanelDriver.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "PanelControls.h"
#include "PanelWindowDriver.h"
#include "PrintedPixels.h"
#include "WideText.h"

namespace panel_test {

// Alternates a zero-wait turn, a check and a RunOnce(5) turn. Once the deadline has passed, done()
// is asked one last time, so a condition that came true on the final turn still counts. With
// timeoutMs 0 there is one RunOnce(0) and then the answer.
bool RunUntil(PanelWindow& frame, const std::function<bool()>& done, int timeoutMs) {
  const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(timeoutMs);
  for (;;) {
    frame.RunOnce(0);
    if (done()) return true;
    if (GetTickCount64() >= end) return done();
    frame.RunOnce(5);
  }
}

// The deadline itself is the condition. The timeout of ms + 1000 only bounds it, so RunFor(100)
// returns after about 100 ms, not 1100.
void RunFor(PanelWindow& frame, int ms) {
  const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(ms);
  RunUntil(
      frame, [end] { return GetTickCount64() >= end; }, ms + 1000);
}

// Integer halves in the rect's own (client) coordinates. {0, 0, 41, 21} gives (20, 10), packed as
// the low word x and the high word y.
LPARAM PointIn(const RECT& rect) {
  return MAKELPARAM((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
}

POINT Centre(const RECT& rect) {
  return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

void MouseDown(PanelWindow& frame, HWND target, LPARAM at) {
  // Posted rather than sent, so it waits in the queue as real input does, and the RunOnce(0) below
  // dispatches it.
  PostMessageW(target, WM_LBUTTONDOWN, MK_LBUTTON, at);
  frame.RunOnce(0);
}

void MouseUp(PanelWindow& frame, HWND target, LPARAM at) {
  // A move with the button still held comes first, so the target sees the mouse reach the release
  // point before the button-up, which carries no buttons.
  PostMessageW(target, WM_MOUSEMOVE, MK_LBUTTON, at);
  PostMessageW(target, WM_LBUTTONUP, 0, at);
  frame.RunOnce(0);
}

void KeyDown(PanelWindow& frame, HWND target, UINT vk, bool repeat) {
  // Bit 30: the key was down before (a repeat).
  const LPARAM flags = repeat ? static_cast<LPARAM>(0x40000001u) : 1;
  // The low word 1 is the repeat count.
  PostMessageW(target, WM_KEYDOWN, vk, flags);
  frame.RunOnce(0);
}

void KeyUp(PanelWindow& frame, HWND target, UINT vk) {
  // Bits 30 and 31 say the key was down and is now being released; the repeat count is 1.
  PostMessageW(target, WM_KEYUP, vk, static_cast<LPARAM>(0xC0000001u));
  frame.RunOnce(0);
}

// The card area as it paints itself now, 0x00RRGGBB a pixel, row by row from the top.
std::vector<std::uint32_t> CardImage(HWND cards, RECT& client) {
  // The client origin is (0, 0), so right and bottom are the width and height, and callers use
  // client.right as the row stride.
  GetClientRect(cards, &client);
  return corvala::test::PrintedPixels(cards, client.right, client.bottom, WM_PRINTCLIENT,
                                      PRF_CLIENT);
}

// 0x00FF8040 gives red 255, green 128, blue 64; the top byte is ignored.
PanelColor FromDib(std::uint32_t pixel) {
  return {static_cast<int>((pixel >> 16) & 0xFF), static_cast<int>((pixel >> 8) & 0xFF),
          static_cast<int>(pixel & 0xFF)};
}

// Repaints the whole card area on each call. A point outside it returns CLR_INVALID before any
// index is taken, and an inside point reads index y * width + x.
COLORREF CardPixel(HWND cards, POINT at) {
  RECT client{};
  const std::vector<std::uint32_t> image = CardImage(cards, client);
  if (at.x < 0 || at.y < 0 || at.x >= client.right || at.y >= client.bottom) return CLR_INVALID;
  const PanelColor c = FromDib(image[static_cast<std::size_t>(at.y) * client.right + at.x]);
  return RGB(c.red, c.green, c.blue);
}

// EnumDisplayMonitors callback; the LPARAM is the vector that Screens passes in. Each work area is
// stored as left, top, width and height. A monitor whose info cannot be read is skipped, and TRUE
// keeps the enumeration going.
BOOL CALLBACK AddWorkArea(HMONITOR monitor, HDC, LPRECT, LPARAM screens) {
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  if (GetMonitorInfoW(monitor, &info) != FALSE)
    reinterpret_cast<std::vector<PanelRect>*>(screens)->push_back(
        {info.rcWork.left, info.rcWork.top, info.rcWork.right - info.rcWork.left,
         info.rcWork.bottom - info.rcWork.top});
  return TRUE;
}

// The buffer holds one extra character for the terminator, which the resize drops. An empty
// control gives an empty string.
std::wstring TextOf(HWND control) {
  const auto length = static_cast<std::size_t>(SendMessageW(control, WM_GETTEXTLENGTH, 0, 0));
  std::wstring text(length + 1, L'\0');
  SendMessageW(control, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(text.data()));
  text.resize(length);
  return text;
}

// An index with no line makes CB_GETLBTEXTLEN return CB_ERR, and the text is then "(none)".
std::wstring ComboLine(HWND combo, int index) {
  const LRESULT length = SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
  if (length == CB_ERR) return L"(none)";
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(index),
               reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<std::size_t>(length));
  return text;
}

}  // namespace panel_test

namespace panel_window_test {
namespace {

using namespace panel_test;

PanelRect FromRect(const RECT& rect) {
  return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

UINT VirtualKey(PanelKey key) {
  switch (key) {
    case PanelKey::kLeft:
      return VK_LEFT;
    case PanelKey::kRight:
      return VK_RIGHT;
    case PanelKey::kUp:
      return VK_UP;
    case PanelKey::kPageUp:
      return VK_PRIOR;
    case PanelKey::kDown:
      return VK_DOWN;
    case PanelKey::kSpace:
      return VK_SPACE;
    case PanelKey::kEnd:
      return VK_END;
    case PanelKey::kHome:
      return VK_HOME;
  }
  // Reached only for a value outside the enum's listed keys; 0 is then posted as the key.
  return 0;
}

// The panel window driver for the Win32 window: input posted through its queue as the system
// would post it, and its card area painted into a bitmap to read the pixels back.
class Win32PanelWindowDriver : public PanelWindowDriver {
 public:
  // Closing here destroys the window and drains the messages its teardown leaves behind.
  ~Win32PanelWindowDriver() override { Close(); }

  void Open(const std::string& endpoint) override {
    // The common control classes are registered before the window creates its controls.
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES | ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    window_ = std::make_unique<PanelWindow>(endpoint);
    window_->Show();
    // Made the foreground window so that focus, and with it the keyboard, can go to its controls.
    SetForegroundWindow(window_->Handle());
  }
  // The frame is moved before it is shown, with its size, z-order and activation left as they
  // were. Assigning window_ destroys any earlier window without the draining that Close does.
  void OpenAt(const std::string& endpoint, int left, int top) override {
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES | ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    window_ = std::make_unique<PanelWindow>(endpoint);
    SetWindowPos(window_->Handle(), nullptr, left, top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    window_->Show();
    SetForegroundWindow(window_->Handle());
  }
  PanelRect Frame() override {
    RECT frame{};
    // Screen coordinates of the whole frame, borders included.
    GetWindowRect(window_->Handle(), &frame);
    return FromRect(frame);
  }
  std::vector<PanelRect> Screens() override {
    std::vector<PanelRect> screens;
    EnumDisplayMonitors(nullptr, nullptr, &AddWorkArea, reinterpret_cast<LPARAM>(&screens));
    return screens;
  }
  void Close() override {
    if (!window_) return;
    window_.reset();
    // Messages still queued on this thread are dispatched now instead of on the next window's
    // first turn.
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }
  const PanelSession& Session() override { return window_->Session(); }

  bool RunUntil(const std::function<bool()>& done, int timeoutMs) override {
    return panel_test::RunUntil(*window_, done, timeoutMs);
  }
  void RunFor(int ms) override { panel_test::RunFor(*window_, ms); }
  void Resize(int width, int height) override {
    SetWindowPos(window_->Handle(), nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
    // One turn lets the sizing messages lay the window out before the caller measures it.
    window_->RunOnce(0);
  }

  std::string StatusText() override { return Utf8FromWide(TextOf(window_->StatusLine())); }
  std::size_t CardCount() override { return window_->CardCount(); }
  bool BoardListEnabled() override { return IsWindowEnabled(window_->BoardList()) != FALSE; }
  std::vector<std::string> BoardListLines() override {
    std::vector<std::string> lines;
    const LRESULT count = SendMessageW(window_->BoardList(), CB_GETCOUNT, 0, 0);
    // A count of CB_ERR (-1) runs no iterations and gives no lines.
    for (int i = 0; i < count; ++i)
      lines.push_back(Utf8FromWide(ComboLine(window_->BoardList(), i)));
    return lines;
  }
  int BoardListChoice() override {
    return static_cast<int>(SendMessageW(window_->BoardList(), CB_GETCURSEL, 0, 0));
  }

  PanelRect ChannelRect(std::size_t board, PanelCardKind kind, std::size_t index,
                        int segment) override {
    return FromRect(window_->ChannelRect(board, kind, index, segment));
  }
  PanelRect GlyphRect(std::size_t board, std::size_t index) override {
    return FromRect(window_->GlyphRect(board, index));
  }
  // The area is in card-area client pixels whatever the board and kind. It is clipped to the
  // client, so {-5, 10, 20, 4} on a 100-wide area becomes left 0 and width 15; an area wholly
  // outside gives zero size and no colours.
  PanelPixels Grab(std::size_t, PanelCardKind, const PanelRect& area) override {
    RECT client{};
    const std::vector<std::uint32_t> image = CardImage(window_->CardArea(), client);
    const int left = std::max(area.left, 0), top = std::max(area.top, 0);
    const int right = std::min(area.Right(), static_cast<int>(client.right));
    const int bottom = std::min(area.Bottom(), static_cast<int>(client.bottom));
    PanelPixels pixels{{left, top, std::max(0, right - left), std::max(0, bottom - top)}, {}};
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x)
        pixels.colours.push_back(FromDib(image[static_cast<std::size_t>(y) * client.right + x]));
    return pixels;
  }
  PanelColor ColourAt(std::size_t board, PanelCardKind kind, std::size_t index,
                      int segment) override {
    // Samples the centre of the channel's rect. A centre outside the card area yields CLR_INVALID,
    // whose bytes read as (255, 255, 255).
    const COLORREF pixel =
        CardPixel(window_->CardArea(), Centre(window_->ChannelRect(board, kind, index, segment)));
    return {GetRValue(pixel), GetGValue(pixel), GetBValue(pixel)};
  }

  void MouseDown(std::size_t board, std::size_t index) override {
    // Switch buttons are drawn inside the card area, so the messages go to it at the button's
    // centre.
    panel_test::MouseDown(*window_, window_->CardArea(), SwitchPoint(board, index));
  }
  void MouseUp(std::size_t board, std::size_t index) override {
    panel_test::MouseUp(*window_, window_->CardArea(), SwitchPoint(board, index));
  }
  void ClickBesideSwitch(std::size_t board) override {
    const RECT first = window_->ChannelRect(board, PanelCardKind::Switches, 0);
    // One pixel right of the first button and two below its top, which lands in the gap.
    Click(window_->CardArea(), MAKELPARAM(first.right + 1, first.top + 2));
  }
  // A point at (1, 1) of the card area, off every button.
  void ClickOffTheButtons() override { Click(window_->CardArea(), MAKELPARAM(1, 1)); }
  void ClickUnplugged(std::size_t board) override {
    // The toggle is its own window, so the click goes to the centre of its own client.
    HWND toggle = window_->UnpluggedOf(board);
    RECT place{};
    GetClientRect(toggle, &place);
    Click(toggle, PointIn(place));
  }
  bool UnpluggedChecked(std::size_t board) override {
    return SendMessageW(window_->UnpluggedOf(board), BM_GETCHECK, 0, 0) == BST_CHECKED;
  }
  bool HasAnalog(std::size_t board) override { return window_->AnalogOf(board) != nullptr; }
  int AnalogPosition(std::size_t board) override {
    // The trackbar's knob position.
    return static_cast<int>(SendMessageW(window_->AnalogOf(board), TBM_GETPOS, 0, 0));
  }

  void Focus(PanelControl control, std::size_t board) override {
    SetFocus(ControlOf(control, board));
    window_->RunOnce(0);
  }
  bool HasFocus(PanelControl control, std::size_t board) override {
    // Every board's switches share the card area, so for switches the focused switch must also be
    // on this board.
    if (GetFocus() != ControlOf(control, board)) return false;
    return control != PanelControl::kSwitches ||
           window_->FocusedSwitch().first == static_cast<int>(board);
  }
  void KeyDown(PanelKey key, bool repeat) override {
    // Goes to whatever window has the focus, so a Focus, FocusControl or click must come first.
    panel_test::KeyDown(*window_, GetFocus(), VirtualKey(key), repeat);
  }
  void KeyUp(PanelKey key) override { panel_test::KeyUp(*window_, GetFocus(), VirtualKey(key)); }
  std::pair<int, int> FocusedSwitch() override { return window_->FocusedSwitch(); }

  std::string ControlValue(std::size_t board, std::size_t control) override {
    wchar_t text[64] = {};
    GetWindowTextW(window_->ControlFaceOf(board, control), text, 64);
    std::string value;
    // Keeps the low byte of each of up to 63 characters.
    for (const wchar_t* at = text; *at != L'\0'; ++at) value += static_cast<char>(*at);
    return value;
  }
  // The wheel as the system sends it to the window with the focus (a click gave it to the
  // face), the point in screen coordinates.
  void WheelOnControl(std::size_t board, std::size_t control, int delta) override {
    HWND face = window_->ControlFaceOf(board, control);
    RECT client{};
    GetClientRect(face, &client);
    POINT at = panel_test::Centre(client);
    ClientToScreen(face, &at);
    // The delta sits in the high word as a signed short, so -60 becomes 0xFFC4. The point is in
    // screen coordinates.
    PostMessageW(face, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(static_cast<short>(delta))),
                 MAKELPARAM(at.x, at.y));
    window_->RunOnce(0);
  }
  void ClickControlPosition(std::size_t board, std::size_t control, int position) override {
    HWND face = window_->ControlFaceOf(board, control);
    RECT client{};
    GetClientRect(face, &client);
    const PanelRect whole{0, 0, client.right, client.bottom};
    // The control's kind in the rack decides which geometry gives the click point; at() throws for
    // a board or control that does not exist.
    const PanelControlInfo& info = window_->Session().Rack().boards.at(board).controls.at(control);
    POINT at{};
    if (info.kind == CORVALA_SIM_CONTROL_TOGGLE) {
      const PanelRect knob = PanelToggleKnob(whole, position);
      // Centre of the knob rect for that position, in the face's client pixels.
      at = {knob.left + knob.width / 2, knob.top + knob.height / 2};
    } else {
      const PanelPoint dot = PanelDialPoint(whole, position, PanelControlPositions(info));
      at = {dot.x, dot.y};
    }
    Click(face, MAKELPARAM(at.x, at.y));
  }
  void FocusControl(std::size_t board, std::size_t control) override {
    SetFocus(window_->ControlFaceOf(board, control));
    window_->RunOnce(0);
  }
  bool ControlHasFocus(std::size_t board, std::size_t control) override {
    return GetFocus() == window_->ControlFaceOf(board, control);
  }
  void Spin(std::size_t board, std::size_t control, int rate, bool clockwise) override {
    HWND box = window_->SpinRateOf(board, control);
    SetFocus(box);
    // Selecting all the text lets the typed digits replace it.
    SendMessageW(box, EM_SETSEL, 0, -1);
    // One WM_CHAR per digit, so a rate of 12 posts '1' and then '2'. The RunOnce below handles
    // them before the button is clicked.
    for (const wchar_t c : std::to_wstring(rate)) PostMessageW(box, WM_CHAR, c, 1);
    window_->RunOnce(0);
    HWND button = window_->SpinButtonOf(board, control, clockwise);
    RECT place{};
    GetClientRect(button, &place);
    Click(button, PointIn(place));
  }

  int ScrollPosition() override { return window_->ScrollPosition(); }
  int ViewHeight() override {
    RECT view{};
    GetClientRect(window_->CardArea(), &view);
    // The client's bottom is its height.
    return view.bottom;
  }
  int MostScroll() override {
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_RANGE | SIF_PAGE;
    GetScrollInfo(window_->CardArea(), SB_VERT, &info);
    // With a range of 0..999 and a page of 300, the most scroll is 700. A page that covers the
    // whole range gives 0.
    return std::max(0, info.nMax + 1 - static_cast<int>(info.nPage));
  }
  int CardTop(std::size_t board) override { return window_->CardTop(board); }

 private:
  LPARAM SwitchPoint(std::size_t board, std::size_t index) const {
    return PointIn(window_->ChannelRect(board, PanelCardKind::Switches, index));
  }
  // Press and release at the same point, each run through the loop.
  void Click(HWND target, LPARAM at) {
    panel_test::MouseDown(*window_, target, at);
    panel_test::MouseUp(*window_, target, at);
  }
  // The card area is the one control of every card's switches.
  HWND ControlOf(PanelControl control, std::size_t board) const {
    switch (control) {
      case PanelControl::kBoardList:
        return window_->BoardList();
      case PanelControl::kSwitches:
        return window_->CardArea();
      case PanelControl::kUnplugged:
        return window_->UnpluggedOf(board);
      case PanelControl::kAnalog:
        return window_->AnalogOf(board);
    }
    // Reached only for a value outside the listed controls.
    return nullptr;
  }

  std::unique_ptr<PanelWindow> window_;
};

}  // namespace

std::unique_ptr<PanelWindowDriver> MakePanelWindowDriver() {
  return std::make_unique<Win32PanelWindowDriver>();
}

}  // namespace panel_window_test
