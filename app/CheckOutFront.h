// What every board check-out window does alike over its core: a command run with what the
// status line then says, a field's edit applied or refused, which buttons are on, the lines
// of the switches, the walk and the analog input shown when they change, the report copied
// and saved. A window derives from it, makes its timers, calls MakeCore, makes its controls,
// calls Start, and answers the reads and writes of its controls below with its toolkit.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "CheckOutControls.h"
#include "CheckOutCore.h"
#include "CheckOutView.h"

class FormFront;

// The window's lines of text, by what they show.
enum class CheckOutLine { Summary, Legend, Walk, Analog, Status };
inline constexpr std::size_t kCheckOutLines = 5;

class CheckOutFront : protected CheckOutView {
 public:
  CheckOutFront(const CheckOutFront&) = delete;
  CheckOutFront& operator=(const CheckOutFront&) = delete;

  CheckOutCore& Core() { return *core_; }
  const CheckOutCore& Core() const { return *core_; }

  // Runs a command as its button does: "Save report…" asks for the file first; the status
  // line then says why the command could not run, "Report copied." or "Report saved to …"
  // (after a failed save, that it failed), or nothing.
  void Run(CheckOutCommand command);
  // The operator is done with a field (Enter, or the focus left it): its text applied to the
  // core, or refused in the status line and put back as the core has it (the brightness
  // levels are kept as typed, so they can be mended).
  void FieldEdited(CheckOutField field);
  // Enter in a field: the field applied as above, then the focus where the command keys work.
  void FieldEntered(CheckOutField field);
  // Ctrl+Z outside a field: the last reset undone, said in the status line.
  void UndoReset();
  // The frame timer's work: the switch lines and the map, when the coverage moved.
  void ShowSwitches();
  // The operator ticked or cleared "Stay on the step after a mark": applied to the core and
  // remembered for the check-outs opened later.
  void StayOnMarkToggled();

 protected:
  CheckOutFront() = default;
  // The window has closed the check-out by then (Core().Close()).
  ~CheckOutFront() override;

  // From the window's constructor once its timers exist (the core may set them at once): the
  // check-out of the board over the form's library.
  void MakeCore(const FormFront& form, CheckOutBoard board);
  bool HasCore() const { return core_ != nullptr; }
  // Once every control exists: the fields' texts, which commands are on, and every line.
  void Start();

  // --- the window's controls, in its toolkit; every text is UTF-8
  virtual std::string FieldText(CheckOutField field) const = 0;
  virtual void SetFieldText(CheckOutField field, const std::string& text) = 0;
  virtual void SetLineText(CheckOutLine line, const std::string& text) = 0;
  virtual void EnableCommand(CheckOutCommand command, bool on) = 0;
  // The focus on the switch map, where every command key works and no field takes letters.
  virtual void FocusCommands() = 0;
  // The analog input's group and all in it; off for a board without one.
  virtual void EnableAnalog(bool on) = 0;
  virtual void RepaintMap() = 0;
  // The output map (OutputMapOf) and its reader's line, when the walk changed.
  virtual void RepaintOutputs(const std::string& readerLine) = 0;
  virtual void RepaintPlot() = 0;
  virtual bool StayOnMarkChecked() const = 0;
  virtual void SetStayOnMarkChecked(bool on) = 0;
  // The report's text to the clipboard, '\n' between lines; false when it could not go.
  virtual bool PutOnClipboard(const std::string& text) = 0;
  // The file "Save report…" writes, as the operator chose it; empty for none.
  virtual std::string AskSavePath() = 0;
  // The rest of what the core asks (SetWalkTimer, SetAnalogTimer, ShowSaveError) is the
  // window's CheckOutView.

 private:
  void WalkChanged() final;
  void AnalogChanged() final;
  void CopyToClipboard(const std::string& text) final;
  void ShowWalk();
  void ShowAnalog();
  void SaveReport();
  // A line's text, set only when it changed (a label may repaint on every set).
  void ShowLine(CheckOutLine line, std::string text);

  std::unique_ptr<CheckOutCore> core_;
  const FormFront* form_ = nullptr;
  BOARDCAPS caps_{};
  bool started_ = false;
  std::uint64_t shownVersion_ = ~std::uint64_t{0};
  std::array<std::string, kCheckOutLines> shownLines_;  // by CheckOutLine; the status is not kept
  // A field's text once its edit was handled: the same edit told again (Enter, then the focus
  // leaving) is handled once.
  std::map<CheckOutField, std::string> settledFields_;
};
