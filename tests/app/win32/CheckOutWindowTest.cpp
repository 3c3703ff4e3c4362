// The Win32 check-out window's own cases, on the simulated default rack: the right button's
// menu, the map scrolled and repainted once a frame, the group boxes' faces, closing with the
// form, access keys, another DPI and the names a screen reader gets. Input comes as window
// messages through the queue. The cases both check-out windows share are the window suite's
// (tests/app/window/CheckOutWindowTest.cpp).
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "BoardRegistry.h"
#include "CheckOutWindow.h"
#include "CorvalaSim.h"
#include "FormLayout.h"
#include "MsaaNames.h"
#include "SwitchMapControl.h"
#include "Win32TestWindow.h"

using namespace win32_test;

namespace {

class Win32CheckOutWindow : public RecordedWindow {
 protected:
  void SetUp() override {
    CorvalaSim_Reset();
    // The window loads the simulated DLL from beside the program, as the program does.
    OpenWindow({});
    list_ = form_->Control("ListBox1");
    ASSERT_NE(list_, nullptr);
    ASSERT_GT(ListLines(list_).size(), 1u);
    handle_ = Registry().BoardHandles.at(0);
  }
  void TearDown() override {
    RecordedWindow::TearDown();  // closes the check-outs before the library
    CorvalaSim_Reset();
  }
  // The first board's line double-clicked, as the operator opens its check-out: a click, then
  // the second press arrives as the double-click.
  CheckOutWindow* DoubleClickFirstBoard() {
    ClickListRow(*form_, list_, 0);
    RECT item{};
    SendMessageW(list_, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&item));
    const LPARAM at = MAKELPARAM((item.left + item.right) / 2, (item.top + item.bottom) / 2);
    PostMessageW(list_, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    PostMessageW(list_, WM_LBUTTONUP, 0, at);
    PumpPending(form_.get());
    return form_->CheckOutAt(0);
  }
  // The check-out's focus on a control that is no field, so the command letters reach it.
  void FocusOutsideFields(CheckOutWindow& window) {
    SetActiveWindow(window.Handle());
    SetFocus(window.Button(CheckOutCommand::ResetSwitches));
    PumpPending(form_.get());
    ASSERT_EQ(GetFocus(), window.Button(CheckOutCommand::ResetSwitches));
  }
  void Key(UINT vk) { PressKey(*form_, GetFocus(), vk); }
  static bool LedOn(std::int32_t led) {
    int on = -1;
    CorvalaSim_GetLed(0, led, &on);
    return on == 1;
  }

  HWND list_ = nullptr;
  CorvalaHandle handle_ = 0;
};

TEST_F(Win32CheckOutWindow, TheRightButtonPicksTheLineItsMenuOpens) {
  RECT second{};
  SendMessageW(list_, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&second));
  POINT at{(second.left + second.right) / 2, (second.top + second.bottom) / 2};
  ClientToScreen(list_, &at);
  MenuChooser chooser;
  SendMessageW(list_, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(list_), MAKELPARAM(at.x, at.y));
  ASSERT_FALSE(chooser.Item().empty()) << "no menu came";
  PumpPending(form_.get());
  EXPECT_EQ(form_->SelectedIndex(), 1);
  EXPECT_EQ(form_->CheckOutAt(0), nullptr);
  EXPECT_NE(form_->CheckOutAt(1), nullptr);
}

