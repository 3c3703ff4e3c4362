// The window against what comes from outside its own code: a message another process sends
// the event log. The window and its memo stay as they were.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FakeDevice.h"
#include "MemoControl.h"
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
  std::wstring path(MAX_PATH, L'\0');
  path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
  path.resize(path.find_last_of(L"\\/") + 1);
  return path + Wide(CORVALA_MESSAGE_SENDER);
}

// Has another process send window one message, while this thread takes its messages (a
// message sent from another process is handled only there); the sender's exit code, or
// nothing when it did not run to its end.
std::optional<DWORD> SendFromAnotherProcess(TForm1& form, HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam) {
  std::wstring command = L"\"" + SenderPath() + L"\" " + Hex(reinterpret_cast<UINT_PTR>(window)) +
                         L" " + Hex(message) + L" " + Hex(wParam) + L" " +
                         Hex(static_cast<UINT_PTR>(lParam));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                     &startup, &started) == FALSE) {
    ADD_FAILURE() << "the sender did not start: error " << GetLastError();
    return std::nullopt;
  }
  const UniqueHandle process(started.hProcess);
  const UniqueHandle thread(started.hThread);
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
    memo_ = form_->Memo1;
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

}  // namespace
