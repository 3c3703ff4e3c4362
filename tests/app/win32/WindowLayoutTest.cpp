// The Win32 window's controls: class, name, place, text and tab order as the designer laid
// them out (the same table the Qt window is checked against), the form's caption, size and
// fonts, and the layout scaled for another DPI.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "BoardRegistry.h"
#include "FakeDevice.h"
#include "FormLayout.h"
#include "UiTimer.h"
#include "Win32TestWindow.h"
#include "app/DesignerControls.h"

using namespace win32_test;
using designer::ControlRow;
using designer::kControls;
using designer::kFocusableCount;
using designer::Kind;

namespace {

// One window, shown, for all rows: nothing is loaded (the fake has no boards).
class WindowLayout : public ::testing::TestWithParam<ControlRow> {
 protected:
  static void SetUpTestSuite() {
    fake_ = new FakeDevice;
    TForm1Options options;
    options.table = &FakeDevice::Table();
    options.errorBox = [](const std::string&) {};
    form_ = new TForm1(options);
    form_->FormCreate();
    form_->Show();
    SetForegroundWindow(form_->Handle());
    PumpPending(form_);
  }
  static void TearDownTestSuite() {
    delete form_;
    form_ = nullptr;
    PumpPending(nullptr);
    ReleaseRegistry();
    delete fake_;
    fake_ = nullptr;
  }

  // The controls in the order Tab visits them, starting from the first.
  static std::vector<HWND> TabChain() {
    std::vector<HWND> chain;
    HWND first = form_->Control("ListBox1");
    HWND w = first;
    do {
      chain.push_back(w);
      w = GetNextDlgTabItem(form_->Handle(), w, FALSE);
    } while (w != nullptr && w != first && chain.size() < 64);
    return chain;
  }

  static FakeDevice* fake_;
  static TForm1* form_;
};
FakeDevice* WindowLayout::fake_ = nullptr;
TForm1* WindowLayout::form_ = nullptr;

std::wstring ClassName(HWND w) {
  wchar_t name[64] = {};
  GetClassNameW(w, name, 64);
  std::wstring s = name;
  std::transform(s.begin(), s.end(), s.begin(), [](wchar_t c) { return towupper(c); });
  return s;
}

bool IsKind(HWND w, Kind kind) {
  const std::wstring cls = ClassName(w);
  const LONG_PTR style = GetWindowLongPtrW(w, GWL_STYLE);
  switch (kind) {
    case Kind::List:
      return cls == L"LISTBOX" && (style & LBS_NOTIFY) != 0 &&
             (style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) == 0;
    case Kind::Memo:
      // The event log is the memo made for it; the detail view an edit.
      return (cls == L"EDIT" || cls == L"CORVALAMEMO") && (style & ES_MULTILINE) != 0;
    case Kind::Edit:
      return cls == L"EDIT" && (style & ES_MULTILINE) == 0;
    case Kind::Button:
      return cls == L"BUTTON" && (style & BS_TYPEMASK) == BS_PUSHBUTTON;
    case Kind::Label:
      return cls == L"STATIC";
  }
  return false;
}

int TextWidthIn(HWND w, const std::wstring& text) {
  HDC dc = GetDC(w);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(w, WM_GETFONT, 0, 0)));
  SIZE size{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(w, dc);
  return size.cx;
}

TEST_P(WindowLayout, ControlHasItsKindPlaceTextAndTabPosition) {
  const ControlRow& row = GetParam();
  HWND w = form_->Control(row.name);
  ASSERT_NE(w, nullptr) << row.name;
  EXPECT_TRUE(IsKind(w, row.kind)) << ClassName(w).size();
  EXPECT_EQ(GetParent(w), form_->Handle());
  const RECT place = PlaceOf(w);
  EXPECT_EQ(place.left, row.left);
  EXPECT_EQ(place.top, row.top);
  EXPECT_EQ(place.bottom - place.top, row.height);
  if (row.width > 0) {
    EXPECT_EQ(place.right - place.left, row.width);
  } else {
    EXPECT_GE(place.right - place.left, TextWidthIn(w, Wide(row.text)));
    EXPECT_GT(place.right - place.left, 0);
  }
  if (row.kind == Kind::List) {
    EXPECT_EQ(SendMessageW(w, LB_GETCOUNT, 0, 0), 0);
  } else {
    EXPECT_EQ(TextOf(w), Wide(row.text));
  }
  EXPECT_TRUE(IsWindowVisible(w));

  const std::vector<HWND> chain = TabChain();
  const auto at = std::find(chain.begin(), chain.end(), w);
  if (row.tabIndex < 0) {
    EXPECT_EQ(GetWindowLongPtrW(w, GWL_STYLE) & WS_TABSTOP, 0);
    EXPECT_EQ(at, chain.end());
  } else {
    ASSERT_NE(at, chain.end());
    EXPECT_EQ(at - chain.begin(), row.tabIndex);
  }
}

