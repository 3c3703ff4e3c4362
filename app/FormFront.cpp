/*
 * Forwards each window event to the TForm1Core it owns. It adds what only the window knows: the
 * selected line from SelectedIndex and edit texts from FieldText. MakeCore must run before any
 * forwarding member, since each one dereferences core_ without a check. DestroyCore resets core_,
 * and that runs the core's destructor.
 */
#include "FormFront.h"

#include <utility>

#include "BoardRegistry.h"
#include "CommandLine.h"
#include "FormCommands.h"

FormFront::~FormFront() = default;

void FormFront::MakeCore(FormView& view, TForm1Options options) {
  core_ = std::make_unique<TForm1Core>(view, std::move(options));
}

void FormFront::DestroyCore() {
  core_.reset();
}

void FormFront::FormCreate() {
  core_->FormCreate();
}

void FormFront::FormClose() {
  core_->FormClose();
}

void FormFront::Shutdown() {
  core_->Shutdown();
}

void FormFront::AppendLogLine(const std::string& line) {
  core_->AppendLogLine(line);
}

void FormFront::DrainLogNow() {
  core_->DrainLogNow();
}

const std::shared_ptr<EventLogQueue>& FormFront::LogQueue() const {
  return core_->LogQueue();
}

void FormFront::ListBox1Click() {
  const int s = SelectedIndex();
  // With no line selected, the core is not called and OnDetailsRebuilt is not told, so the details
  // keep whatever they showed.
  if (s < 0) return;
  core_->ListBox1Click(s);
  OnDetailsRebuilt(s);
}

void FormFront::Timer3Timer() {
  // Unlike the board list's click, the tick is passed on even when the selection is -1.
  core_->Timer3Timer(SelectedIndex());
}

void FormFront::RunCommand(const FormCommand& command) {
  // The command reads its edits through this callback by designer name, so each button's fields
  // come from FieldText at the moment of the click.
  RunFormCommand(command, *core_, SelectedIndex(),
                 [this](const char* field) { return FieldText(field); });
}

void FormFront::OnDetailsRebuilt(int) {}

std::optional<CheckOutBoard> FormFront::CheckOutBoardAt(int index) const {
  const BoardRegistryLists& registry = Registry();
  // The index is checked against all three registry lists. An index past the end of any one of
  // them gives no board rather than reading past a shorter list.
  if (index < 0 || static_cast<std::size_t>(index) >= registry.BoardHandles.size() ||
      static_cast<std::size_t>(index) >= registry.CapsList.size() ||
      static_cast<std::size_t>(index) >= registry.BoardIds.size())
    return std::nullopt;
  const auto i = static_cast<std::size_t>(index);
  return CheckOutBoard{registry.BoardIds[i], registry.BoardHandles[i], registry.CapsList[i], index};
}

std::unique_ptr<CheckOutCore> FormFront::MakeCheckOut(CheckOutView& view,
                                                      CheckOutBoard board) const {
  CheckOutOptions options;
  options.consoleVersion = ConsoleVersion();
  // The check-out is given the core's library file and the advance choice last remembered on this
  // form.
  options.libraryFile = core_->LibraryFile();
  options.advanceAfterMark = advanceAfterMark_;
  // The check-out keeps a pointer to the core's switch tap, so the core must outlive every
  // check-out made here.
  return std::make_unique<CheckOutCore>(view, RegistryTable(), std::move(board), std::move(options),
                                        &core_->SwitchEvents());
}
