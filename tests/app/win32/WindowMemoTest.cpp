// The event log's memo in the real window, used as an operator uses a memo: typing, the keys
// that move the caret, mouse clicks and drags, Tab in and out, the wheel and the clipboard;
// and the edit messages a program reads it with.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeDevice.h"
#include "LogMemo.h"
#include "Win32TestWindow.h"

using namespace win32_test;

namespace {

class WindowMemo : public RecordedWindow {
 protected:
  void SetUp() override {
    TForm1Options options;
    options.table = &FakeDevice::Table();
    OpenWindow(std::move(options));
    memo_ = form_->Control("Memo1");
  }
  void TearDown() override {
    RecordedWindow::TearDown();  // the window goes before the fake
  }

  // The selection as offsets (start, end).
  std::pair<DWORD, DWORD> Selection() const {
    DWORD start = 0;
    DWORD end = 0;
    SendMessageW(memo_, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                 reinterpret_cast<LPARAM>(&end));
    return {start, end};
  }
  void Type(const std::wstring& text) {
    for (wchar_t c : text) PostMessageW(memo_, WM_CHAR, static_cast<WPARAM>(c), 1);
    PumpPending(form_.get());
  }
  int LineHeight() const {
    HDC dc = GetDC(memo_);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(memo_, WM_GETFONT, 0, 0)));
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(memo_, dc);
    return metrics.tmHeight;
  }
  int RowsInView() const {
    RECT client{};
    GetClientRect(memo_, &client);
    return client.bottom / LineHeight();
  }
  void Mouse(UINT message, WPARAM keys, int x, int y) {
    PostMessageW(memo_, message, keys, MAKELPARAM(x, y));
    PumpPending(form_.get());
  }
  // Lines "line 0" to "line n-1" appended as the log appends them.
  std::size_t AppendLines(int n, std::size_t keep) {
    std::wstring text;
    for (int i = 0; i < n; ++i) {
      if (i != 0) text += L"\r\n";
      text += L"line " + std::to_wstring(i);
    }
    return AppendMemoLines(memo_, text, keep);
  }

  // Lines "line from" to "line to" through the form's event log, shown at once.
  void LogLines(int from, int to) {
    for (int i = from; i <= to; ++i) form_->AppendLogLine("line " + std::to_string(i));
    form_->DrainLogNow();
  }
  std::size_t FirstVisible() const {
    return static_cast<std::size_t>(SendMessageW(memo_, EM_GETFIRSTVISIBLELINE, 0, 0));
  }
  std::wstring SelectedText() const {
    const auto [start, end] = Selection();
    return TextOf(memo_).substr(start, end - start);
  }
  void Wheel(int notches) {
    PostMessageW(memo_, WM_MOUSEWHEEL, MAKEWPARAM(0, notches * WHEEL_DELTA), 0);
    PumpPending(form_.get());
  }

  FakeDevice fake_;
  HWND memo_ = nullptr;
};

TEST_F(WindowMemo, TheOperatorTypesIntoTheLogAndEventsFollowOnLinesOfTheirOwn) {
  SetFocus(memo_);
  Type(L"note x");
  PressKey(*form_, memo_, VK_BACK);
  Type(L"\b");
  // Enter makes a new line in the memo; it presses no button and closes nothing.
  PressKey(*form_, memo_, VK_RETURN);
  EXPECT_EQ(TextOf(memo_), L"note\r\n");
  EXPECT_NE(form_->Handle(), nullptr);
  form_->AppendLogLine("BENCH1  SW:3  Dir:1");
  form_->DrainLogNow();
  EXPECT_EQ(TextOf(memo_), L"note\r\n\r\nBENCH1  SW:3  Dir:1");
  EXPECT_EQ(Selection(), (std::pair<DWORD, DWORD>{27, 27}));
}

