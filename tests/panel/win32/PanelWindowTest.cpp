// What only the Win32 panel window has, over the simulated library's real endpoint (a named
// pipe), driven with real window messages: the mouse's capture taken away while a switch is
// held, the cards' controls shown only while in view, Tab through the one card area, another
// monitor's DPI, names for screen readers. The rest is the panel window suite's
// (tests/panel/window), which runs on this window through its driver too.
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

TEST_F(Win32PanelWindow, TheControlsOfACardOutOfViewAreHiddenUntilItScrollsIn) {
  PanelWindow& frame = OpenAttached();
  // Short enough that the last card starts below the view.
  SetWindowPos(frame.Handle(), nullptr, 0, 0, 600, 300, SWP_NOMOVE | SWP_NOZORDER);
  frame.RunOnce(0);
  RECT view{};
  GetClientRect(frame.CardArea(), &view);
  const std::size_t last = frame.CardCount() - 1;
  ASSERT_GT(frame.CardTop(last), view.bottom);
  EXPECT_TRUE(IsWindowVisible(frame.UnpluggedOf(0)));
  EXPECT_FALSE(IsWindowVisible(frame.UnpluggedOf(last)));
  SetFocus(frame.BoardList());
  for (std::size_t i = 0; i <= last; ++i) KeyDown(frame, frame.BoardList(), VK_DOWN);
  ASSERT_EQ(SendMessageW(frame.BoardList(), CB_GETCURSEL, 0, 0), static_cast<LRESULT>(last));
  ASSERT_TRUE(IsWindowVisible(frame.UnpluggedOf(last)));
  RECT toggle{};
  GetWindowRect(frame.UnpluggedOf(last), &toggle);
  MapWindowPoints(nullptr, frame.CardArea(), reinterpret_cast<POINT*>(&toggle), 2);
  EXPECT_GT(toggle.top, frame.CardTop(last));
  EXPECT_LT(toggle.top, frame.CardTop(last) + 40 * static_cast<int>(frame.Dpi()) / 96);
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
