// The command table both windows bind their buttons through: every button of the layout runs
// one command, every field a command reads is an edit of the layout, and a command reads its
// fields and nothing else.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "FormCommands.h"
#include "FormCoreOnFake.h"
#include "FormLayout.h"

namespace {

// Walks the layout's buttons: each must find a command whose button name is its own, and the
// number of distinct buttons must equal the table's size, so the table holds no command beyond
// those buttons.
TEST(FormCommands, EveryButtonOfTheLayoutRunsOneCommand) {
  std::set<std::string> buttons;
  for (const ControlDesign& design : Form1Controls()) {
    if (design.kind != ControlKind::Button) continue;
    const FormCommand* command = CommandOfButton(design.name);
    ASSERT_NE(command, nullptr) << design.name;
    EXPECT_STREQ(command->button, design.name);
    buttons.insert(design.name);
  }
  EXPECT_EQ(buttons.size(), Form1Commands().size());
  // An edit of the layout and a name the layout lacks both find no command.
  EXPECT_EQ(CommandOfButton("Edit1"), nullptr);
  EXPECT_EQ(CommandOfButton("NoSuchButton"), nullptr);
}

TEST(FormCommands, EveryFieldACommandReadsIsAnEditOfTheLayout) {
  for (const FormCommand& command : Form1Commands()) {
    for (const char* field : command.fields) {
      // Null entries in a command's field list are skipped, so the list may be padded with nulls
      // after its last field.
      if (field == nullptr) continue;
      const ControlDesign* design = FindControlDesign(field);
      ASSERT_NE(design, nullptr) << command.button << " reads " << field;
      EXPECT_EQ(design->kind, ControlKind::Edit) << command.button << " reads " << field;
    }
  }
}

class FormCommandRun : public FormCoreOnFake {};

TEST_F(FormCommandRun, ReadsItsFieldsInOrderAndPassesTheirTexts) {
  fake_.boards = {{"00A1B2", 7, MakeCaps(64, 128, 16, 8)}};
  TForm1Core& core = Open();
  fake_.ClearCalls();
  const FormCommand* command = CommandOfButton("Button1");
  ASSERT_NE(command, nullptr);
  std::vector<std::string> read;
  RunFormCommand(*command, core, 0, [&read](const char* field) {
    read.emplace_back(field);
    return std::string(field) == "Edit1" ? std::string("8.8") : std::string("2");
  });
  EXPECT_EQ(read, (std::vector<std::string>{"Edit1", "Edit2"}));
  // The call carries the board's handle 7, then the field texts in the command's field order.
  EXPECT_EQ(fake_.Calls(), std::vector<std::string>{"7Segment_Display 7 8.8 2"});
}

TEST_F(FormCommandRun, ACommandWithoutFieldsReadsNone) {
  fake_.boards = {{"00A1B2", 7, MakeCaps(64, 128, 16, 8)}};
  TForm1Core& core = Open();
  fake_.ClearCalls();
  const FormCommand* command = CommandOfButton("Button4");
  ASSERT_NE(command, nullptr);
  int reads = 0;
  RunFormCommand(*command, core, 0, [&reads](const char*) {
    ++reads;
    return std::string();
  });
  EXPECT_EQ(reads, 0);
  // Button4's command asks for no field and still makes exactly one Analog_GetValue call.
  EXPECT_EQ(fake_.CallsStartingWith("Analog_GetValue").size(), 1u);
}

}  // namespace