TEST_F(WindowMemo, ArrowsHomeAndEndMoveTheCaretAndShiftSelects) {
  SetWindowTextW(memo_, L"abc\r\ndef\r\nghi");
  SetFocus(memo_);
  PressKey(*form_, memo_, VK_END);
  EXPECT_EQ(Selection(), (std::pair<DWORD, DWORD>{3, 3}));
  PressKey(*form_, memo_, VK_HOME);
  PressKey(*form_, memo_, VK_DOWN);
  EXPECT_EQ(Selection(), (std::pair<DWORD, DWORD>{5, 5}));
  PressKey(*form_, memo_, VK_END, /*shift=*/true);
  EXPECT_EQ(Selection(), (std::pair<DWORD, DWORD>{5, 8}));
  PressKey(*form_, memo_, VK_LEFT);  // a selection collapses to its start
  EXPECT_EQ(Selection(), (std::pair<DWORD, DWORD>{5, 5}));
  PressKey(*form_, memo_, VK_LEFT);  // over the line break
  EXPECT_EQ(Selection(), (std::pair<DWORD, DWORD>{3, 3}));
  PressKey(*form_, memo_, VK_END, /*shift=*/false, /*control=*/true);
  EXPECT_EQ(Selection(), (std::pair<DWORD, DWORD>{13, 13}));
  PressKey(*form_, memo_, VK_HOME, /*shift=*/true, /*control=*/true);
  EXPECT_EQ(Selection(), (std::pair<DWORD, DWORD>{0, 13}));
  PressKey(*form_, memo_, VK_DELETE);
  EXPECT_EQ(TextOf(memo_), L"");
}

TEST_F(WindowMemo, AClickPutsTheCaretOnTheLineClickedAndADragSelects) {
  SetWindowTextW(memo_, L"first\r\nsecond\r\nthird");
  const int row = LineHeight();
  Mouse(WM_LBUTTONDOWN, MK_LBUTTON, 0, row * 2 + row / 2);
  Mouse(WM_LBUTTONUP, 0, 0, row * 2 + row / 2);
  EXPECT_EQ(GetFocus(), memo_);
  EXPECT_EQ(Selection(), (std::pair<DWORD, DWORD>{15, 15}));
  // From the start of the first line to past the end of the second.
  Mouse(WM_LBUTTONDOWN, MK_LBUTTON, 0, row / 2);
  Mouse(WM_MOUSEMOVE, MK_LBUTTON, 300, row + row / 2);
  Mouse(WM_LBUTTONUP, 0, 300, row + row / 2);
  EXPECT_EQ(Selection(), (std::pair<DWORD, DWORD>{0, 13}));
  // A double click selects the word under it.
  Mouse(WM_LBUTTONDBLCLK, MK_LBUTTON, 1, row / 2);
  Mouse(WM_LBUTTONUP, 0, 1, row / 2);
  EXPECT_EQ(Selection(), (std::pair<DWORD, DWORD>{0, 5}));
}

TEST_F(WindowMemo, TabEntersTheLogWithNothingSelectedAndGoesOnToTheNextControl) {
  SetWindowTextW(memo_, L"kept as it is");
  SetFocus(form_->Control("ListBox1"));
  PressKey(*form_, form_->Control("ListBox1"), VK_TAB);
  EXPECT_EQ(FocusName(*form_), "Memo1");
  const auto [start, end] = Selection();
  EXPECT_EQ(start, end);
  PressKey(*form_, memo_, VK_TAB);
  EXPECT_EQ(FocusName(*form_), "Edit1");
  PressKey(*form_, form_->Control("Edit1"), VK_TAB, /*shift=*/true);
  EXPECT_EQ(FocusName(*form_), "Memo1");
  EXPECT_EQ(TextOf(memo_), L"kept as it is");
}