TEST_F(Win32CheckOutWindow, InASmallWindowEndAndHomeScrollTheMapsRowsIntoView) {
  CheckOutWindow* window = DoubleClickFirstBoard();
  ASSERT_NE(window, nullptr);
  SwitchMapControl& map = window->Map();
  SetFocus(map.Handle());
  for (int i = 0; i < 5; ++i) PressKey(*form_, map.Handle(), VK_RIGHT);
  ASSERT_EQ(map.FocusSwitch(), 5);
  // In a window made as small as it goes, the map shows a few rows: End scrolls the last
  // switch's row into view, Home the first's.
  SetWindowPos(window->Handle(), nullptr, 0, 0, 100, 100, SWP_NOMOVE | SWP_NOZORDER);
  PumpPending(form_.get());
  RECT client{};
  GetClientRect(map.Handle(), &client);
  ASSERT_LT(client.bottom / (SwitchMapControl::kCellHeight * window->Dpi() / 96),
            static_cast<LONG>(map.Grid().Rows()));
  PressKey(*form_, map.Handle(), VK_END);
  EXPECT_EQ(map.FocusSwitch(), 127);
  EXPECT_GE(map.TopRow(), 1u);
  EXPECT_LE(map.CellRect(127).bottom, client.bottom);
  EXPECT_GE(map.CellRect(127).top, 0);
  PressKey(*form_, map.Handle(), VK_HOME);
  EXPECT_EQ(map.FocusSwitch(), 0);
  EXPECT_EQ(map.TopRow(), 0u);
  // The focus cell's line is the map's description in MSAA.
  std::wstring description;
  if (SUCCEEDED(ClientDescription(map.Handle(), description)) && WhatWineLacks().empty()) {
    EXPECT_EQ(description, map.FocusLine());
  }
}

TEST_F(Win32CheckOutWindow, TheMapIsRepaintedOnceAFrameHoweverFastTheEventsCome) {
  CheckOutWindow* window = DoubleClickFirstBoard();
  ASSERT_NE(window, nullptr);
  SwitchMapControl& map = window->Map();
  ASSERT_TRUE(
      PumpUntil(form_.get(), [&] { return GetUpdateRect(map.Handle(), nullptr, FALSE) == 0; }));
  // Nothing moved: the frames go by without a paint.
  const std::uint64_t before = map.Paints();
  PumpFor(form_.get(), 10 * static_cast<int>(CheckOutWindow::kFrameMs));
  EXPECT_EQ(map.Paints(), before);
  // A burst between two frames is one paint.
  for (int i = 0; i < 200; ++i) CorvalaSim_EmitSwitch(handle_, i % 128, i % 2);
  ASSERT_TRUE(
      PumpUntil(form_.get(), [&] { return window->Core().Switches().Summary().events == 200; }));
  ASSERT_TRUE(PumpUntil(form_.get(), [&] { return map.Paints() > before; }));
  PumpFor(form_.get(), 10 * static_cast<int>(CheckOutWindow::kFrameMs));
  EXPECT_LE(map.Paints() - before, 3u);
}

bool IsGroupBox(HWND child) {
  wchar_t kind[16] = {};
  GetClassNameW(child, kind, 16);
  return lstrcmpiW(kind, L"Button") == 0 &&
         (GetWindowLongPtrW(child, GWL_STYLE) & BS_TYPEMASK) == BS_GROUPBOX;
}

// The window's children for which keep(child) holds, in z-order.
template <class Keep>
std::vector<HWND> ChildrenWhere(HWND parent, Keep keep) {
  struct Found {
    Keep keep;
    std::vector<HWND> children;
    // A stdcall function, as EnumChildWindows takes on 32-bit x86 (a lambda would not be).
    static BOOL CALLBACK Add(HWND child, LPARAM into) {
      auto& f = *reinterpret_cast<Found*>(into);
      if (f.keep(child)) f.children.push_back(child);
      return TRUE;
    }
  } found{keep, {}};
  EnumChildWindows(parent, &Found::Add, reinterpret_cast<LPARAM>(&found));
  return found.children;
}

