// End to end on Windows: the Win32 console window on the simulated library, and the Win32
// panel window attached to that library's endpoint over its named pipe, in one process and one
// thread's event loop, each driven with real window messages.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <memory>

#include "CorvalaSim.h"
#include "EndpointPlace.h"
#include "PanelTransport.h"
#include "PanelWindow.h"
#include "Win32PanelDriver.h"
#include "Win32TestWindow.h"

namespace {

class Win32PanelAndConsole : public win32_test::RecordedWindow {
 protected:
  void SetUp() override {
    CorvalaSim_Reset();
    place_ = EnterOwnEndpointPlace();
    ASSERT_FALSE(place_.empty());
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES | ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
  }
  void TearDown() override {
    panel_.reset();
    RecordedWindow::TearDown();
    CorvalaSim_Reset();
    LeaveOwnEndpointPlace(place_);
  }

  // The console window as the program opens it, then the panel on its endpoint, attached.
  PanelWindow& OpenBoth() {
    OpenWindow({});
    EXPECT_TRUE(boxes_.empty()) << boxes_.front();
    panel_ = std::make_unique<PanelWindow>(PanelEndpointOf(CurrentPanelProcess()));
    panel_->Show();
    EXPECT_TRUE(panel_test::RunUntil(*panel_, [this] {
      return panel_->Session().Attached() && panel_->CardCount() == CorvalaSim_BoardCount();
    }));
    return *panel_;
  }

  bool LogHas(const std::wstring& line) const {
    const std::vector<std::wstring> lines = win32_test::LinesOf(form_->Control("Memo1"));
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }

  std::string place_;
  std::unique_ptr<PanelWindow> panel_;
};

TEST_F(Win32PanelAndConsole, ASwitchPressedOnThePanelAppearsInTheConsolesEventLog) {
  PanelWindow& panel = OpenBoth();
  const BOARDCAPS& caps = panel.Session().Rack().boards[0].caps;
  ASSERT_EQ(panel.Session().Rack().boards[0].identifier, "00A1B2");
  const RECT button = panel.ChannelRect(0, PanelCardKind::Switches,
                                        static_cast<std::size_t>(17 - caps.nSwitchFirst));
  panel_test::MouseDown(panel, panel.CardArea(), panel_test::PointIn(button));
  EXPECT_TRUE(panel_test::RunUntil(panel, [&] { return LogHas(L"00A1B2  SW:17  Dir:1"); }));
  EXPECT_FALSE(LogHas(L"00A1B2  SW:17  Dir:0"));
  panel_test::MouseUp(panel, panel.CardArea(), panel_test::PointIn(button));
  EXPECT_TRUE(panel_test::RunUntil(panel, [&] { return LogHas(L"00A1B2  SW:17  Dir:0"); }));
}

TEST_F(Win32PanelAndConsole, OnInTheConsoleLightsTheLampOnThePanel) {
  PanelWindow& panel = OpenBoth();
  const BOARDCAPS& caps = panel.Session().Rack().boards[0].caps;
  const std::size_t lamp = static_cast<std::size_t>(12 - caps.nLEDFirst);
  const POINT at = panel_test::Centre(panel.ChannelRect(0, PanelCardKind::Leds, lamp));
  const PanelColor litColor = PanelLampColor(PanelCardKind::Leds);
  const COLORREF lit = RGB(litColor.red, litColor.green, litColor.blue);
  ASSERT_NE(panel_test::CardPixel(panel.CardArea(), at), lit);

  win32_test::ClickListRow(*form_, form_->Control("ListBox1"), 0);
  ASSERT_EQ(form_->SelectedIndex(), 0);
  win32_test::TypeInto(*form_, form_->Control("Edit3"), L"12");
  HWND on = form_->Control("Button2");
  RECT face{};
  GetClientRect(on, &face);
  PostMessageW(on, WM_LBUTTONDOWN, MK_LBUTTON, panel_test::PointIn(face));
  PostMessageW(on, WM_LBUTTONUP, 0, panel_test::PointIn(face));
  win32_test::PumpPending(form_.get());
  EXPECT_TRUE(panel_test::RunUntil(
      panel, [&] { return panel_test::CardPixel(panel.CardArea(), at) == lit; }));
  EXPECT_NE(panel_test::CardPixel(panel.CardArea(), panel_test::Centre(panel.ChannelRect(
                                                        0, PanelCardKind::Leds, lamp + 1))),
            lit);
  EXPECT_EQ(panel_test::TextOf(panel.StatusLine()).rfind(L"Attached to console ", 0), 0u);
}

}  // namespace