TEST_F(WindowMemo, TheLogKeepsItsNewestLinesWithTheLastInView) {
  EXPECT_EQ(AppendLines(1000, 100), 900u);
  EXPECT_EQ(SendMessageW(memo_, EM_GETLINECOUNT, 0, 0), 100);
  std::vector<wchar_t> first(32);
  *reinterpret_cast<WORD*>(first.data()) = 32;
  const auto copied = SendMessageW(memo_, EM_GETLINE, 0, reinterpret_cast<LPARAM>(first.data()));
  EXPECT_EQ(std::wstring(first.data(), static_cast<std::size_t>(copied)), L"line 900");
  const auto top = static_cast<int>(SendMessageW(memo_, EM_GETFIRSTVISIBLELINE, 0, 0));
  EXPECT_EQ(top, 100 - RowsInView());
  // The wheel scrolls back three lines a notch. Scrolled up, the view stays on the text it
  // shows as the next line comes and the oldest goes: one line higher.
  PostMessageW(memo_, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
  PumpPending(form_.get());
  EXPECT_EQ(SendMessageW(memo_, EM_GETFIRSTVISIBLELINE, 0, 0), top - 3);
  AppendLines(1, 100);
  EXPECT_EQ(SendMessageW(memo_, EM_GETFIRSTVISIBLELINE, 0, 0), top - 4);
}

TEST_F(WindowMemo, EditMessagesAnswerAsAnEditDoes) {
  SetWindowTextW(memo_, L"ab\r\ncd");
  EXPECT_EQ(SendMessageW(memo_, WM_GETTEXTLENGTH, 0, 0), 6);
  EXPECT_EQ(SendMessageW(memo_, EM_LINEINDEX, 1, 0), 4);
  EXPECT_EQ(SendMessageW(memo_, EM_LINEINDEX, 2, 0), -1);
  EXPECT_EQ(SendMessageW(memo_, EM_LINEFROMCHAR, 5, 0), 1);
  EXPECT_EQ(SendMessageW(memo_, EM_LINELENGTH, 4, 0), 2);
  SendMessageW(memo_, EM_SETSEL, 1, 5);
  EXPECT_EQ(Selection(), (std::pair<DWORD, DWORD>{1, 5}));
  SendMessageW(memo_, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"X"));
  EXPECT_EQ(TextOf(memo_), L"aXd");
  wchar_t small[3] = {L'#', L'#', L'#'};
  EXPECT_EQ(SendMessageW(memo_, WM_GETTEXT, 3, reinterpret_cast<LPARAM>(small)), 2);
  EXPECT_EQ(std::wstring(small), L"aX");
  SendMessageW(memo_, EM_SETSEL, 0, -1);
  EXPECT_EQ(Selection(), (std::pair<DWORD, DWORD>{0, 3}));
  // Read-only: typing leaves the text alone.
  SendMessageW(memo_, EM_SETREADONLY, TRUE, 0);
  EXPECT_NE(GetWindowLongPtrW(memo_, GWL_STYLE) & ES_READONLY, 0);
  SetFocus(memo_);
  Type(L"z\b");
  EXPECT_EQ(TextOf(memo_), L"aXd");
}

TEST_F(WindowMemo, PastTheTextAndPastAWordTheAnswersAreAnEditsOwn) {
  SetWindowTextW(memo_, L"ab\r\ncd");
  EXPECT_EQ(SendMessageW(memo_, EM_LINELENGTH, 6, 0), 2);  // at the end: the last line's
  EXPECT_EQ(SendMessageW(memo_, EM_LINELENGTH, 7, 0), 0);  // past it: none
  SendMessageW(memo_, EM_SETSEL, 4, 6);
  EXPECT_EQ(SendMessageW(memo_, EM_GETSEL, 0, 0), static_cast<LRESULT>(MAKELRESULT(4, 6)));
  // Offsets beyond 65,535: -1 for the result, the exact offsets through the pointers.
  SetWindowTextW(memo_, std::wstring(70000, L'x').c_str());
  SendMessageW(memo_, EM_SETSEL, 2, 69000);
  DWORD start = 0;
  DWORD end = 0;
  EXPECT_EQ(SendMessageW(memo_, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                         reinterpret_cast<LPARAM>(&end)),
            -1);
  EXPECT_EQ(start, 2u);
  EXPECT_EQ(end, 69000u);
}

TEST_F(WindowMemo, SelectAllCopyAndPasteGoThroughTheClipboard) {
  SetWindowTextW(memo_, L"one\r\ntwo");
  SetFocus(memo_);
  Type(std::wstring(1, wchar_t{0x01}));  // Ctrl+A
  EXPECT_EQ(Selection(), (std::pair<DWORD, DWORD>{0, 8}));
  Type(std::wstring(1, wchar_t{0x03}));  // Ctrl+C
  ASSERT_TRUE(OpenClipboard(nullptr));
  HANDLE data = GetClipboardData(CF_UNICODETEXT);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(GlobalLock(data))), L"one\r\ntwo");
  GlobalUnlock(data);
  CloseClipboard();
  Type(std::wstring(1, wchar_t{0x18}));  // Ctrl+X
  EXPECT_EQ(TextOf(memo_), L"");
  Type(L"> ");
  Type(std::wstring(1, wchar_t{0x16}));  // Ctrl+V
  EXPECT_EQ(TextOf(memo_), L"> one\r\ntwo");
  EXPECT_EQ(SendMessageW(memo_, EM_GETLINECOUNT, 0, 0), 2);
}

