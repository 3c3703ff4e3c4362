// The form's commands: which button runs which handler with which edit fields. Both windows
// bind their buttons through this one table.
#pragma once

#include <array>
#include <functional>
#include <span>
#include <string>
#include <string_view>

class TForm1Core;

// The texts of a command's fields, in the order the command lists them (8-bit, as the device
// library speaks).
using CommandFieldTexts = std::array<std::string, 2>;

struct FormCommand {
  const char* button;                 // the designer name of the button that runs it
  std::array<const char*, 2> fields;  // the edits it reads, in order; null: none
  // The handler, given the selected board-list line (-1 for none) and the fields' texts.
  void (*run)(TForm1Core& core, int selected, const CommandFieldTexts& fields);
};

// Every command of TForm1, in the buttons' tab order.
std::span<const FormCommand> Form1Commands();

// The command the button of that designer name runs; null for a control that runs none.
const FormCommand* CommandOfButton(std::string_view button);

// Reads the command's fields through textOf (a field's designer name in, its text out) and
// runs its handler.
void RunFormCommand(const FormCommand& command, TForm1Core& core, int selected,
                    const std::function<std::string(const char* field)>& textOf);
