/*
 * A constant table ties each button's designer name to the edit fields it reads and a captureless
 * lambda that calls the matching TForm1Core handler. Form1Commands hands out the table,
 * CommandOfButton finds a button's entry, and RunFormCommand fetches the fields' texts through the
 * window's callback before running the handler.
 */
#include "FormCommands.h"

#include "FormCore.h"

namespace {

// A command's first field arrives as f[0], its second as f[1]; a null field leaves that text
// empty.
constexpr FormCommand kCommands[] = {
    {"Button1",
     {"Edit1", "Edit2"},
     [](TForm1Core& core, int selected, const CommandFieldTexts& f) {
       core.Button1Click(selected, f[0], f[1]);
     }},
    {"Button2",
     {"Edit3", nullptr},
     [](TForm1Core& core, int selected, const CommandFieldTexts& f) {
       core.Button2Click(selected, f[0]);
     }},
    {"Button3",
     {"Edit3", nullptr},
     [](TForm1Core& core, int selected, const CommandFieldTexts& f) {
       core.Button3Click(selected, f[0]);
     }},
    {"Button4",
     {nullptr, nullptr},
     [](TForm1Core& core, int selected, const CommandFieldTexts&) { core.Button4Click(selected); }},
    {"Button5",
     {"Edit4", nullptr},
     [](TForm1Core& core, int selected, const CommandFieldTexts& f) {
       core.Button5Click(selected, f[0]);
     }},
    {"Button6",
     {"Edit5", nullptr},
     [](TForm1Core& core, int selected, const CommandFieldTexts& f) {
       core.Button6Click(selected, f[0]);
     }},
    {"Button7",
     {"Edit5", nullptr},
     [](TForm1Core& core, int selected, const CommandFieldTexts& f) {
       core.Button7Click(selected, f[0]);
     }},
    // The LED test runs whatever is selected at each tick, not at the press.
    {"Button10",
     {"Edit6", nullptr},
     [](TForm1Core& core, int, const CommandFieldTexts& f) { core.Button10Click(f[0]); }},
};

}  // namespace

std::span<const FormCommand> Form1Commands() {
  // The span views the static table, so it stays valid for the program's whole run.
  return kCommands;
}

const FormCommand* CommandOfButton(std::string_view button) {
  for (const FormCommand& command : kCommands)
    if (button == command.button) return &command;
  return nullptr;
}

void RunFormCommand(const FormCommand& command, TForm1Core& core, int selected,
                    const std::function<std::string(const char* field)>& textOf) {
  CommandFieldTexts texts;
  // textOf is called only for listed fields, in order: twice for Button1 (Edit1, then Edit2),
  // never for Button4.
  for (std::size_t i = 0; i < texts.size(); ++i)
    if (command.fields[i] != nullptr) texts[i] = textOf(command.fields[i]);
  command.run(core, selected, texts);
}
