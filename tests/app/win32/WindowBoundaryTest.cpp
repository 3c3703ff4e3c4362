// The window against what comes from outside its own code: a message another process sends
// the event log, a creation message sent again to a window that exists, and memory running
// out in the middle of a message. Each time the window and its memo stay as they were.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "CappedMemory.h"
#include "FakeDevice.h"
#include "LogMemo.h"
#include "StartedProcess.h"
#include "SupportCaps.h"
#include "Win32TestWindow.h"
#include "WinHandles.h"

using namespace win32_test;

namespace {

std::wstring Hex(UINT_PTR value) {
  wchar_t text[2 * sizeof value + 1] = {};
  swprintf(text, sizeof text / sizeof text[0], L"%llx", static_cast<unsigned long long>(value));
  return text;
}

// The message sender's path: beside this test program.
std::wstring SenderPath() {
  return PathBesideThisProgram(Wide(CORVALA_MESSAGE_SENDER));
}

// Has another process send window one message, while this thread takes its messages (a
// message sent from another process is handled only there); the sender's exit code, or
// nothing when it did not run to its end.
std::optional<DWORD> SendFromAnotherProcess(TForm1& form, HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam) {
  const UniqueHandle process =
      StartProcess(L"\"" + SenderPath() + L"\" " + Hex(reinterpret_cast<UINT_PTR>(window)) + L" " +
                   Hex(message) + L" " + Hex(wParam) + L" " + Hex(static_cast<UINT_PTR>(lParam)))
          .process;
  if (!process) {
    ADD_FAILURE() << "the sender did not start: error " << GetLastError();
    return std::nullopt;
  }
  const bool ended = PumpUntil(
      &form, [&] { return WaitForSingleObject(process.Get(), 0) == WAIT_OBJECT_0; }, 120000);
  if (!ended) {
    TerminateProcess(process.Get(), 1);
    return std::nullopt;
  }
  DWORD code = 0;
  GetExitCodeProcess(process.Get(), &code);
  return code;
}

class WindowBoundary : public RecordedWindow {
 protected:
  void SetUp() override {
    OpenWindow(Options());
    memo_ = form_->Control("Memo1");
  }

  static TForm1Options Options() {
    TForm1Options options;
    options.table = &FakeDevice::Table();
    return options;
  }
  void Log(const std::string& line) {
    form_->AppendLogLine(line);
    form_->DrainLogNow();
  }
  std::pair<DWORD, DWORD> Selection(HWND memo) const {
    DWORD start = 0;
    DWORD end = 0;
    SendMessageW(memo, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return {start, end};
  }

  FakeDevice fake_;
  HWND memo_ = nullptr;
};

// --- a message from another process ---------------------------------------------------------

// What another process puts in lParam of a message in the memo's own range (WM_USER + 0x100):
// an address that means something in this process, or one that means nothing anywhere.
struct ForeignAppendRow {
  const char* name;
  bool intoThisProcess;
};

class WindowForeignAppend : public WindowBoundary,
                            public testing::WithParamInterface<ForeignAppendRow> {};

TEST_P(WindowForeignAppend, PutsNothingInTheLogWhichGoesOnAsBefore) {
  Log("kept");
  const std::wstring before = TextOf(memo_);
  static const wchar_t kPlanted[] = L"planted by another process";
  const LPARAM address = GetParam().intoThisProcess ? reinterpret_cast<LPARAM>(kPlanted) : 1;

  EXPECT_EQ(SendFromAnotherProcess(*form_, memo_, WM_USER + 0x100, 0, address), 0u);

  EXPECT_EQ(TextOf(memo_), before);
  Log("after");
  EXPECT_EQ(LinesOf(memo_), (std::vector<std::wstring>{L"kept", L"after"}));
}

INSTANTIATE_TEST_SUITE_P(Rows, WindowForeignAppend,
                         testing::Values(ForeignAppendRow{"AnAddressOfThisProcess", true},
                                         ForeignAppendRow{"AddressOne", false}),
                         [](const testing::TestParamInfo<ForeignAppendRow>& p) {
                           return std::string(p.param.name);
                         });

// --- a creation message sent again ----------------------------------------------------------

TEST_F(WindowBoundary, ASecondCreationMessageIsRefusedAndTheMemoKeepsItsText) {
  SetWindowTextW(memo_, L"one\r\ntwo");
  SendMessageW(memo_, EM_SETSEL, 1, 6);
  CREATESTRUCTW create{};
  create.lpszName = L"replaced";
  create.lpszClass = kLogMemoClass;
  create.hwndParent = form_->Handle();

  EXPECT_EQ(SendMessageW(memo_, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&create)), FALSE);

