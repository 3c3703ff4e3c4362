// The console's window without any window: lifecycle, details, commands, LED test and event log.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "LedBlink.h"

class DeviceLibrary;
class EventLogQueue;
class FormView;
class SwitchTap;
struct DeviceTable;

// Where the form gets its device library and how it puts messages in front of the operator.
// The defaults are the real program's: the library found by the platform's search, and the
// window's modal boxes.
struct TForm1Options {
  // A table to use instead of loading the device library (a recording fake, or the table of
  // a library the caller loaded). It must outlive the form's last library call (FormClose).
  const DeviceTable* table = nullptr;
  // Load this file instead of the platform's library name (when no table is given).
  std::string libraryFile;
  // Told the file of the device library once it is loaded (the program names it on its
  // standard error).
  std::function<void(const std::string&)> libraryLoaded;
  // Replaces the view's error box of the board loading.
  std::function<void(const std::string&)> errorBox;
  // Replaces the view's default error report of a failed handler; gets the message as thrown.
  std::function<void(const std::string&)> errorReport;
  // The shared-memory name the simulator link looks for; empty for the published name
  // (tests give each run a name of its own).
  std::string simulatorLinkName;
  // How long the event log gathers lines after the first of a batch before it shows them
  // (0: at once).
  int logCoalesceMs = 10;
  // The most lines one slice of the event-log drain shows.
  int logSliceLines = 500;
  // The time one drain may take before it hands the rest to a later turn of the event loop.
  int logDrainBudgetMs = 8;
  // The drain's clock in nanoseconds (tests); empty: the steady clock.
  std::function<std::int64_t()> drainClockNs;
};

// The default error report's text: the message with a final "." unless it has one. For the
// 8-bit text of the core and for a window's own text alike.
template <class Text>
Text WithFinalStop(Text message) {
  if (message.size() == 0 || message.back() != '.') message.push_back('.');
  return message;
}
inline std::string WithFinalStop(const char* message) {
  return WithFinalStop(std::string(message));
}

// One per window. The window forwards each event with what the event needs from its controls
// (the selected board-list line, -1 for none, and the edit texts as 8-bit text).
class TForm1Core {
 public:
  // view must outlive this object.
  TForm1Core(FormView& view, TForm1Options options);
  // Closes the log queue first; a library this form loaded itself is then closed (FormClose),
  // also when the window goes away without having been closed.
  ~TForm1Core();
  TForm1Core(const TForm1Core&) = delete;
  TForm1Core& operator=(const TForm1Core&) = delete;

  // Loads the device library (or takes the given table) and the boards, then tries the
  // simulator link. Runs once.
  void FormCreate();
  // Stops Timer3, unbinds every board in registry order, then closes the library. Runs once,
  // and only after FormCreate.
  void FormClose();
  // The program's end, after its event loop: FormClose unless the window's close has run it,
  // then the registry is emptied. A library that calls back from now on changes nothing.
  void Shutdown();

  // Rebuilds the details of the selected board: cleared, then built whole and shown.
  void ListBox1Click(int selected);
  void Button1Click(int selected, const std::string& edit1, const std::string& edit2);
  void Button2Click(int selected, const std::string& edit3);
  void Button3Click(int selected, const std::string& edit3);
  void Button4Click(int selected);
  void Button5Click(int selected, const std::string& edit4);
  void Button6Click(int selected, const std::string& edit5);
  void Button7Click(int selected, const std::string& edit5);
  void Button10Click(const std::string& edit6);
  void Timer3Timer(int selected);
  // Timer3 as the view was last told to run it.
  const TimerSettings& Timer3Settings() const { return timer3_; }

  // Appends a line to the event log through the same ordered queue as the switch events.
  // Any thread.
  void AppendLogLine(const std::string& line);
  // A wake posted by PostLogWake has arrived: gathers, or drains at once.
  void LogWake();
  // The gathering time is over.
  void LogGatheringDone();
  // Shows queued lines in slices within the drain budget; posts itself for the rest. Never
  // throws: a batch that cannot be shown for want of memory is lost, the log goes on.
  void DrainLog();
  // Shows every line queued so far (tests and benchmarks; the event loop does it by itself).
  void DrainLogNow();
  // The queue behind the event log (shared with the registry's sink).
  const std::shared_ptr<EventLogQueue>& LogQueue() const { return logQueue_; }
  // The switch events beside the event log, for a board check-out.
  SwitchTap& SwitchEvents() const { return *switchTap_; }
  // The device library's file as loaded; the option's file, or empty, when a table was given.
  std::string LibraryFile() const;

 private:
  // Runs one handler; whatever it throws goes to the default error report and the rest of
  // the handler is skipped.
  void Guarded(const std::function<void()>& handler);
  void ErrorBox(const std::string& text);
  void ErrorReport(const std::string& message);
  void DrainLogSlices();
  std::int64_t NowNs() const;

  FormView& view_;
  TForm1Options options_;
  std::unique_ptr<DeviceLibrary> library_;
  const DeviceTable* table_ = nullptr;
  std::shared_ptr<EventLogQueue> logQueue_;
  std::shared_ptr<SwitchTap> switchTap_;
  TimerSettings timer3_;
  bool gathering_ = false;
  bool created_ = false;
  bool closed_ = false;
};
