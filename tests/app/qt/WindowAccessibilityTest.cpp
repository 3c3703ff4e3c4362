// What Qt's accessibility interface reports for each control: the role and the name a screen
// reader announces.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleInterface>
#include <algorithm>
#include <iterator>
#include <string>

#include "WindowOnFake.h"
#include "app/AccessibleNames.h"

namespace {

using accessible::NameRow;
using designer::Kind;

QAccessible::Role RoleOf(Kind kind) {
  switch (kind) {
    case Kind::List:
      return QAccessible::List;
    case Kind::Memo:
    case Kind::Edit:
      return QAccessible::EditableText;
    case Kind::Button:
      return QAccessible::Button;
    case Kind::Label:
      return QAccessible::StaticText;
  }
  return QAccessible::NoRole;
}

class WindowAccessibility : public WindowOnFake, public ::testing::WithParamInterface<NameRow> {};

TEST_P(WindowAccessibility, ControlReportsItsRoleAndName) {
  const NameRow& row = GetParam();
  TForm1& form = Open();
  QWidget* control = form.Control(row.control);
  ASSERT_NE(control, nullptr) << row.control;
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(control);
  ASSERT_NE(face, nullptr) << row.control;
  ASSERT_TRUE(face->isValid());
  EXPECT_EQ(face->role(), RoleOf(row.kind));
  EXPECT_EQ(face->text(QAccessible::Name), QString::fromLatin1(row.name));
  // Reached from the window as a reader walks it: a child of the form's own interface.
  QAccessibleInterface* window = QAccessible::queryAccessibleInterface(&form);
  ASSERT_NE(window, nullptr);
  EXPECT_GE(window->indexOfChild(face), 0);
}

INSTANTIATE_TEST_SUITE_P(Designer, WindowAccessibility, ::testing::ValuesIn(accessible::kNames),
                         [](const ::testing::TestParamInfo<NameRow>& p) {
                           return std::string(p.param.control);
                         });

// Every control of the table has a row, so none goes unnamed.
TEST(WindowAccessibilityTable, NamesEveryControlOfTheTable) {
  EXPECT_EQ(std::size(accessible::kNames), std::size(designer::kControls));
  for (const designer::ControlRow& control : designer::kControls) {
    const auto named =
        std::find_if(std::begin(accessible::kNames), std::end(accessible::kNames),
                     [&](const NameRow& row) { return std::string(row.control) == control.name; });
    EXPECT_NE(named, std::end(accessible::kNames)) << control.name;
  }
}

}  // namespace
