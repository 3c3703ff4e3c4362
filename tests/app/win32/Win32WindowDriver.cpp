// The window driver for the Win32 window: input posted to the controls' queue (WM_CHAR typing,
// mouse messages on the board list), BM_CLICK on the buttons, and the window's own message
// box answered from another thread.
#include <windows.h>

#include <memory>
#include <utility>

#include "UiTimer.h"
#include "Unit1.h"
#include "Win32TestWindow.h"
#include "WindowDriver.h"

namespace window_test {
namespace {

class Win32BoxAnswer : public BoxAnswer {
 public:
  SeenBox Result() override {
    const win32_test::SeenBox box = presser_.Result();
    SeenBox seen;
    seen.seen = box.seen;
    seen.title = win32_test::Narrow(box.title);
    seen.text = win32_test::Narrow(box.text);
    // The window's boxes show an icon only for the error report.
    seen.errorIcon = box.hasIcon;
    return seen;
  }

 private:
  win32_test::BoxPresser presser_;
};

class Win32WindowDriver : public WindowDriver {
 public:
  ~Win32WindowDriver() override { Close(); }

  void Open(TForm1Options options, bool realBoxes) override {
    if (realBoxes) {
      options.errorBox = [this](const std::string& t) {
        TForm1::ShowErrorBox(form_->Handle(), win32_test::Wide(t));
      };
      options.errorReport = [this](const std::string& t) {
        TForm1::ShowDefaultErrorReport(form_->Handle(), win32_test::Wide(t));
      };
    }
    form_ = std::make_unique<TForm1>(std::move(options));
    form_->FormCreate();
    form_->Show();
    win32_test::PumpPending(form_.get());
  }

  void Close() override {
    if (form_ && form_->Handle() != nullptr) SendMessageW(form_->Handle(), WM_CLOSE, 0, 0);
    if (!form_) return;
    form_.reset();
    win32_test::PumpPending(nullptr);
  }

  void Click(const std::string& button) override {
    HWND control = form_->Control(button);
    ASSERT_NE(control, nullptr) << button;
    SendMessageW(control, BM_CLICK, 0, 0);
    win32_test::PumpPending(form_.get());
  }

  void Type(const std::string& edit, const std::string& text) override {
    HWND control = form_->Control(edit);
    ASSERT_NE(control, nullptr) << edit;
    win32_test::TypeInto(*form_, control, win32_test::Wide(text));
  }

  std::string TextOf(const std::string& control) override {
    HWND window = form_->Control(control);
    if (window == nullptr) {
      ADD_FAILURE() << "no control " << control;
      return {};
    }
    return win32_test::Narrow(win32_test::TextOf(window));
  }

  std::vector<std::string> BoardLines() override {
    std::vector<std::string> lines;
    for (const std::wstring& line : win32_test::ListLines(form_->Control("ListBox1")))
      lines.push_back(win32_test::Narrow(line));
    return lines;
  }

  void ClickBoard(int row) override {
    win32_test::ClickListRow(*form_, form_->Control("ListBox1"), row);
  }

  int SelectedBoard() override { return form_->SelectedIndex(); }

  std::vector<std::string> LogLines() override {
    form_->DrainLogNow();
    std::vector<std::string> lines;
    for (const std::wstring& line : win32_test::LinesOf(form_->Control("Memo1")))
      lines.push_back(win32_test::Narrow(line));
    return lines;
  }

  std::unique_ptr<BoxAnswer> AnswerNextBox() override { return std::make_unique<Win32BoxAnswer>(); }
  std::string BoxTitle() override { return win32_test::Narrow(TForm1::ApplicationTitle()); }

  bool LedTimerEnabled() override { return form_->Timer3->Enabled(); }
  bool LedTimerActive() override { return form_->Timer3->Active(); }
  int LedTimerInterval() override { return form_->Timer3->Interval(); }

  bool PumpUntil(const std::function<bool()>& done, int timeoutMs) override {
    return win32_test::PumpUntil(form_.get(), done, timeoutMs);
  }
  void PumpFor(int ms) override { win32_test::PumpFor(form_.get(), ms); }

 private:
  std::unique_ptr<TForm1> form_;
};

}  // namespace

std::unique_ptr<WindowDriver> MakeWindowDriver() {
  return std::make_unique<Win32WindowDriver>();
}

}  // namespace window_test
