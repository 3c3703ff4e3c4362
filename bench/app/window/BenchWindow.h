// What a window benchmark does to the console's window, the same for the Qt and the Win32
// window: each window's benchmark programs link one driver that does it with that window's
// event loop and controls, so one measuring code serves both windows. Controls are named as
// the window's designer named them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FormCore.h"

namespace window_bench {

class BenchWindow {
 public:
  virtual ~BenchWindow() = default;

  // Creates the window, runs FormCreate, shows it and lets it settle, as the program opens
  // it; false when it did not come on screen.
  virtual bool Open(TForm1Options options) = 0;
  // Closes the window as the operator would and destroys it.
  virtual void Close() = 0;

  // The board list's line count.
  virtual int BoardCount() = 0;
  // Selects line row of the board list, the board's details shown as after a click.
  virtual void SelectBoard(int row) = 0;
  // Puts text into the control at once (no typing).
  virtual void SetText(const std::string& control, const std::string& text) = 0;
  // Clicks the button; its handler has run on return.
  virtual void Click(const std::string& button) = 0;
  // Queues a click on the button behind what the UI thread has waiting and runs the event loop
  // until that click's handler has returned: the seconds from the queueing until then, and of
  // those the wait until the event loop took the click up (the rest is the click itself).
  struct QueuedClick {
    double seconds = 0;
    double waitSeconds = 0;
  };
  virtual QueuedClick QueuedClickSeconds(const std::string& button) = 0;

  // Runs the event loop for about ms milliseconds.
  virtual void RunFor(int ms) = 0;
  // Runs the event loop until done() holds or timeoutMs passes; done() is checked after each
  // text the window puts into Memo1 and at least every 10 ms.
  virtual void Run(const std::function<bool()>& done, std::int64_t timeoutMs) = 0;
  // What the window tells of the last Run after the UI thread's load ("; ..."); may be empty.
  virtual std::string RunNote() const = 0;
  // Run, also timing how long the UI thread stays away from its event loop (which may cost it
  // a little). everyTurn is called between events, at least about every millisecond while the
  // loop is free.
  virtual void RunTimingStalls(const std::function<bool()>& done, std::int64_t timeoutMs,
                               const std::function<void()>& everyTurn) = 0;
  // The longest the UI thread stayed away from its event loop in the last RunTimingStalls, in
  // ms.
  virtual double LongestStallMs() const = 0;
  // What the window tells of that stall after the figure (", message 0x0113"); may be empty.
  virtual std::string StallNote() const = 0;

  // After each text the window puts into Memo1, onAppended gets Memo1's last line (the window
  // appends at the end). Replaces the one before; an empty function stops watching.
  virtual void WatchLog(std::function<void(const std::string&)> onAppended) = 0;
  // Every line of Memo1; none when it is empty.
  virtual std::vector<std::string> LogLines() = 0;
  // Lines the log queue dropped before they were shown.
  virtual std::size_t DroppedLines() = 0;
  // Lines the log queue holds, not shown yet.
  virtual std::size_t PendingLines() = 0;

  // --- the board check-out
  // Opens the check-out of board-list line row and returns once it is on screen; false when
  // it did not come (or this window has none).
  virtual bool OpenCheckOut(int row) = 0;
  // The open check-out's count of switch events heard, and how often its map was painted.
  virtual std::uint64_t CheckOutEvents() = 0;
  virtual std::uint64_t CheckOutMapPaints() = 0;
};

// The driver of the window this benchmark program is built for.
std::unique_ptr<BenchWindow> MakeBenchWindow();

}  // namespace window_bench
