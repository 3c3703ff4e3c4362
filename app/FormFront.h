// What every window of the form does alike over its core: the lifecycle and the event log
// forwarded, the board list's click and Timer3's tick with the selected line, and each
// button's command with the texts of the edits it reads. A window derives from it, answers
// the two reads of its controls, and makes the core once its view exists.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "CheckOutCore.h"
#include "FormCore.h"

class EventLogQueue;
class FormView;
struct FormCommand;

class FormFront {
 public:
  FormFront(const FormFront&) = delete;
  FormFront& operator=(const FormFront&) = delete;

  // Creation, close and the program's end, as TForm1Core::FormCreate, FormClose and
  // Shutdown describe them.
  void FormCreate();
  void FormClose();
  void Shutdown();

  // Appends a line to the event log through the same ordered queue as the switch events.
  // Any thread.
  void AppendLogLine(const std::string& line);
  // Shows every event-log line queued so far (tests and benchmarks; the event loop does it
  // by itself).
  void DrainLogNow();
  // The queue behind the event log (shared with the registry's sink).
  const std::shared_ptr<EventLogQueue>& LogQueue() const;

  // The board list's selected line, -1 when none is selected.
  virtual int SelectedIndex() const = 0;
  // Rebuilds the details of the selected board; nothing when none is selected.
  void ListBox1Click();
  void Timer3Timer();

  // --- board check-out (one window per board, opened from the board list) ---
  // The board of that board-list line; none for no board's line. A window keeps one check-out
  // per line (CheckOutBoard::line), whatever the board's handle.
  std::optional<CheckOutBoard> CheckOutBoardAt(int index) const;
  // A check-out's core for the board, over the form's library and its switch events; the
  // view must outlive it. Every check-out closes before the form closes its library.
  std::unique_ptr<CheckOutCore> MakeCheckOut(CheckOutView& view, CheckOutBoard board) const;
  // Whether "Seen" and "Not seen" go on to the next step, as the operator last chose it in a
  // check-out: the next ones open with it for as long as the form lives. A check-out holds
  // the form only as const, and the choice is no state of the form's own.
  void RememberAdvanceAfterMark(bool on) const { advanceAfterMark_ = on; }

 protected:
  FormFront() = default;
  virtual ~FormFront();

  // From the window's constructor, once view exists; view must outlive the core.
  void MakeCore(FormView& view, TForm1Options options);
  // From the window's destructor, while every control still exists: closes the log queue and
  // a library the core loaded.
  void DestroyCore();
  bool HasCore() const { return core_ != nullptr; }
  TForm1Core& Core() const { return *core_; }

  // Runs the command with the selected line and the texts of its edits.
  void RunCommand(const FormCommand& command);
  // The 8-bit text of the edit of that designer name; "" for none.
  virtual std::string FieldText(const char* name) const = 0;
  // Told after the details were rebuilt for index (after they were cleared; also when the
  // report then failed).
  virtual void OnDetailsRebuilt(int index);

 private:
  std::unique_ptr<TForm1Core> core_;
  mutable bool advanceAfterMark_ = true;
};
