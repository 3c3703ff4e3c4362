// The Win32 window over the recording fake: the board list in the ANSI code page, the
// keyboard on the buttons, the LED test's real ticks ending with the window, close, and the
// real modal boxes.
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

TEST_F(WindowOnFake, CloseWhileTheLedTestRunsStopsItsTicksAndClosesOnce) {
  fake_.boards = {{"00A1B2", 7, MakeCaps(4, 0, 0)}};
  TForm1& form = Open();
  ClickListRow(form, form.Control("ListBox1"), 0);
  TypeInto(form, form.Control("Edit6"), L"1");
  SendMessageW(form.Control("Button10"), BM_CLICK, 0, 0);
  ASSERT_TRUE(form.Timer3->Active());
  ASSERT_TRUE(PumpUntil(&form, [&] { return fake_.CallsStartingWith("LED_Set").size() >= 40; }));
  SendMessageW(form.Handle(), WM_CLOSE, 0, 0);
  EXPECT_EQ(form.Handle(), nullptr);
  const std::vector<std::string> calls = fake_.Calls();
  ASSERT_EQ(calls.back(), "CloseControllers");
  EXPECT_EQ(calls.at(calls.size() - 2), "UnBind 7");
  PumpFor(nullptr, 30);
  EXPECT_EQ(fake_.Calls().size(), calls.size());
  EXPECT_FALSE(form.Timer3->Enabled());
  // The window's end closes nothing a second time.
  form_.reset();
  EXPECT_EQ(fake_.CallsStartingWith("CloseControllers").size(), 1u);
}

TEST_F(WindowOnFake, AfterALoadingFailureCloseOnlyClosesTheLibrary) {
  fake_.openResult = 3;
  TForm1& form = Open();
  EXPECT_EQ(boxes_, std::vector<std::string>{"Error cannot connect to Nemvik cards: 3"});
  EXPECT_EQ(SendMessageW(form.Control("ListBox1"), LB_GETCOUNT, 0, 0), 0);
  fake_.ClearCalls();
  SendMessageW(form.Control("Button4"), BM_CLICK, 0, 0);
  SendMessageW(form.Handle(), WM_CLOSE, 0, 0);
  EXPECT_EQ(fake_.Calls(), std::vector<std::string>{"CloseControllers"});
}

// --- the real boxes -------------------------------------------------------------------------

class WindowRealBoxes : public WindowOnFake {
 protected:
  // The window with the program's own modal boxes.
  TForm1& OpenWithRealBoxes() {
    TForm1Options options;
    options.errorBox = [this](const std::string& t) {
      TForm1::ShowErrorBox(form_->Handle(), Wide(t));
    };
    options.errorReport = [this](const std::string& t) {
      TForm1::ShowDefaultErrorReport(form_->Handle(), Wide(t));
    };
    return Open(std::move(options));
  }
};

TEST_F(WindowRealBoxes, LoadingErrorIsAModalBoxWithOkAndNoIcon) {
  fake_.openResult = 42;
  BoxPresser presser;
  TForm1& form = OpenWithRealBoxes();
  const SeenBox box = presser.Result();
  ASSERT_TRUE(box.seen);
  EXPECT_EQ(box.text, L"Error cannot connect to Nemvik cards: 42");
  EXPECT_EQ(box.title, TForm1::ApplicationTitle());
  EXPECT_FALSE(box.hasIcon);
  EXPECT_EQ(SendMessageW(form.Control("ListBox1"), LB_GETCOUNT, 0, 0), 0);
}

TEST_F(WindowRealBoxes, DefaultErrorReportHasAnErrorIconAndAFinalStop) {
  fake_.boards = {{"00A1B2", 7, MakeCaps(8, 0, 0)}};
  TForm1& form = OpenWithRealBoxes();
  ClickListRow(form, form.Control("ListBox1"), 0);
  fake_.ClearCalls();
  TypeInto(form, form.Control("Edit3"), L" $");
  {
    BoxPresser presser;
    SendMessageW(form.Control("Button3"), BM_CLICK, 0, 0);
    const SeenBox box = presser.Result();
    ASSERT_TRUE(box.seen);
    EXPECT_EQ(box.text, L"' $' is not a valid integer value.");
    EXPECT_TRUE(box.hasIcon);
    EXPECT_EQ(box.title, TForm1::ApplicationTitle());
  }
  EXPECT_TRUE(fake_.Calls().empty());
  // A message that already ends in a stop gets no second one.
  BoxPresser presser;
  TForm1::ShowDefaultErrorReport(form.Handle(), L"Done.");
  EXPECT_EQ(presser.Result().text, L"Done.");
}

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
