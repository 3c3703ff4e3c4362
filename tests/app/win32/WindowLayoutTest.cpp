// What the Win32 window's layout holds beyond the designer's table, which the window suite
// (tests/app/window) checks: the monitor's DPI, the fonts' character set, the memos' margins,
// the icon, and the layout scaled for another DPI.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "FakeDevice.h"
#include "PrintedPixels.h"
#include "UiTimer.h"
#include "Win32TestWindow.h"
#include "app/DesignerControls.h"

using namespace win32_test;
using designer::ControlRow;
using designer::kControls;

namespace {

// The window over the recording fake, which has no boards: nothing is loaded.
class Win32WindowLayout : public RecordedWindow {
 protected:
  void SetUp() override {
    TForm1Options options;
    options.table = &FakeDevice::Table();
    OpenWindow(std::move(options));
  }
  FakeDevice fake_;  // outlives the window, which RecordedWindow's TearDown ends
};

TEST_F(Win32WindowLayout, TheWindowsDpiFontCharsetMarginsAndIcon) {
  EXPECT_EQ(form_->Dpi(), 96u);
  EXPECT_EQ(FontOf(form_->Control("Edit1")).lfCharSet, DEFAULT_CHARSET);
  // The event log's memo leaves the text margins an edit with its font leaves.
  EXPECT_EQ(SendMessageW(form_->Control("Memo1"), EM_GETMARGINS, 0, 0),
            SendMessageW(form_->Control("memo2"), EM_GETMARGINS, 0, 0));
  EXPECT_NE(SendMessageW(form_->Control("memo2"), EM_GETMARGINS, 0, 0), 0);
  EXPECT_NE(GetClassLongPtrW(form_->Handle(), GCLP_HICON), 0);
  ASSERT_NE(form_->Timer3, nullptr);
  EXPECT_FALSE(form_->Timer3->Enabled());
}

// A move to a monitor of another DPI: geometry and fonts scale, and back at 96 they are exact.
TEST_F(Win32WindowLayout, DpiChangeScalesGeometryAndFontsAndComesBackExact) {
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

// The memo's outermost pixels, printed as the window draws its edge (WM_PRINT), 0x00RRGGBB.
std::vector<std::uint32_t> PrintedEdge(HWND memo, int& width, int& height) {
  RECT window{};
  GetWindowRect(memo, &window);
  width = window.right - window.left;
  height = window.bottom - window.top;
  // On the form's colour, so that an edge left unpainted reads as missing.
  return corvala::test::PrintedPixels(memo, width, height, WM_PRINT, PRF_NONCLIENT,
                                      GetSysColorBrush(COLOR_BTNFACE));
}

int Grey(std::uint32_t pixel) {
  return static_cast<int>(((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF)) / 3;
}

// The event log's edge shows on every side, against the form and against the log's own white,
// at every DPI the window is laid out for: a sunken edge's right and bottom lines are white.
TEST_F(Win32WindowLayout, TheLogsEdgeShowsOnEverySideAtEveryDpi) {
  const COLORREF face = GetSysColor(COLOR_BTNFACE), inside = GetSysColor(COLOR_WINDOW);
  auto greyOf = [](COLORREF c) { return (GetRValue(c) + GetGValue(c) + GetBValue(c)) / 3; };
  RECT window{};
  GetWindowRect(form_->Handle(), &window);
  for (const UINT dpi : {96u, 144u, 192u}) {
    SendMessageW(form_->Handle(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                 reinterpret_cast<LPARAM>(&window));
    int width = 0, height = 0;
    const std::vector<std::uint32_t> edge = PrintedEdge(form_->Control("Memo1"), width, height);
    ASSERT_GT(width, 2);
    ASSERT_GT(height, 2);
    auto at = [&](int x, int y) { return Grey(edge[static_cast<std::size_t>(y) * width + x]); };
    auto shows = [&](int grey) {
      return std::abs(grey - greyOf(face)) >= 0x20 && std::abs(grey - greyOf(inside)) >= 0x20;
    };
    for (int eighth = 1; eighth < 8; ++eighth) {
      const int x = width * eighth / 8, y = height * eighth / 8;
      EXPECT_TRUE(shows(at(0, y))) << dpi << " left " << eighth;
      EXPECT_TRUE(shows(at(width - 1, y))) << dpi << " right " << eighth;
      EXPECT_TRUE(shows(at(x, 0))) << dpi << " top " << eighth;
      EXPECT_TRUE(shows(at(x, height - 1))) << dpi << " bottom " << eighth;
    }
  }
}

}  // namespace
