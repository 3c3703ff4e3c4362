// The Win32 panel window over the simulated library's real endpoint (a named pipe), driven
// with real window messages: detached until a console opens, then one card per board; a switch
// held by the mouse or the space bar, the analog slider and the unplugged toggle reach the
// library; what the console sets lights the cards; the board list jumps to a card.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <memory>

#include "CorvalaSimConstants.h"
#include "EndpointFixture.h"
#include "MsaaNames.h"
#include "PanelWindow.h"
#include "WideText.h"
#include "Win32PanelDriver.h"

using namespace panel_test;

namespace {

class Win32PanelWindow : public EndpointTest {
 protected:
  void SetUp() override {
    EndpointTest::SetUp();
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES | ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
  }
  void TearDown() override {
    frame_.reset();
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    EndpointTest::TearDown();
  }

  PanelWindow& Open(std::string endpoint) {
    frame_ = std::make_unique<PanelWindow>(std::move(endpoint));
    frame_->Show();
    SetForegroundWindow(frame_->Handle());
    return *frame_;
  }
  // The console first, then the panel on its endpoint, attached with every card made.
  PanelWindow& OpenAttached() {
    OpenLikeTheConsole();
    PanelWindow& frame = Open(OwnEndpoint());
    EXPECT_TRUE(RunUntil(frame, [&] {
      return frame.Session().Attached() && frame.CardCount() == CorvalaSim_BoardCount();
    })) << Utf8FromWide(TextOf(frame.StatusLine()));
    return frame;
  }

  const BOARDCAPS& Caps(std::size_t board) const {
    return frame_->Session().Rack().boards[board].caps;
  }
  // The first board with an analog input.
  std::size_t AnalogBoard() const {
    for (std::size_t b = 0; b < frame_->CardCount(); ++b)
      if (frame_->AnalogOf(b) != nullptr) return b;
    ADD_FAILURE() << "no board with an analog input";
    return 0;
  }
  bool SeenEvent(int count, int number, int direction) const {
    return events.load() == count && lastSwitch.load() == number &&
           lastDirection.load() == direction;
  }

