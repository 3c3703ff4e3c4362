/*
 * Sits between a check-out window's toolkit controls and its CheckOutCore: commands, field edits,
 * undo and the stay-on-mark box are passed to the core, and the results come back as status texts,
 * enabled buttons and repainted lines. MakeCore must run first, because it sets core_, form_ and
 * caps_. Start then fills the fields and every line and sets started_; before that, each entry
 * point except MakeCore returns at once. Lines keep their last shown text in shownLines_ and are
 * set only when it changes, while the status line is always set. The core reports walk and analog
 * changes back through WalkChanged and AnalogChanged.
 */
#include "CheckOutFront.h"

#include <utility>

#include "FormFront.h"

namespace {

// Strips leading and trailing whitespace; text that is all whitespace, or empty, gives an empty
// string.
std::string Trimmed(const std::string& text) {
  constexpr const char* kSpace = " \t\r\n\f\v";
  const std::size_t first = text.find_first_not_of(kSpace);
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

}  // namespace

CheckOutFront::~CheckOutFront() = default;

void CheckOutFront::MakeCore(const FormFront& form, CheckOutBoard board) {
  // The caps are copied before the board is moved into the core, so Start can still ask which
  // outputs the board has.
  caps_ = board.caps;
  form_ = &form;
  core_ = form.MakeCheckOut(*this, std::move(board));
}

void CheckOutFront::Start() {
  started_ = true;
  // Each field's shown text is recorded as settled, so an edit event that arrives with unchanged
  // text does nothing in FieldEdited.
  for (const CheckOutFieldDesign& design : CheckOutFields()) {
    SetFieldText(design.field, CheckOutFieldText(*core_, design.field));
    settledFields_[design.field] = FieldText(design.field);
  }
  // A walk button is on only when the board has channels of the kind that walk covers.
  for (CheckOutCommand command : kWalkCommands)
    EnableCommand(command, !Channels(caps_, *OutputsWalked(command)).Empty());
  EnableAnalog(core_->HasAnalog());
  SetStayOnMarkChecked(!core_->AdvanceAfterMark());
  // ShowAnalog returns early for a board without analog, so this line keeps the no-analog text for
  // the life of the window.
  if (!core_->HasAnalog()) ShowLine(CheckOutLine::Analog, kNoAnalogText);
  ShowSwitches();
  ShowWalk();
  ShowAnalog();
}

void CheckOutFront::Run(CheckOutCommand command) {
  if (!started_) return;
  if (command == CheckOutCommand::SaveReport) {
    SaveReport();
    return;
  }
  CheckOutInputs inputs;
  inputs.brightnessLevels = FieldText(CheckOutField::BrightnessLevels);
  // An empty string means the command ran; otherwise it holds the reason it was refused, which
  // goes to the status line.
  const std::string refused = RunCheckOutCommand(*core_, command, inputs);
  // Copying says so itself once the clipboard took the report.
  if (command != CheckOutCommand::CopyReport || !refused.empty())
    SetLineText(CheckOutLine::Status, refused);
  if (command == CheckOutCommand::ResetSwitches) {
    // The reset changed the coverage version, so the summary, legend and map are repainted at once
    // instead of waiting for the frame timer.
    ShowSwitches();
    SetLineText(CheckOutLine::Status, kSwitchesResetText);
  }
  if (command == CheckOutCommand::ResetAnalog) SetLineText(CheckOutLine::Status, kAnalogResetText);
}

void CheckOutFront::UndoReset() {
  if (!started_) return;
  const std::optional<CheckOutCore::Reset> undone = core_->UndoReset();
  if (!undone) {
    SetLineText(CheckOutLine::Status, kNothingToUndoText);
    return;
  }
  // Called for both kinds of undo; after an analog undo the switch version has not changed, so
  // nothing is repainted.
  ShowSwitches();
  SetLineText(CheckOutLine::Status,
              *undone == CheckOutCore::Reset::Switches ? kSwitchesBackText : kAnalogBackText);
}

void CheckOutFront::FieldEdited(CheckOutField field) {
  if (!started_) return;
  const std::string typed = FieldText(field);
  const auto settled = settledFields_.find(field);
  // Enter followed by the focus leaving reports the same text twice; the second report stops here.
  if (settled != settledFields_.end() && settled->second == typed) return;
  if (ApplyCheckOutField(*core_, field, Trimmed(typed))) {
    SetLineText(CheckOutLine::Status, {});
  } else {
    // The refusal quotes the text as typed, before trimming.
    SetLineText(CheckOutLine::Status, kNotANumberText + typed);
    // The levels stay as typed, to be mended: told again, they are refused again.
    if (field == CheckOutField::BrightnessLevels) {
      settledFields_.erase(field);
      return;
    }
    SetFieldText(field, CheckOutFieldText(*core_, field));
  }
  settledFields_[field] = FieldText(field);
}

void CheckOutFront::FieldEntered(CheckOutField field) {
  FieldEdited(field);
  // The focus moves only after a started window has handled the edit.
  if (started_) FocusCommands();
}

void CheckOutFront::SaveReport() {
  const std::string path = AskSavePath();
  // An empty path means the operator cancelled; the status line is left as it was.
  if (path.empty()) return;
  // The box said why; the line no longer names a file saved before.
  SetLineText(CheckOutLine::Status,
              core_->SaveReportTo(path) ? kReportSavedText + path : kNotSavedStatusText);
}

void CheckOutFront::StayOnMarkToggled() {
  if (!started_) return;
  // The box means "stay", so advancing is its inverse.
  const bool advance = !StayOnMarkChecked();
  core_->SetAdvanceAfterMark(advance);
  form_->RememberAdvanceAfterMark(advance);
}

void CheckOutFront::ShowSwitches() {
  if (!started_) return;
  const std::uint64_t version = core_->SwitchVersion();
  if (version == shownVersion_) return;
  shownVersion_ = version;
  const SwitchCoverage& switches = core_->Switches();
  ShowLine(CheckOutLine::Summary, SummaryLine(switches));
  ShowLine(CheckOutLine::Legend, LegendLine(switches.DirectionsSeen()));
  RepaintMap();
}

void CheckOutFront::ShowWalk() {
  if (!started_) return;
  ShowLine(CheckOutLine::Walk, WalkLine(*core_));
  const OutputMap outputs = OutputMapOf(core_->Walk());
  RepaintOutputs(std::string(WalkTitle(outputs.kind)) + ": " +
                 WalkFindings(core_->WalkFound(outputs.kind), kWindowListCap));
  const bool running = core_->Walk().Running();
  // Previous, next and the mark commands are usable only while a walk runs.
  for (CheckOutCommand command : kStepCommands) EnableCommand(command, running);
}

void CheckOutFront::ShowAnalog() {
  if (!started_ || !core_->HasAnalog()) return;
  ShowLine(CheckOutLine::Analog, AnalogLine(core_->Analog().Figures()));
  RepaintPlot();
}

void CheckOutFront::ShowLine(CheckOutLine line, std::string text) {
  // The enum value indexes shownLines_; the status line is set directly with SetLineText and never
  // through here.
  std::string& shown = shownLines_[static_cast<std::size_t>(line)];
  if (shown == text) return;
  shown = std::move(text);
  SetLineText(line, shown);
}

void CheckOutFront::WalkChanged() {
  ShowWalk();
}

void CheckOutFront::AnalogChanged() {
  ShowAnalog();
}

void CheckOutFront::CopyToClipboard(const std::string& text) {
  // When the clipboard refuses, nothing is written, so the status line keeps whatever it showed
  // before.
  if (PutOnClipboard(text)) SetLineText(CheckOutLine::Status, kReportCopiedText);
}
