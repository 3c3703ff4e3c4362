// End to end on Windows: the Win32 console window on the simulated library, and the Win32
// panel window attached to that library's endpoint over its named pipe, in one process and one
// thread's event loop, each driven with real window messages.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "CheckOutWindow.h"
#include "CorvalaSim.h"
#include "EndpointPlace.h"
#include "MsaaNames.h"
#include "PanelTransport.h"
#include "PanelWindow.h"
#include "WideText.h"
#include "Win32PanelDriver.h"
#include "Win32TestWindow.h"
#include "support/SupportCaps.h"

namespace {

// Each test starts on a reset simulated library and its own endpoint place. TearDown undoes SetUp
// in reverse order.
class Win32PanelAndConsole : public win32_test::RecordedWindow {
 protected:
  void SetUp() override {
    CorvalaSim_Reset();
    place_ = EnterOwnEndpointPlace();
    // With no endpoint place entered, the test stops here.
    ASSERT_FALSE(place_.empty());
    // Registers the standard and bar control classes before either window is made.
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES | ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
  }
  void TearDown() override {
    // The panel is destroyed first, while the console it attached to still exists. Then the
    // console goes, the library is reset and the place is left.
    panel_.reset();
    RecordedWindow::TearDown();
    CorvalaSim_Reset();
    LeaveOwnEndpointPlace(place_);
  }

  // The console window as the program opens it, then the panel on its endpoint, attached.
  PanelWindow& OpenBoth() {
    OpenWindow({});
    // No message box may have appeared while the console opened. front() is evaluated only when
    // the check fails, that is when boxes_ is not empty.
    EXPECT_TRUE(boxes_.empty()) << boxes_.front();
    panel_ = std::make_unique<PanelWindow>(PanelEndpointOf(CurrentPanelProcess()));
    panel_->Show();
    // Waits until the panel is attached and has one card per simulated board.
    EXPECT_TRUE(panel_test::RunUntil(*panel_, [this] {
      return panel_->Session().Attached() && panel_->CardCount() == CorvalaSim_BoardCount();
    }));
    return *panel_;
  }

  // Matches one whole line of the console's Memo1 log.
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
  // Channel indices count from the board's first switch number. Switch 17 is index 17 when
  // nSwitchFirst is 0, and 16 when it is 1.
  const RECT button = panel.ChannelRect(0, PanelCardKind::Switches,
                                        static_cast<std::size_t>(17 - caps.nSwitchFirst));
  panel_test::MouseDown(panel, panel.CardArea(), panel_test::PointIn(button));
  EXPECT_TRUE(panel_test::RunUntil(panel, [&] { return LogHas(L"00A1B2  SW:17  Dir:1"); }));
  // Until the release, the press alone must have logged only Dir:1.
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
  // The lamp must start unlit, or the wait below would prove nothing.
  ASSERT_NE(panel_test::CardPixel(panel.CardArea(), at), lit);

  win32_test::ClickListRow(*form_, form_->Control("ListBox1"), 0);
  ASSERT_EQ(form_->SelectedIndex(), 0);
  win32_test::TypeInto(*form_, form_->Control("Edit3"), L"12");
  HWND on = form_->Control("Button2");
  RECT face{};
  GetClientRect(on, &face);
  // Button2 is clicked with posted messages at a point in its client rect. PumpPending then
  // dispatches them.
  PostMessageW(on, WM_LBUTTONDOWN, MK_LBUTTON, panel_test::PointIn(face));
  PostMessageW(on, WM_LBUTTONUP, 0, panel_test::PointIn(face));
  win32_test::PumpPending(form_.get());
  EXPECT_TRUE(panel_test::RunUntil(
      panel, [&] { return panel_test::CardPixel(panel.CardArea(), at) == lit; }));
  // The next lamp stays unlit, so only LED 12 changed.
  EXPECT_NE(panel_test::CardPixel(panel.CardArea(), panel_test::Centre(panel.ChannelRect(
                                                        0, PanelCardKind::Leds, lamp + 1))),
            lit);
  // rfind(text, 0) == 0 checks that the status line starts with text.
  EXPECT_EQ(panel_test::TextOf(panel.StatusLine()).rfind(L"Attached to the console (pid ", 0), 0u);
}

TEST_F(Win32PanelAndConsole, ABoardNameBeyondAsciiShowsAsOneTextInEveryWindowAndTheReport) {
  // "Béton-ü€" in Windows-1252, as the library delivers it.
  const char identifier[] = "B\xE9ton-\xFC\x80";
  CorvalaSimBoard board{};
  board.identifier = identifier;
  board.handle = 0x51;
  board.caps = MakeCaps(8, 8, 2);
  // The one-board rack is defined before OpenBoth, so both windows list it.
  ASSERT_EQ(CorvalaSim_DefineRack(&board, 1), 0);
  // Every window shows the ANSI code page's text; on a western system that is Windows-1252.
  const std::wstring shown = FromAnsi(identifier);
  // The literal is checked only on code page 1252; other code pages still compare each window
  // against `shown`.
  if (GetACP() == 1252) {
    EXPECT_EQ(shown, L"B\u00E9ton-\u00FC\u20AC");
  }
  PanelWindow& panel = OpenBoth();

  const std::vector<std::wstring> lines = win32_test::ListLines(form_->Control("ListBox1"));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind(shown, 0), 0u) << win32_test::Narrow(lines[0]);

  CheckOutWindow* checkOut = form_->OpenCheckOut(0);
  ASSERT_NE(checkOut, nullptr);
  EXPECT_EQ(win32_test::TextOf(checkOut->Handle()), L"Check-out: " + shown);
  // The process id in the file name keeps parallel runs from sharing a file.
  const std::filesystem::path report =
      std::filesystem::temp_directory_path() /
      ("corvala-name-report-" + std::to_string(GetCurrentProcessId()) + ".html");
  ASSERT_TRUE(checkOut->Core().SaveReportTo(Utf8FromWide(report.wstring())));
  std::string html;
  {
    std::ifstream file(report, std::ios::binary);
    html.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  std::filesystem::remove(report);
  // The .csv with the same stem is removed too.
  std::filesystem::path csv = report;
  std::filesystem::remove(csv.replace_extension(".csv"));
  EXPECT_NE(html.find("<title>Board check-out of " + Utf8FromWide(shown) + "</title>"),
            std::string::npos)
      << html.substr(0, 300);

  EXPECT_EQ(panel_test::ComboLine(panel.BoardList(), 0).rfind(shown, 0), 0u)
      << win32_test::Narrow(panel_test::ComboLine(panel.BoardList(), 0));
  // The card's painted header is read by its name, where annotations work.
  const std::string lack = win32_test::WhatWineLacks();
  // Where Wine lacks what is needed, the reason is recorded as a test property and the header name
  // is not read.
  if (!lack.empty()) {
    RecordProperty("CardNameNotRead", lack);
    return;
  }
  std::wstring name;
  ASSERT_TRUE(SUCCEEDED(win32_test::ClientName(panel.UnpluggedOf(0), name)));
  EXPECT_EQ(name, shown + L" unplugged");
}

}  // namespace