INSTANTIATE_TEST_SUITE_P(Designer, WindowLayout, ::testing::ValuesIn(kControls),
                         [](const ::testing::TestParamInfo<ControlRow>& p) {
                           return std::string(p.param.name);
                         });

std::vector<std::string> TabNames() {
  std::vector<std::string> expected;
  for (const ControlRow& row : kControls)
    if (row.tabIndex >= 0) expected.push_back(row.name);
  return expected;
}

TEST_F(WindowLayout, TabKeyWalksTheControlsInTableOrderAndWrapsAround) {
  EXPECT_EQ(TabChain().size(), static_cast<std::size_t>(kFocusableCount));
  SetFocus(form_->Control("ListBox1"));
  ASSERT_EQ(FocusName(*form_), "ListBox1");
  std::vector<std::string> visited;
  for (int i = 0; i < kFocusableCount; ++i) {
    visited.push_back(FocusName(*form_));
    PressKey(*form_, GetFocus(), VK_TAB);
  }
  EXPECT_EQ(visited, TabNames());
  EXPECT_EQ(FocusName(*form_), "ListBox1");
}

TEST_F(WindowLayout, ShiftTabWalksBackwards) {
  SetFocus(form_->Control("ListBox1"));
  std::vector<std::string> visited;
  for (int i = 0; i < kFocusableCount; ++i) {
    PressKey(*form_, GetFocus(), VK_TAB, /*shift=*/true);
    visited.push_back(FocusName(*form_));
  }
  std::vector<std::string> expected = TabNames();
  std::reverse(expected.begin(), expected.end());
  EXPECT_EQ(visited, expected);
}

TEST_F(WindowLayout, WindowCaptionSizeFontsScrollBarsAndTimer) {
  EXPECT_EQ(TextOf(form_->Handle()), L"Nemvik Corvala Test");
  RECT client{};
  GetClientRect(form_->Handle(), &client);
  EXPECT_EQ(client.right - client.left, 741);
  EXPECT_EQ(client.bottom - client.top, 600);
  EXPECT_EQ(GetWindowLongPtrW(form_->Handle(), GWL_STYLE) & (WS_THICKFRAME | WS_MAXIMIZEBOX), 0);
  EXPECT_EQ(GetClassLongPtrW(form_->Handle(), GCLP_HBRBACKGROUND), COLOR_BTNFACE + 1);
  EXPECT_EQ(form_->Dpi(), 96u);
  const LOGFONTW formFont = FontOf(form_->Control("Edit1"));
  EXPECT_STREQ(formFont.lfFaceName, L"MS Sans Serif");
  EXPECT_EQ(formFont.lfHeight, -11);
  EXPECT_EQ(formFont.lfCharSet, DEFAULT_CHARSET);
  EXPECT_EQ(FontOf(form_->Control("Button10")).lfHeight, -11);
  EXPECT_EQ(FontOf(form_->Control("Label3")).lfHeight, -11);
  const LOGFONTW listFont = FontOf(form_->Control("ListBox1"));
  EXPECT_STREQ(listFont.lfFaceName, L"MS Sans Serif");
  EXPECT_EQ(listFont.lfHeight, -13);
  EXPECT_NE(GetWindowLongPtrW(form_->Control("memo2"), GWL_STYLE) & WS_VSCROLL, 0);
  EXPECT_EQ(GetWindowLongPtrW(form_->Control("Memo1"), GWL_STYLE) & WS_VSCROLL, 0);
  EXPECT_EQ(GetWindowLongPtrW(form_->Control("Memo1"), GWL_STYLE) & ES_READONLY, 0);
  // The event log's memo leaves the text margins an edit with its font leaves.
  EXPECT_EQ(SendMessageW(form_->Control("Memo1"), EM_GETMARGINS, 0, 0),
            SendMessageW(form_->Control("memo2"), EM_GETMARGINS, 0, 0));
  EXPECT_NE(SendMessageW(form_->Control("memo2"), EM_GETMARGINS, 0, 0), 0);
  EXPECT_EQ(GetWindowLongPtrW(form_->Control("memo2"), GWL_STYLE) & ES_READONLY, 0);
  EXPECT_NE(GetClassLongPtrW(form_->Handle(), GCLP_HICON), 0);
  ASSERT_NE(form_->Timer3, nullptr);
  EXPECT_FALSE(form_->Timer3->Enabled());
}