  std::unique_ptr<PanelWindow> frame_;
};

TEST_F(Win32PanelWindow, IsNotAttachedUntilAConsoleStartsThenAttachesAndDetachesAgain) {
  PanelWindow& frame = Open("");
  EXPECT_EQ(TextOf(frame.StatusLine()).rfind(L"Not attached: no console is running", 0), 0u)
      << Utf8FromWide(TextOf(frame.StatusLine()));
  EXPECT_EQ(frame.CardCount(), 0u);
  EXPECT_FALSE(IsWindowEnabled(frame.BoardList()));
  RunFor(frame, 2 * PanelWindow::kRetryMs);
  EXPECT_FALSE(frame.Session().Attached());

  // The retry timer finds the console once it serves its endpoint.
  OpenLikeTheConsole();
  ASSERT_TRUE(RunUntil(frame, [&] { return frame.CardCount() == CorvalaSim_BoardCount(); }))
      << Utf8FromWide(TextOf(frame.StatusLine()));
  EXPECT_EQ(Utf8FromWide(TextOf(frame.StatusLine())), frame.Session().StatusText());
  EXPECT_EQ(TextOf(frame.StatusLine()).rfind(L"Attached to console ", 0), 0u);
  // The board list: one line per board, in the rack's order.
  ASSERT_EQ(SendMessageW(frame.BoardList(), CB_GETCOUNT, 0, 0),
            static_cast<LRESULT>(CorvalaSim_BoardCount()));
  for (std::size_t b = 0; b < frame.CardCount(); ++b)
    EXPECT_EQ(Utf8FromWide(ComboLine(frame.BoardList(), static_cast<int>(b))),
              PanelBoardListEntry(frame.Session().Rack().boards[b]));
  EXPECT_TRUE(IsWindowEnabled(frame.BoardList()));

  Corvala_CloseControllers_std();
  ASSERT_TRUE(RunUntil(frame, [&] { return frame.CardCount() == 0; }));
  EXPECT_EQ(TextOf(frame.StatusLine()).rfind(L"Not attached: ", 0), 0u);
  EXPECT_EQ(SendMessageW(frame.BoardList(), CB_GETCOUNT, 0, 0), 0);

  // And again when the next console opens.
  OpenLikeTheConsole();
  EXPECT_TRUE(RunUntil(frame, [&] { return frame.CardCount() == CorvalaSim_BoardCount(); }));
}

TEST_F(Win32PanelWindow, MouseDownPressesAndMouseUpReleasesTheSameSwitchWhereverItIsReleased) {
  PanelWindow& frame = OpenAttached();
  const RECT button = frame.ChannelRect(0, PanelCardKind::Switches, 17);
  ASSERT_LT(button.left, button.right);
  const int number = Caps(0).nSwitchFirst + 17;
  const int before = events.load();
  MouseDown(frame, frame.CardArea(), PointIn(button));
  ASSERT_TRUE(RunUntil(frame, [&] { return SeenEvent(before + 1, number, 1); }))
      << lastSwitch.load() << " " << lastDirection.load();
  EXPECT_EQ(frame.FocusedSwitch(), std::make_pair(0, 17));
  EXPECT_EQ(GetFocus(), frame.CardArea());

  // Released over another button: the one pressed is released, and nothing else is sent.
  const RECT other = frame.ChannelRect(0, PanelCardKind::Switches, 3);
  MouseUp(frame, frame.CardArea(), PointIn(other));
  ASSERT_TRUE(RunUntil(frame, [&] { return SeenEvent(before + 2, number, 0); }))
      << lastSwitch.load() << " " << lastDirection.load();
  RunFor(frame, 100);
  EXPECT_EQ(events.load(), before + 2);

  // Outside every button a press sends nothing.
  MouseDown(frame, frame.CardArea(), MAKELPARAM(1, 1));
  MouseUp(frame, frame.CardArea(), MAKELPARAM(1, 1));
  RunFor(frame, 100);
  EXPECT_EQ(events.load(), before + 2);
}

TEST_F(Win32PanelWindow, TheCaptureTakenAwayWhileHeldReleasesTheSwitch) {
  PanelWindow& frame = OpenAttached();
  const int number = Caps(0).nSwitchFirst + 5;
  const int before = events.load();
  MouseDown(frame, frame.CardArea(), PointIn(frame.ChannelRect(0, PanelCardKind::Switches, 5)));
  ASSERT_TRUE(RunUntil(frame, [&] { return SeenEvent(before + 1, number, 1); }));
  ASSERT_EQ(GetCapture(), frame.CardArea());
  ReleaseCapture();
  EXPECT_TRUE(RunUntil(frame, [&] { return SeenEvent(before + 2, number, 0); }));
}

TEST_F(Win32PanelWindow, SpaceOnTheFocusedSwitchPressesItUntilReleasedAndArrowsMoveTheFocus) {
  PanelWindow& frame = OpenAttached();
  SetFocus(frame.CardArea());
  frame.RunOnce(0);
  ASSERT_EQ(frame.FocusedSwitch(), std::make_pair(0, 0));
  KeyDown(frame, frame.CardArea(), VK_RIGHT);
  KeyDown(frame, frame.CardArea(), VK_RIGHT);
  KeyUp(frame, frame.CardArea(), VK_RIGHT);
  ASSERT_EQ(frame.FocusedSwitch(), std::make_pair(0, 2));

  const int number = Caps(0).nSwitchFirst + 2;
  const int before = events.load();
  KeyDown(frame, frame.CardArea(), VK_SPACE);
  ASSERT_TRUE(RunUntil(frame, [&] { return SeenEvent(before + 1, number, 1); }));
  // The key's repeats while held send nothing more.
  KeyDown(frame, frame.CardArea(), VK_SPACE, true);
  KeyDown(frame, frame.CardArea(), VK_SPACE, true);
  RunFor(frame, 100);
  EXPECT_EQ(events.load(), before + 1);
  KeyUp(frame, frame.CardArea(), VK_SPACE);
  EXPECT_TRUE(RunUntil(frame, [&] { return SeenEvent(before + 2, number, 0); }));

  // Down a row: as many switches on as the card's row holds.
  const RECT first = frame.ChannelRect(0, PanelCardKind::Switches, 0);
  int perRow = 0;
  for (std::size_t i = 0; i < frame.Session().Rack().states[0].switches.size(); ++i)
    if (frame.ChannelRect(0, PanelCardKind::Switches, i).top == first.top) ++perRow;
  KeyDown(frame, frame.CardArea(), VK_DOWN);
  EXPECT_EQ(frame.FocusedSwitch(), std::make_pair(0, 2 + perRow));
}

TEST_F(Win32PanelWindow, TheFocusLeavingWhileSpaceIsHeldReleasesTheSwitch) {
  PanelWindow& frame = OpenAttached();
  SetFocus(frame.CardArea());
  frame.RunOnce(0);
  const int number = Caps(0).nSwitchFirst;
  const int before = events.load();
  KeyDown(frame, frame.CardArea(), VK_SPACE);
  ASSERT_TRUE(RunUntil(frame, [&] { return SeenEvent(before + 1, number, 1); }));
  SetFocus(frame.BoardList());
  EXPECT_TRUE(RunUntil(frame, [&] { return SeenEvent(before + 2, number, 0); }));
}

TEST_F(Win32PanelWindow, TheSliderSendsTheAnalogValueAndFollowsTheConsole) {
  PanelWindow& frame = OpenAttached();
  const std::size_t board = AnalogBoard();
  HWND slider = frame.AnalogOf(board);
  SetFocus(slider);
  KeyDown(frame, slider, VK_END);
  KeyUp(frame, slider, VK_END);
  ASSERT_TRUE(RunUntil(frame, [&] {
    return frame.Session().Rack().states[board].analog == CORVALA_SIM_ANALOG_MAX;
  })) << frame.Session().Rack().states[board].analog;
  std::int32_t value = -1;
  ASSERT_EQ(CorvalaSim_GetAnalog(board, &value), 0);
  EXPECT_EQ(value, CORVALA_SIM_ANALOG_MAX);
  KeyDown(frame, slider, VK_LEFT);
  ASSERT_TRUE(RunUntil(frame, [&] {
    return frame.Session().Rack().states[board].analog == CORVALA_SIM_ANALOG_MAX - 1;
  }));

  // A value set elsewhere moves the slider, and sends nothing back.
  ASSERT_EQ(CorvalaSim_SetAnalog(board, 200), 0);
  EXPECT_TRUE(RunUntil(frame, [&] { return SendMessageW(slider, TBM_GETPOS, 0, 0) == 200; }))
      << SendMessageW(slider, TBM_GETPOS, 0, 0);
  RunFor(frame, 100);
  EXPECT_EQ(frame.Session().Rack().states[board].analog, 200);
}

TEST_F(Win32PanelWindow, TheUnpluggedToggleUnplugsAndPlugsTheBoard) {
  PanelWindow& frame = OpenAttached();
  HWND toggle = frame.UnpluggedOf(1);
  RECT place{};
  GetClientRect(toggle, &place);
  MouseDown(frame, toggle, PointIn(place));
  MouseUp(frame, toggle, PointIn(place));
  ASSERT_TRUE(RunUntil(frame, [&] { return frame.Session().Rack().states[1].unplugged; }));
  EXPECT_EQ(SendMessageW(toggle, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_FALSE(frame.Session().Rack().states[0].unplugged);

  // Space on the focused toggle, as on any check box.
  SetFocus(toggle);
  KeyDown(frame, toggle, VK_SPACE);
  KeyUp(frame, toggle, VK_SPACE);
  ASSERT_TRUE(RunUntil(frame, [&] { return !frame.Session().Rack().states[1].unplugged; }));
  EXPECT_EQ(SendMessageW(toggle, BM_GETCHECK, 0, 0), BST_UNCHECKED);
}

TEST_F(Win32PanelWindow, WhatTheConsoleSetsLightsTheLampAndTheDigit) {
  PanelWindow& frame = OpenAttached();
  const CorvalaHandle handle = HandleOf(0);
  const COLORREF lit =
      RGB(PanelLampColor(PanelCardKind::Leds).red, PanelLampColor(PanelCardKind::Leds).green,
          PanelLampColor(PanelCardKind::Leds).blue);
  const PanelColor darkColor = PanelDarkColor(PanelLampColor(PanelCardKind::Leds));
  const COLORREF dark = RGB(darkColor.red, darkColor.green, darkColor.blue);
  const std::size_t lamp = static_cast<std::size_t>(12 - Caps(0).nLEDFirst);
  const POINT at = Centre(frame.ChannelRect(0, PanelCardKind::Leds, lamp));
  EXPECT_EQ(CardPixel(frame.CardArea(), at), dark);

  ASSERT_EQ(Corvala_LED_Set_std(handle, 12, true), API_RESULT_OK);
  EXPECT_TRUE(RunUntil(frame, [&] { return CardPixel(frame.CardArea(), at) == lit; }));
  EXPECT_EQ(
      CardPixel(frame.CardArea(), Centre(frame.ChannelRect(0, PanelCardKind::Leds, lamp + 1))),
      dark);

  // "1" lights segments b and c of the first digit, at the board's brightness.
  ASSERT_EQ(Corvala_Brightness_Set_std(handle, 15), API_RESULT_OK);
  ASSERT_EQ(Corvala_7Segment_Display_std(handle, "1", Caps(0).n7SegmentFirst), API_RESULT_OK);
  auto segment = [&](int s) {
    return CardPixel(frame.CardArea(), Centre(frame.ChannelRect(0, PanelCardKind::Digits, 0, s)));
  };
  const PanelColor bright = PanelSegmentColor(15);
  const COLORREF on = RGB(bright.red, bright.green, bright.blue);
  EXPECT_TRUE(RunUntil(frame, [&] { return segment(1) == on && segment(2) == on; }))
      << std::hex << segment(1);
  EXPECT_NE(segment(0), on);
  EXPECT_NE(segment(6), on);

  // Dimmed: the same segments in the lower level's colour.
  ASSERT_EQ(Corvala_Brightness_Set_std(handle, 0), API_RESULT_OK);
  const PanelColor dim = PanelSegmentColor(0);
  EXPECT_TRUE(RunUntil(frame, [&] { return segment(1) == RGB(dim.red, dim.green, dim.blue); }))
      << std::hex << segment(1);
}

TEST_F(Win32PanelWindow, TheBoardListScrollsTheChosenCardIntoView) {
  PanelWindow& frame = OpenAttached();
  // Short enough that the last card starts below the view.
  SetWindowPos(frame.Handle(), nullptr, 0, 0, 600, 300, SWP_NOMOVE | SWP_NOZORDER);
  frame.RunOnce(0);
  RECT view{};
  GetClientRect(frame.CardArea(), &view);
  const std::size_t last = frame.CardCount() - 1;
  ASSERT_GT(frame.CardTop(last), view.bottom);
  // The controls of a card out of view are hidden, and shown once it scrolls in.
  EXPECT_TRUE(IsWindowVisible(frame.UnpluggedOf(0)));
  EXPECT_FALSE(IsWindowVisible(frame.UnpluggedOf(last)));
  SetFocus(frame.BoardList());
  for (std::size_t i = 0; i <= last; ++i) KeyDown(frame, frame.BoardList(), VK_DOWN);
  ASSERT_EQ(SendMessageW(frame.BoardList(), CB_GETCURSEL, 0, 0), static_cast<LRESULT>(last));
  EXPECT_GT(frame.ScrollPosition(), 0);
  EXPECT_GE(frame.CardTop(last), 0);
  EXPECT_LT(frame.CardTop(last), view.bottom);
  ASSERT_TRUE(IsWindowVisible(frame.UnpluggedOf(last)));
  RECT toggle{};
  GetWindowRect(frame.UnpluggedOf(last), &toggle);
  MapWindowPoints(nullptr, frame.CardArea(), reinterpret_cast<POINT*>(&toggle), 2);
  EXPECT_GT(toggle.top, frame.CardTop(last));
  EXPECT_LT(toggle.top, frame.CardTop(last) + 40 * static_cast<int>(frame.Dpi()) / 96);

  // Back to the first: at the top again.
  KeyDown(frame, frame.BoardList(), VK_HOME);
  EXPECT_EQ(frame.ScrollPosition(), 0);
  EXPECT_GT(frame.CardTop(0), 0);
}

TEST_F(Win32PanelWindow, TabWalksEachCardsSwitchesToggleAndSliderThenLeavesTheCards) {
  PanelWindow& frame = OpenAttached();
  SetFocus(frame.CardArea());
  frame.RunOnce(0);
  ASSERT_EQ(frame.FocusedSwitch().first, 0);
  // Board 0: its switches, its toggle, then its slider when it has one; then board 1.
  std::vector<HWND> order = {frame.UnpluggedOf(0)};
  if (frame.AnalogOf(0) != nullptr) order.push_back(frame.AnalogOf(0));
  for (HWND want : order) {
    KeyDown(frame, GetFocus(), VK_TAB);
    EXPECT_EQ(GetFocus(), want);
  }
  KeyDown(frame, GetFocus(), VK_TAB);
  const bool boardOneHasSwitches = !frame.Session().Rack().states[1].switches.empty();
  if (boardOneHasSwitches) {
    EXPECT_EQ(GetFocus(), frame.CardArea());
    EXPECT_EQ(frame.FocusedSwitch(), std::make_pair(1, 0));
  } else {
    EXPECT_EQ(GetFocus(), frame.UnpluggedOf(1));
  }
  // Shift+Tab goes back the same way.
  BYTE keys[256] = {};
  GetKeyboardState(keys);
  keys[VK_SHIFT] = 0x80;
  SetKeyboardState(keys);
  KeyDown(frame, GetFocus(), VK_TAB);
  keys[VK_SHIFT] = 0;
  SetKeyboardState(keys);
  EXPECT_EQ(GetFocus(), order.back());

  // Past the last card's last control the focus leaves the cards for the board list.
  HWND last = frame.UnpluggedOf(frame.CardCount() - 1);
  if (frame.AnalogOf(frame.CardCount() - 1) != nullptr)
    last = frame.AnalogOf(frame.CardCount() - 1);
  KeyDown(frame, frame.BoardList(), VK_END);
  SetFocus(last);
  frame.RunOnce(0);
  ASSERT_EQ(GetFocus(), last);
  KeyDown(frame, last, VK_TAB);
  EXPECT_EQ(GetFocus(), frame.BoardList());
}

TEST_F(Win32PanelWindow, AnotherMonitorsDpiScalesTheCards) {
  PanelWindow& frame = OpenAttached();
  const UINT before = frame.Dpi();
  const RECT small = frame.ChannelRect(0, PanelCardKind::Switches, 0);
  RECT outer{};
  GetWindowRect(frame.Handle(), &outer);
  RECT suggested{outer.left, outer.top, outer.left + 2 * (outer.right - outer.left),
                 outer.top + 2 * (outer.bottom - outer.top)};
  SendMessageW(frame.Handle(), WM_DPICHANGED, MAKEWPARAM(2 * before, 2 * before),
               reinterpret_cast<LPARAM>(&suggested));
  frame.RunOnce(0);
  EXPECT_EQ(frame.Dpi(), 2 * before);
  const RECT large = frame.ChannelRect(0, PanelCardKind::Switches, 0);
  EXPECT_EQ(large.right - large.left, 2 * (small.right - small.left));
  EXPECT_EQ(large.bottom - large.top, 2 * (small.bottom - small.top));
  // Still drawn where it is hit.
  const int eventsBefore = events.load();
  MouseDown(frame, frame.CardArea(), PointIn(large));
  MouseUp(frame, frame.CardArea(), PointIn(large));
  EXPECT_TRUE(RunUntil(frame, [&] { return events.load() == eventsBefore + 2; }));
  EXPECT_EQ(lastSwitch.load(), Caps(0).nSwitchFirst);
}

TEST_F(Win32PanelWindow, ControlsHaveNamesForScreenReaders) {
  PanelWindow& frame = OpenAttached();
  const std::string lack = win32_test::WhatWineLacks();
  if (!lack.empty()) GTEST_SKIP() << lack;
  const std::string id = frame.Session().Rack().boards[0].identifier;
  const std::size_t analog = AnalogBoard();
  struct Named {
    HWND control;
    std::string name;
  };
  for (const Named& row :
       {Named{frame.BoardList(), kPanelBoardListName}, Named{frame.CardArea(), "Board cards"},
        Named{frame.UnpluggedOf(0), id + " unplugged"},
        Named{frame.AnalogOf(analog),
              frame.Session().Rack().boards[analog].identifier + " Analog input"}}) {
    std::wstring name;
    ASSERT_TRUE(SUCCEEDED(win32_test::ClientName(row.control, name))) << row.name;
    EXPECT_EQ(Utf8FromWide(name), row.name);
  }
  // The focused switch is described as it is.
  SetFocus(frame.CardArea());
  frame.RunOnce(0);
  std::wstring description;
  ASSERT_TRUE(SUCCEEDED(win32_test::ClientDescription(frame.CardArea(), description)));
  const bool closed = frame.Session().Rack().states[0].switches[0] != 0;
  EXPECT_EQ(Utf8FromWide(description), id + " switch " + std::to_string(Caps(0).nSwitchFirst) +
                                           (closed ? ": pressed" : ": released"));
}

}  // namespace
