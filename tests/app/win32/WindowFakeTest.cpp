// The Win32 window over the recording fake: the board list and typed text in the ANSI code
// page, the keyboard on the buttons, and the loader's text in the real box.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DeviceLibrary.h"
#include "FakeDevice.h"
#include "SupportCaps.h"
#include "UiTimer.h"
#include "WideText.h"
#include "Win32TestWindow.h"

using namespace win32_test;

namespace {

class WindowOnFake : public RecordedWindow {
 protected:
  TForm1& Open(TForm1Options options = {}) {
    options.table = &FakeDevice::Table();
    return OpenWindow(std::move(options));
  }
  void TearDown() override {
    RecordedWindow::TearDown();  // the window goes before the fake
  }
  FakeDevice fake_;
};

TEST_F(WindowOnFake, BoardListShowsEachLineFromTheAnsiCodePage) {
  // An identifier with a byte above 127: the system's ANSI code page says which letter it is.
  const std::string identifier = "\xC4X9";
  fake_.boards = {{"00A1B2", 7, MakeCaps(64, 128, 16)},
                  {identifier, 9, MakeCaps(0, 32, 0)},
                  {"0F0F0F", 11, MakeCaps(32, 16, 4)}};
  TForm1& form = Open();
  wchar_t letter = 0;
  ASSERT_EQ(MultiByteToWideChar(CP_ACP, 0, "\xC4", 1, &letter, 1), 1);
  EXPECT_EQ(ListLines(form.Control("ListBox1")),
            (std::vector<std::wstring>{L"00A1B2 64 LEDs/128 switches/16 7Seg",
                                       std::wstring(1, letter) + L"X9 0 LEDs/32 switches/0 7Seg",
                                       L"0F0F0F 32 LEDs/16 switches/4 7Seg"}));
  if (GetACP() == 1252) {
    EXPECT_EQ(letter, L'\u00C4');
  }
  // Nothing selected yet, nothing shown.
  EXPECT_EQ(form.SelectedIndex(), -1);
  EXPECT_TRUE(TextOf(form.Control("memo2")).empty());
  EXPECT_TRUE(TextOf(form.Control("Memo1")).empty());
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(WindowOnFake, TypedTextReachesTheLibraryInTheAnsiCodePage) {
  fake_.boards = {{"00A1B2", 7, MakeCaps(0, 0, 16)}};
  TForm1& form = Open();
  ClickListRow(form, form.Control("ListBox1"), 0);
  wchar_t letter = 0;
  ASSERT_EQ(MultiByteToWideChar(CP_ACP, 0, "\xC4", 1, &letter, 1), 1);
  TypeInto(form, form.Control("Edit1"), std::wstring(1, letter) + L"8");
  fake_.ClearCalls();
  SendMessageW(form.Control("Button1"), BM_CLICK, 0, 0);
  PumpPending(&form);
  EXPECT_EQ(fake_.Calls(), std::vector<std::string>{"7Segment_Display 7 \xC4"
                                                    "8 0"});
}

TEST_F(WindowOnFake, ACharacterTheCodePageLacksReachesTheLibraryAsItsDefaultCharacter) {
  const wchar_t infinity = L'\u221E';
  char narrow = 0;
  BOOL lacks = FALSE;
  if (GetACP() == CP_UTF8 ||
      WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, &infinity, 1, &narrow, 1, nullptr,
                          &lacks) != 1 ||
      !lacks) {
    GTEST_SKIP() << "the ANSI code page " << GetACP() << " holds U+221E";
  }
  CPINFO info{};
  ASSERT_TRUE(GetCPInfo(CP_ACP, &info));
  fake_.boards = {{"00A1B2", 7, MakeCaps(0, 0, 16)}};
  TForm1& form = Open();
  ClickListRow(form, form.Control("ListBox1"), 0);
  TypeInto(form, form.Control("Edit1"), std::wstring(1, infinity) + L"1");
  fake_.ClearCalls();
  SendMessageW(form.Control("Button1"), BM_CLICK, 0, 0);
  PumpPending(&form);
  // Not its best fit ("8" in code page 1252): that would light another digit.
  EXPECT_EQ(fake_.Calls(), std::vector<std::string>{
                               "7Segment_Display 7 " +
                               std::string(1, static_cast<char>(info.DefaultChar[0])) + "1 0"});
}

// Space and Enter press the focused button, as in a dialog.
TEST_F(WindowOnFake, SpaceAndEnterPressTheFocusedButton) {
  fake_.boards = {{"00A1B2", 7, MakeCaps(8, 0, 0)}};
  TForm1& form = Open();
  ClickListRow(form, form.Control("ListBox1"), 0);
  TypeInto(form, form.Control("Edit3"), L"5");
  fake_.ClearCalls();
  SetFocus(form.Control("Button2"));
  PressKey(form, form.Control("Button2"), VK_SPACE);
  EXPECT_EQ(fake_.Calls(), std::vector<std::string>{"LED_Set 7 5 1"});
  SetFocus(form.Control("Button3"));
  PressKey(form, form.Control("Button3"), VK_RETURN);
  EXPECT_EQ(fake_.Calls(), (std::vector<std::string>{"LED_Set 7 5 1", "LED_Set 7 5 0"}));
  // Enter in an edit field presses nothing.
  SetFocus(form.Control("Edit3"));
  PressKey(form, form.Control("Edit3"), VK_RETURN);
  EXPECT_EQ(fake_.Calls().size(), 2u);
}

// --- the real box of a loading failure ------------------------------------------------------

// The loader's text reaches the box as the operator would have typed it: one encoding from
// the path to the screen.
TEST(WindowLoading, TheLoadingErrorShowsAPathWithLettersBeyondAscii) {
  wchar_t letter = 0;
  ASSERT_EQ(MultiByteToWideChar(CP_ACP, 0, "\xC4", 1, &letter, 1), 1);
  const std::wstring path =
      L"C:\\nonexistent\\Bibliothek-" + std::wstring(1, letter) + L"\\" + Wide(kDeviceLibraryFile);
  TForm1Options options;
  options.libraryFile = Utf8FromWide(path);
  TForm1 form(std::move(options));
  BoxPresser presser;
  form.FormCreate();
  const SeenBox box = presser.Result();
  ASSERT_TRUE(box.seen);
  const std::wstring head = L"Cannot load the device library " + path + L": ";
  EXPECT_EQ(box.text.substr(0, head.size()), head);
  form.Shutdown();
}

}  // namespace
