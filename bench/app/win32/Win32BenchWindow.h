// The benchmark driver for the Win32 window: the thread's message loop run by the benchmark
// itself (a stall is the longest one message took to dispatch), the controls by their designer
// names, and every change of Memo1's text seen where the window makes it.
#pragma once

#include <windows.h>

#include <memory>

#include "BenchWindow.h"
#include "CorvalaAPI.h"
#include "Unit1.h"

namespace window_bench {

class MemoWatch;

class Win32BenchWindow : public BenchWindow {
 public:
  Win32BenchWindow();
  ~Win32BenchWindow() override;

  bool Open(TForm1Options options) override;
  void Close() override;

  int BoardCount() override;
  void SelectBoard(int row) override;
  void SetText(const std::string& control, const std::string& text) override;
  void Click(const std::string& button) override;
  QueuedClick QueuedClickSeconds(const std::string& button) override;

  void RunFor(int ms) override;
  void Run(const std::function<bool()>& done, std::int64_t timeoutMs) override;
  std::string RunNote() const override;
  void RunTimingStalls(const std::function<bool()>& done, std::int64_t timeoutMs,
                       const std::function<void()>& everyTurn) override;
  double LongestStallMs() const override;
  std::string StallNote() const override;

  void WatchLog(std::function<void(const std::string&)> onAppended) override;
  std::vector<std::string> LogLines() override;
  std::size_t DroppedLines() override;
  std::size_t PendingLines() override;
  bool OpenCheckOut(int row) override;
  std::uint64_t CheckOutEvents() override;
  std::uint64_t CheckOutMapPaints() override;

  // The control of that designer name (for what only this window has).
  HWND Control(const std::string& name) const;

 private:
  // Dispatches the thread's messages until done() or timeoutMs; keeps the longest dispatch.
  // A posted click message runs onClick in place of a dispatch.
  void Loop(const std::function<bool()>& done, std::int64_t timeoutMs,
            const std::function<void()>& everyTurn, const std::function<void()>& onClick = {});

  std::unique_ptr<TForm1> form_;
  std::unique_ptr<MemoWatch> watch_;
  std::int64_t maxDispatchNs_ = 0;
  int checkOut_ = -1;            // the board line whose check-out OpenCheckOut opened
  UINT maxDispatchMessage_ = 0;  // the message that took longest
};

}  // namespace window_bench