// The window's own table and the designer's layout are the same rows.
TEST_F(WindowLayout, TheSharedControlTableIsTheDesignersLayout) {
  const std::span<const ControlDesign> designs = Form1Controls();
  ASSERT_EQ(designs.size(), std::size(kControls));
  for (std::size_t i = 0; i < designs.size(); ++i) {
    const ControlRow& row = kControls[i];
    EXPECT_STREQ(designs[i].name, row.name);
    EXPECT_EQ(static_cast<int>(designs[i].kind), static_cast<int>(row.kind)) << row.name;
    EXPECT_EQ(designs[i].left, row.left) << row.name;
    EXPECT_EQ(designs[i].top, row.top) << row.name;
    EXPECT_EQ(designs[i].width, row.width) << row.name;
    EXPECT_EQ(designs[i].height, row.height) << row.name;
    EXPECT_STREQ(designs[i].text, row.text);
    EXPECT_EQ(TakesFocus(designs[i].kind), row.tabIndex >= 0) << row.name;
  }
}

// A move to a monitor of another DPI: geometry and fonts scale, and back at 96 they are exact.
TEST_F(WindowLayout, DpiChangeScalesGeometryAndFontsAndComesBackExact) {
  RECT window{};
  GetWindowRect(form_->Handle(), &window);
  SendMessageW(form_->Handle(), WM_DPICHANGED, MAKEWPARAM(144, 144),
               reinterpret_cast<LPARAM>(&window));
  EXPECT_EQ(form_->Dpi(), 144u);
  const RECT list = PlaceOf(form_->Control("ListBox1"));
  EXPECT_EQ(list.left, 12);
  EXPECT_EQ(list.right - list.left, 552);
  EXPECT_EQ(list.bottom - list.top, 156);
  const RECT edit6 = PlaceOf(form_->Control("Edit6"));
  EXPECT_EQ(edit6.left, 861);
  EXPECT_EQ(edit6.top, 821);
  EXPECT_EQ(FontOf(form_->Control("Edit6")).lfHeight, -17);
  EXPECT_EQ(FontOf(form_->Control("ListBox1")).lfHeight, -20);
  SendMessageW(form_->Handle(), WM_DPICHANGED, MAKEWPARAM(96, 96),
               reinterpret_cast<LPARAM>(&window));
  for (const ControlRow& row : kControls) {
    const RECT place = PlaceOf(form_->Control(row.name));
    EXPECT_EQ(place.left, row.left) << row.name;
    EXPECT_EQ(place.top, row.top) << row.name;
    EXPECT_EQ(place.bottom - place.top, row.height) << row.name;
    if (row.width > 0) {
      EXPECT_EQ(place.right - place.left, row.width) << row.name;
    }
  }
  RECT client{};
  GetClientRect(form_->Handle(), &client);
  EXPECT_EQ(client.right, 741);
  EXPECT_EQ(client.bottom, 600);
  EXPECT_EQ(FontOf(form_->Control("Edit6")).lfHeight, -11);
  EXPECT_EQ(FontOf(form_->Control("ListBox1")).lfHeight, -13);
}

}  // namespace