// Inside a group box, where no control sits, the window's own face colour shows: the group
// box paints only its frame and title, and the window clips its children while it paints.
TEST_F(Win32CheckOutWindow, TheInsideOfEachGroupBoxShowsTheWindowsFace) {
  CheckOutWindow* window = DoubleClickFirstBoard();
  ASSERT_NE(window, nullptr);
  const std::vector<HWND> boxes = ChildrenWhere(window->Handle(), &IsGroupBox);
  ASSERT_EQ(boxes.size(), 2u);
  RedrawWindow(window->Handle(), nullptr, nullptr,
               RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  PumpPending(form_.get());
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  for (HWND box : boxes) {
    RECT inside{};
    GetClientRect(box, &inside);
    // Just inside the bottom right corner of the frame: no control reaches there.
    const int x = inside.right - 6;
    const int y = inside.bottom - 6;
    HDC dc = GetDC(box);
    const COLORREF pixel = GetPixel(dc, x, y);
    ReleaseDC(box, dc);
    EXPECT_EQ(pixel, face) << Narrow(TextOf(box)) << " at " << x << "," << y;
  }
}

TEST_F(Win32CheckOutWindow, ClosingTheFormClosesItsCheckOutsFirst) {
  CheckOutWindow* window = DoubleClickFirstBoard();
  ASSERT_NE(window, nullptr);
  FocusOutsideFields(*window);
  Key('L');
  ASSERT_TRUE(LedOn(0));
  const HWND checkOut = window->Handle();
  SendMessageW(form_->Handle(), WM_CLOSE, 0, 0);
  // The walked LED went off while the library was open, and the window went with the form.
  EXPECT_FALSE(LedOn(0));
  EXPECT_FALSE(IsWindow(checkOut));
  EXPECT_EQ(form_->CheckOutAt(0), nullptr);
}

TEST_F(Win32CheckOutWindow, AccessKeysReachTheButtonsAndTheFields) {
  CheckOutWindow* window = DoubleClickFirstBoard();
  ASSERT_NE(window, nullptr);
  FocusOutsideFields(*window);
  // Alt+H: the chatter window's field, by its label.
  PostMessageW(GetFocus(), WM_SYSKEYDOWN, 'H', static_cast<LPARAM>(0x20000001));
  PostMessageW(GetFocus(), WM_SYSCHAR, L'h', static_cast<LPARAM>(0x20000001));
  PumpPending(form_.get());
  EXPECT_EQ(GetFocus(), window->Field(CheckOutField::ChatterWindowMs));
  // Tab walks on from there to the map, which takes the arrow keys.
  PressKey(*form_, GetFocus(), VK_TAB);
  EXPECT_EQ(GetFocus(), window->Map().Handle());
  // Alt+L walks the LEDs, as its button does.
  PostMessageW(GetFocus(), WM_SYSKEYDOWN, 'L', static_cast<LPARAM>(0x20000001));
  PostMessageW(GetFocus(), WM_SYSCHAR, L'l', static_cast<LPARAM>(0x20000001));
  PumpPending(form_.get());
  EXPECT_TRUE(window->Core().Walk().Running());
  EXPECT_TRUE(LedOn(0));
}

TEST_F(Win32CheckOutWindow, AnotherDpiScalesTheControlsAndTheCells) {
  CheckOutWindow* window = DoubleClickFirstBoard();
  ASSERT_NE(window, nullptr);
  const UINT before = window->Dpi();
  const auto height = [](HWND control) {
    RECT place{};
    GetWindowRect(control, &place);
    return place.bottom - place.top;
  };
  const LONG buttonBefore = height(window->Button(CheckOutCommand::ResetSwitches));
  ASSERT_EQ(buttonBefore, MulDiv(24, static_cast<int>(before), 96));
  // Moved to a monitor of twice the pixels per inch: the system's suggested place, twice as big.
  RECT frame{};
  GetWindowRect(window->Handle(), &frame);
  RECT suggested{frame.left, frame.top, frame.left + 2 * (frame.right - frame.left),
                 frame.top + 2 * (frame.bottom - frame.top)};
  SendMessageW(window->Handle(), WM_DPICHANGED, MAKEWPARAM(2 * before, 2 * before),
               reinterpret_cast<LPARAM>(&suggested));
  PumpPending(form_.get());
  EXPECT_EQ(window->Dpi(), 2 * before);
  EXPECT_EQ(height(window->Button(CheckOutCommand::ResetSwitches)), 2 * buttonBefore);
  const RECT cell = window->Map().CellRect(window->Map().Grid().switches.first);
  EXPECT_EQ(cell.right - cell.left, MulDiv(SwitchMapControl::kCellWidth, 2 * before, 96));
  EXPECT_EQ(cell.bottom - cell.top, MulDiv(SwitchMapControl::kCellHeight, 2 * before, 96));
  // The font grew with it.
  const auto font = reinterpret_cast<HFONT>(
      SendMessageW(window->Button(CheckOutCommand::ResetSwitches), WM_GETFONT, 0, 0));
  LOGFONTW face{};
  ASSERT_NE(GetObjectW(font, sizeof face, &face), 0);
  EXPECT_EQ(std::abs(face.lfHeight), MulDiv(kForm1Design.fontHeight, 2 * before, 96));
}

// Every control the operator reaches or reads, in the check-out window: the class of the
// child (a check box is a button).
bool TakesInput(HWND child) {
  wchar_t name[32] = {};
  GetClassNameW(child, name, 32);
  if (lstrcmpiW(name, L"BUTTON") == 0)
    return (GetWindowLongPtrW(child, GWL_STYLE) & BS_TYPEMASK) != BS_GROUPBOX;
  return lstrcmpiW(name, L"EDIT") == 0 || lstrcmpW(name, L"CorvalaSwitchMap") == 0 ||
         lstrcmpW(name, L"CorvalaOutputMap") == 0 || lstrcmpW(name, L"CorvalaAnalogPlot") == 0;
}

TEST_F(Win32CheckOutWindow, EveryControlHasAScreenReadersName) {
  CheckOutWindow* window = DoubleClickFirstBoard();
  ASSERT_NE(window, nullptr);
  const std::vector<HWND> inputs = ChildrenWhere(window->Handle(), &TakesInput);
  // Beside the buttons and fields: the two maps, the plot and "Stay on the step after a mark".
  EXPECT_EQ(inputs.size(), CheckOutButtons().size() + CheckOutFields().size() + 4);
  std::set<std::wstring> names;
  for (HWND control : inputs) {
    std::wstring given;
    for (const auto& [named, name] : window->NamedControls())
      if (named == control) given = name;
    EXPECT_FALSE(given.empty()) << Narrow(TextOf(control));
    names.insert(given);
    std::wstring read;
    if (SUCCEEDED(ClientName(control, read)) && WhatWineLacks().empty()) {
      EXPECT_EQ(read, given);
    }
  }
  // No two alike.
  EXPECT_EQ(names.size(), inputs.size());
  // Tab walks them in the table's order: every button of the table, in turn.
  std::vector<HWND> buttonsInTabOrder;
  HWND first = GetNextDlgTabItem(window->Handle(), nullptr, FALSE);
  for (HWND at = first; at != nullptr;) {
    for (const CheckOutButtonDesign& design : CheckOutButtons())
      if (window->Button(design.command) == at) buttonsInTabOrder.push_back(at);
    at = GetNextDlgTabItem(window->Handle(), at, FALSE);
    if (at == first) break;
  }
  std::vector<HWND> enabledInTable;
  for (const CheckOutButtonDesign& design : CheckOutButtons())
    if (IsWindowEnabled(window->Button(design.command)))
      enabledInTable.push_back(window->Button(design.command));
  EXPECT_EQ(buttonsInTabOrder, enabledInTable);
}

// The summary, walk and analog lines give a reader what they say as their description,
// following every change, beside their names.
TEST_F(Win32CheckOutWindow, TheLinesDescriptionIsWhatTheySayNow) {
  CheckOutWindow* window = DoubleClickFirstBoard();
  ASSERT_NE(window, nullptr);
  const std::string lacks = WhatWineLacks();
  if (!lacks.empty()) GTEST_SKIP() << "annotations under Wine: " << lacks;
  const auto described = [&](CheckOutLine line) {
    std::wstring description;
    EXPECT_TRUE(SUCCEEDED(ClientDescription(window->Label(line), description)));
    return description;
  };
  EXPECT_EQ(described(CheckOutLine::Summary), TextOf(window->Label(CheckOutLine::Summary)));
  EXPECT_EQ(described(CheckOutLine::Walk), L"No walk running.");
  CorvalaSim_EmitSwitch(handle_, 3, 1);
  ASSERT_TRUE(PumpUntil(form_.get(), [&] {
    return described(CheckOutLine::Summary).find(L"1 one direction") != std::wstring::npos;
  }));
  FocusOutsideFields(*window);
  Key('L');
  EXPECT_EQ(described(CheckOutLine::Walk), TextOf(window->Label(CheckOutLine::Walk)));
  ASSERT_TRUE(PumpUntil(
      form_.get(), [&] { return described(CheckOutLine::Analog).rfind(L"Analog: ", 0) == 0; }));
}

}  // namespace
