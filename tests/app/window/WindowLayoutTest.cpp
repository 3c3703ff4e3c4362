// The window's controls as the designer laid them out: kind, name, place, text and tab order
// of each, the form's caption, size and fonts, and the tab order walked with the Tab key.
// Written once over the window driver, so every case runs against the Qt and the Win32 window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "BoardRegistry.h"
#include "FakeDevice.h"
#include "FormLayout.h"
#include "WindowDriver.h"
#include "app/DesignerControls.h"

using namespace window_test;
using designer::ControlRow;
using designer::kControls;
using designer::kFocusableCount;
using designer::Kind;

namespace {

// One window, shown, for all rows: nothing is loaded (the fake has no boards).
class WindowLayout : public ::testing::TestWithParam<ControlRow> {
 protected:
  // Builds the fake and then one shown window, once for every test of the suite, so each row reads
  // the same live window; the fake has no boards and errorBox drops its text, so nothing loads and
  // no box is recorded.
  static void SetUpTestSuite() {
    fake_ = new FakeDevice;
    window_ = MakeWindowDriver().release();
    TForm1Options options;
    options.table = &FakeDevice::Table();
    options.errorBox = [](const std::string&) {};
    window_->Open(std::move(options));
  }
  // Undoes the set-up in the other order: the window is closed and deleted before the registry is
  // released and before the fake is deleted, keeping the window gone before the fake.
  static void TearDownTestSuite() {
    window_->Close();
    delete window_;
    window_ = nullptr;
    ReleaseRegistry();
    delete fake_;
    fake_ = nullptr;
  }