// --- the operator's place while lines arrive ---------------------------------------------

TEST_F(WindowMemo, ASelectionMadeWithShiftAndTheArrowsStaysWhileLinesArrive) {
  LogLines(0, 99);
  SetFocus(memo_);
  PressKey(*form_, memo_, VK_UP, /*shift=*/true);
  PressKey(*form_, memo_, VK_UP, /*shift=*/true);
  const auto selection = Selection();
  const std::size_t top = FirstVisible();
  ASSERT_EQ(SendMessageW(memo_, EM_LINEFROMCHAR, selection.first, 0), 97);
  ASSERT_EQ(top, 100u - static_cast<std::size_t>(RowsInView()));
  LogLines(100, 119);
  EXPECT_EQ(Selection(), selection);
  EXPECT_EQ(FirstVisible(), top);
  // Nothing selected and the end in view again: the log follows its end.
  PressKey(*form_, memo_, VK_END, /*shift=*/false, /*control=*/true);
  LogLines(120, 129);
  const auto end = static_cast<DWORD>(TextOf(memo_).size());
  EXPECT_EQ(Selection(), (std::pair<DWORD, DWORD>{end, end}));
  EXPECT_EQ(FirstVisible(), 130u - static_cast<std::size_t>(RowsInView()));
}

TEST_F(WindowMemo, ScrolledUpWithTheWheelTheViewAndTheCaretStayWhileLinesArrive) {
  LogLines(0, 99);
  SetFocus(memo_);
  const std::size_t bottom = FirstVisible();
  ASSERT_EQ(bottom, 100u - static_cast<std::size_t>(RowsInView()));
  Wheel(1);
  ASSERT_EQ(FirstVisible(), bottom - 3);
  const auto caret = Selection();
  LogLines(100, 109);
  EXPECT_EQ(FirstVisible(), bottom - 3);
  EXPECT_EQ(Selection(), caret);
  // Back to the end (Ctrl+End): the next lines are followed.
  PressKey(*form_, memo_, VK_END, /*shift=*/false, /*control=*/true);
  ASSERT_EQ(FirstVisible(), 110u - static_cast<std::size_t>(RowsInView()));
  LogLines(110, 119);
  EXPECT_EQ(FirstVisible(), 120u - static_cast<std::size_t>(RowsInView()));
  const auto end = static_cast<DWORD>(TextOf(memo_).size());
  EXPECT_EQ(Selection(), (std::pair<DWORD, DWORD>{end, end}));
}

TEST_F(WindowMemo, AKeptSelectionMovesWithItsTextAsOldLinesGoAndIsClippedWithThem) {
  AppendLines(20, 20);
  SetFocus(memo_);
  PressKey(*form_, memo_, VK_HOME, /*shift=*/false, /*control=*/true);
  for (int i = 0; i < 5; ++i) PressKey(*form_, memo_, VK_DOWN);
  PressKey(*form_, memo_, VK_DOWN, /*shift=*/true);
  PressKey(*form_, memo_, VK_DOWN, /*shift=*/true);
  ASSERT_EQ(SelectedText(), L"line 5\r\nline 6\r\n");
  EXPECT_EQ(AppendLines(3, 20), 3u);  // "line 0" to "line 2" go
  EXPECT_EQ(SelectedText(), L"line 5\r\nline 6\r\n");
  EXPECT_EQ(Selection().first, 2u * 8u);
  EXPECT_EQ(AppendLines(3, 20), 3u);  // "line 3" to "line 5": the selection keeps "line 6"
  EXPECT_EQ(SelectedText(), L"line 6\r\n");
  EXPECT_EQ(Selection().first, 0u);
  EXPECT_EQ(AppendLines(2, 20), 2u);  // the rest of it goes: nothing is left selected
  EXPECT_EQ(Selection(), (std::pair<DWORD, DWORD>{0, 0}));
}

}  // namespace
