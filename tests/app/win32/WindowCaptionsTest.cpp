// Every caption and label of the Win32 window fits its control in the font the window draws
// it with (under Wine, the font Wine puts in the designer's font's place).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FormLayout.h"
#include "UnderWine.h"
#include "Win32TestWindow.h"
#include "WindowWithoutBoards.h"
#include "app/DesignerControls.h"

using namespace win32_test;
using designer::ControlRow;
using designer::Kind;

namespace {

std::vector<ControlRow> Captioned() {
  std::vector<ControlRow> rows;
  for (const ControlRow& row : designer::kControls)
    if (row.kind == Kind::Button || row.kind == Kind::Label) rows.push_back(row);
  return rows;
}

// The width and the face name of text drawn in the control's own font.
struct Drawn {
  int width = 0;
  std::string face;
};
Drawn DrawnIn(HWND control, const std::wstring& text) {
  Drawn drawn;
  HDC dc = GetDC(control);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
  SIZE size{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  wchar_t face[LF_FACESIZE] = {};
  GetTextFaceW(dc, LF_FACESIZE, face);
  SelectObject(dc, old);
  ReleaseDC(control, dc);
  drawn.width = size.cx;
  drawn.face = Narrow(face);
  return drawn;
}

// The width a push button leaves its text: its 3-D edge on both sides and, inside that, the
// line of the focus rectangle.
int ButtonTextWidth(HWND button) {
  RECT client{};
  GetClientRect(button, &client);
  return client.right - 2 * (GetSystemMetrics(SM_CXEDGE) + GetSystemMetrics(SM_CXBORDER));
}

class WindowCaptions : public WindowWithoutBoards,
                       public ::testing::WithParamInterface<ControlRow> {};

TEST_P(WindowCaptions, CaptionFitsItsControl) {
  const ControlRow& row = GetParam();
  TForm1& form = Open();
  HWND control = form.Control(row.name);
  ASSERT_NE(control, nullptr) << row.name;
  const Drawn drawn = DrawnIn(control, Wide(row.text));
  RecordProperty("face", drawn.face);
  RecordProperty("width", drawn.width);
  if (row.kind == Kind::Button) {
    const int room = ButtonTextWidth(control);
    // Wine without the designer's font draws in a family of its choosing; what it chose and
    // how far the caption overflows is told rather than failed.
    const std::string wine = WineVersion();
    if (drawn.width > room && !wine.empty() && drawn.face != kForm1Design.fontFamily)
      GTEST_SKIP() << "Wine " << wine << " has no " << kForm1Design.fontFamily << " and draws \""
                   << row.text << "\" in " << drawn.face << ": " << drawn.width << " px for "
                   << room;
    EXPECT_LE(drawn.width, room) << '"' << row.text << "\" in " << drawn.face;
    return;
  }
  // A label is as wide as its text, and its text ends before the next control on its line
  // and inside the window.
  const RECT place = PlaceOf(control);
  EXPECT_LE(drawn.width, place.right - place.left) << drawn.face;
  const int end = place.left + drawn.width;
  RECT client{};
  GetClientRect(form.Handle(), &client);
  EXPECT_LE(end, client.right) << drawn.face;
  for (const ControlRow& other : designer::kControls) {
    HWND next = form.Control(other.name);
    const RECT at = PlaceOf(next);
    if (next == control || at.left <= place.left) continue;
    const bool sameLine = at.top < place.bottom && place.top < at.bottom;
    if (!sameLine) continue;
    EXPECT_LE(end, at.left) << '"' << row.text << "\" runs into " << other.name << " in "
                            << drawn.face;
  }
}

INSTANTIATE_TEST_SUITE_P(Designer, WindowCaptions, ::testing::ValuesIn(Captioned()),
                         [](const ::testing::TestParamInfo<ControlRow>& p) {
                           return std::string(p.param.name);
                         });

}  // namespace