  // Raw static pointers, owned by SetUpTestSuite and TearDownTestSuite and shared by every TEST_P
  // and TEST_F of this fixture.
  static FakeDevice* fake_;
  static WindowDriver* window_;
};
FakeDevice* WindowLayout::fake_ = nullptr;
WindowDriver* WindowLayout::window_ = nullptr;

// The names of the rows with a tabIndex of 0 or more, in table order, which is the order the Tab
// walk is expected to visit; rows with a negative tabIndex are left out.
std::vector<std::string> TabNames() {
  std::vector<std::string> expected;
  for (const ControlRow& row : kControls)
    if (row.tabIndex >= 0) expected.push_back(row.name);
  return expected;
}

TEST_P(WindowLayout, ControlHasItsKindPlaceTextAndTabPosition) {
  const ControlRow& row = GetParam();
  const std::optional<Kind> kind = window_->KindOf(row.name);
  ASSERT_TRUE(kind.has_value()) << row.name;
  EXPECT_EQ(*kind, row.kind);
  EXPECT_TRUE(window_->OnTheForm(row.name));
  const Place place = window_->PlaceOf(row.name);
  EXPECT_EQ(place.left, row.left);
  EXPECT_EQ(place.top, row.top);
  EXPECT_EQ(place.height, row.height);
  // A row width of 0 or less means the control takes its width from its text: it then only has to
  // be at least as wide as its text drawn in its own font, and wider than 0.
  if (row.width > 0) {
    EXPECT_EQ(place.width, row.width);
  } else {
    EXPECT_GE(place.width, window_->TextWidth(row.name, row.text));
    EXPECT_GT(place.width, 0);
  }
  // The list has no designer text to compare; with the fake holding no boards it must show no
  // lines.
  if (row.kind == Kind::List) {
    EXPECT_TRUE(window_->BoardLines().empty());
  } else {
    EXPECT_EQ(window_->TextOf(row.name), row.text);
  }
  EXPECT_TRUE(window_->IsShown(row.name));

  const std::vector<std::string> chain = window_->TabChain();
  const auto at = std::find(chain.begin(), chain.end(), row.name);
  // A negative tabIndex means the control takes no focus and is missing from the chain; otherwise
  // its distance from the chain's start, which is the board list, is its tabIndex, so tabIndex 0
  // is the first entry.
  if (row.tabIndex < 0) {
    EXPECT_FALSE(window_->TakesFocus(row.name));
    EXPECT_EQ(at, chain.end());
  } else {
    ASSERT_NE(at, chain.end());
    EXPECT_EQ(at - chain.begin(), row.tabIndex);
  }
}

// Each case is named after its control, so a failing row shows which control it is.
INSTANTIATE_TEST_SUITE_P(Designer, WindowLayout, ::testing::ValuesIn(kControls),
                         [](const ::testing::TestParamInfo<ControlRow>& p) {
                           return std::string(p.param.name);
                         });

// Focus is recorded before each Tab press, so after kFocusableCount presses every focusable
// control has been seen once and focus is back on ListBox1.
TEST_F(WindowLayout, TabKeyWalksTheControlsInTableOrderAndWrapsAround) {
  EXPECT_EQ(window_->TabChain().size(), static_cast<std::size_t>(kFocusableCount));
  window_->Focus("ListBox1");
  ASSERT_EQ(window_->FocusName(), "ListBox1");
  std::vector<std::string> visited;
  for (int i = 0; i < kFocusableCount; ++i) {
    visited.push_back(window_->FocusName());
    window_->PressKey(Key::kTab);
  }
  EXPECT_EQ(visited, TabNames());
  EXPECT_EQ(window_->FocusName(), "ListBox1");
}

// Focus is recorded after each Shift+Tab press, so the first entry is the last tab name and the
// walk ends back on ListBox1.
TEST_F(WindowLayout, ShiftTabWalksBackwards) {
  window_->Focus("ListBox1");
  ASSERT_EQ(window_->FocusName(), "ListBox1");
  std::vector<std::string> visited;
  for (int i = 0; i < kFocusableCount; ++i) {
    window_->PressKey(Key::kTab, {.shift = true});
    visited.push_back(window_->FocusName());
  }
  std::vector<std::string> expected = TabNames();
  std::reverse(expected.begin(), expected.end());
  EXPECT_EQ(visited, expected);
}

TEST_F(WindowLayout, WindowCaptionSizeFontsScrollBarsAndTimer) {
  EXPECT_EQ(window_->Caption(), "Nemvik Corvala Test");
  const Place client = window_->ClientArea();
  EXPECT_EQ(client.width, 741);
  EXPECT_EQ(client.height, 600);
  EXPECT_FALSE(window_->Resizable());
  EXPECT_TRUE(window_->BackgroundIsButtonFace());
  const Font formFont = window_->FontOf("Edit1");
  EXPECT_EQ(formFont.family, "MS Sans Serif");
  EXPECT_EQ(formFont.pixelHeight, 11);
  EXPECT_EQ(window_->FontOf("Button10").pixelHeight, 11);
  EXPECT_EQ(window_->FontOf("Label3").pixelHeight, 11);
  const Font listFont = window_->FontOf("ListBox1");
  EXPECT_EQ(listFont.family, "MS Sans Serif");
  EXPECT_EQ(listFont.pixelHeight, 13);
  EXPECT_TRUE(window_->AlwaysShowsVerticalScrollBar("memo2"));
  EXPECT_FALSE(window_->AlwaysShowsVerticalScrollBar("Memo1"));
  EXPECT_FALSE(window_->IsReadOnly("Memo1"));
  EXPECT_FALSE(window_->IsReadOnly("memo2"));
  EXPECT_FALSE(window_->LedTimerEnabled());
}

// The window's own table and the designer's layout are the same rows.
TEST_F(WindowLayout, TheSharedControlTableIsTheDesignersLayout) {
  // Kinds are compared as int, so the two kind enumerations must number their kinds alike;
  // ::TakesFocus is the global function over the design's kind, not the driver's member that asks
  // a live control.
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
    EXPECT_EQ(::TakesFocus(designs[i].kind), row.tabIndex >= 0) << row.name;
  }
}

}  // namespace