  EXPECT_EQ(TextOf(memo_), L"one\r\ntwo");
  EXPECT_EQ(Selection(memo_), (std::pair<DWORD, DWORD>{1, 6}));
  Log("after");
  EXPECT_EQ(LinesOf(memo_), (std::vector<std::wstring>{L"one", L"two", L"after"}));
}

TEST_F(WindowBoundary, ASecondCreationMessageIsRefusedAndTheWindowStaysWithItsForm) {
  TForm1 other(Options());
  HWND otherWindow = other.Handle();
  CREATESTRUCTW create{};
  create.lpCreateParams = &other;

  EXPECT_EQ(SendMessageW(form_->Handle(), WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&create)),
            FALSE);

  EXPECT_EQ(other.Handle(), otherWindow);
  Log("still this form's");
  EXPECT_EQ(LinesOf(memo_), (std::vector<std::wstring>{L"still this form's"}));
}

// --- a handler that throws -----------------------------------------------------------------

// The detail view's observer throws after each rebuild: from the board list's procedure on a
// click, from the form's on a key (the list tells the form LBN_SELCHANGE).
TEST_F(WindowBoundary, AHandlerThatThrowsEndsInItsWindowProcedureAndTheWindowGoesOn) {
  CloseWindow();
  fake_.boards = {{"A", 1, MakeCaps(1, 2, 3)}, {"B", 2, MakeCaps(4, 5, 6)}};
  OpenWindow(Options());
  std::vector<int> rebuilt;
  form_->onDetailsRebuilt = [&](int row) {
    rebuilt.push_back(row);
    throw std::runtime_error("from the observer");
  };

  EXPECT_NO_THROW(ClickListRow(*form_, form_->Control("ListBox1"), 0));
  EXPECT_NO_THROW(PressKey(*form_, form_->Control("ListBox1"), VK_DOWN));

  EXPECT_EQ(rebuilt, (std::vector<int>{0, 1}));
  EXPECT_EQ(form_->SelectedIndex(), 1);
  EXPECT_EQ(FocusName(*form_), "ListBox1");
}

// --- memory running out in a message --------------------------------------------------------

struct PasteRow {
  const char* name;
  DWORD selectFrom;
  DWORD selectTo;
  const wchar_t* before;  // the clipboard text: before, a huge line, after
  const wchar_t* after;
};

// A memo on its own whose lines come from memory that holds no single block over kCap, and
// a clipboard text larger than that.
class WindowHugePaste : public testing::TestWithParam<PasteRow> {
 protected:
  static constexpr std::size_t kCap = 1 << 20;

  void SetUp() override {
    ASSERT_TRUE(RegisterLogMemo(GetModuleHandleW(nullptr)));
    const DefaultMemory lines(&capped_);
    memo_ = CreateWindowExW(0, kLogMemoClass, L"", WS_POPUP | ES_MULTILINE, 0, 0, 200, 100, nullptr,
                            nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(memo_, nullptr);
  }
  void TearDown() override {
    if (memo_ != nullptr) DestroyWindow(memo_);
  }
  // Owned by the memo: a clipboard emptied with no owner takes no data.
  void PutOnClipboard(const std::wstring& text) const {
    ASSERT_TRUE(OpenClipboard(memo_));
    EmptyClipboard();
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    ASSERT_NE(memory, nullptr);
    std::memcpy(GlobalLock(memory), text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    GlobalUnlock(memory);
    if (SetClipboardData(CF_UNICODETEXT, memory) == nullptr) GlobalFree(memory);
    CloseClipboard();
  }

  CappedMemory capped_{kCap};
  HWND memo_ = nullptr;
};

TEST_P(WindowHugePaste, LeavesTheMemoAsItWasAndStillPasting) {
  const PasteRow& row = GetParam();
  SetWindowTextW(memo_, L"one\r\ntwo\r\nthree");
  SendMessageW(memo_, EM_SETSEL, row.selectFrom, row.selectTo);
  DWORD from = 0;
  DWORD to = 0;
  SendMessageW(memo_, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
  PutOnClipboard(row.before + std::wstring(kCap, L'x') + row.after);

  EXPECT_NO_THROW(SendMessageW(memo_, WM_PASTE, 0, 0));

  EXPECT_EQ(TextOf(memo_), L"one\r\ntwo\r\nthree");
  DWORD fromAfter = 0;
  DWORD toAfter = 0;
  SendMessageW(memo_, EM_GETSEL, reinterpret_cast<WPARAM>(&fromAfter),
               reinterpret_cast<LPARAM>(&toAfter));
  EXPECT_EQ(fromAfter, from);
  EXPECT_EQ(toAfter, to);
  PutOnClipboard(L"+");
  SendMessageW(memo_, EM_SETSEL, 0, 0);
  SendMessageW(memo_, WM_PASTE, 0, 0);
  EXPECT_EQ(TextOf(memo_), L"+one\r\ntwo\r\nthree");
}

INSTANTIATE_TEST_SUITE_P(
    Rows, WindowHugePaste,
    testing::Values(PasteRow{"AtTheCaret", 5, 5, L"", L""},
                    PasteRow{"AsLinesOverASelectionAcrossLines", 1, 12, L"a\r\n", L"\r\nb"}),
    [](const testing::TestParamInfo<PasteRow>& p) { return std::string(p.param.name); });

}  // namespace
