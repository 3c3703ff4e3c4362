/*
 * Drives a CheckOutWindow through the CheckOutDriver interface. Each call asks the window for the
 * widget behind a line, field, command, map or check box, then either reads a Qt property or sends
 * QTest clicks and keys to that widget. The driver holds only a reference to the window and keeps
 * no other state. Key presses go to the application's focus widget where there is one, as a real
 * key would. MakeQtCheckOutDriver is the only way it is built.
 */
#include "QtCheckOutDriver.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include "CheckOutWindow.h"
#include "OutputMapWidget.h"
#include "QtTestApp.h"
#include "SwitchMapWidget.h"

namespace window_test {
namespace {

// Covers the four MapKey values. Anything else comes out as Key_unknown.
Qt::Key QtKey(MapKey key) {
  switch (key) {
    case MapKey::kRight:
      return Qt::Key_Right;
    case MapKey::kDown:
      return Qt::Key_Down;
    case MapKey::kHome:
      return Qt::Key_Home;
    case MapKey::kEnd:
      return Qt::Key_End;
  }
  return Qt::Key_unknown;
}

Qt::Key LetterKey(char letter) {
  // Expects an uppercase letter. Qt's letter keys are consecutive like ASCII, so 'C' gives Key_A +
  // 2, which is Key_C.
  return static_cast<Qt::Key>(Qt::Key_A + (letter - 'A'));
}

class QtCheckOutDriver : public CheckOutDriver {
 public:
  explicit QtCheckOutDriver(CheckOutWindow& window) : window_(window) {}

  CheckOutCore& Core() override { return window_.Core(); }
  std::string Caption() override { return window_.windowTitle().toStdString(); }
  bool IsShown() override { return window_.isVisible(); }
  bool BecomesActive() override {
    // Activation depends on the window system, so the wait is allowed 10 seconds instead of the
    // default 5.
    return ProcessEventsUntil([this] { return QApplication::activeWindow() == &window_; }, 10000);
  }

  std::string TextOf(CheckOutLine line) override {
    return window_.Label(line)->text().toStdString();
  }
  std::string FieldText(CheckOutField field) override {
    return window_.Field(field)->text().toStdString();
  }
  void Enter(CheckOutField field, const std::string& text) override {
    QLineEdit* edit = window_.Field(field);
    // The click focuses the field, and Ctrl+A selects its old text so the typing replaces it.
    // Return then commits the entry.
    QTest::mouseClick(edit, Qt::LeftButton);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, QString::fromStdString(text));
    QTest::keyClick(edit, Qt::Key_Return);
  }
  void FocusOutsideFields() override {
    QPushButton* reset = window_.Button(CheckOutCommand::ResetSwitches);
    // The window is activated first, since hasFocus holds only for the focus widget of the active
    // window.
    window_.activateWindow();
    reset->setFocus();
    ASSERT_TRUE(ProcessEventsUntil([reset] { return reset->hasFocus(); }));
  }
  void PressLetter(char letter, bool control) override {
    // The key goes to the focus widget, as a real key press would, or to the window when nothing
    // has focus.
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus != nullptr ? focus : &window_, LetterKey(letter),
                    control ? Qt::ControlModifier : Qt::NoModifier);
  }
  void PressEscape() override {
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus != nullptr ? focus : &window_, Qt::Key_Escape);
  }
  std::optional<CheckOutField> FocusedField() override {
    // Fields are checked in CheckOutFields order, and the first focused one is returned.
    for (const CheckOutFieldDesign& design : CheckOutFields())
      if (window_.Field(design.field)->hasFocus()) return design.field;
    return std::nullopt;
  }
  bool MapHasFocus() override { return window_.Map()->hasFocus(); }
  void PressLetterAtEndOf(CheckOutField field, char letter) override {
    QLineEdit* edit = window_.Field(field);
    edit->setFocus();
    // end(false) moves the cursor to the end without selecting. The letter is then appended rather
    // than replacing the text.
    edit->end(false);
    QTest::keyClick(edit, LetterKey(letter));
  }
  void Click(CheckOutCommand command) override {
    QTest::mouseClick(window_.Button(command), Qt::LeftButton);
  }
  bool IsEnabled(CheckOutCommand command) override { return window_.Button(command)->isEnabled(); }
  void AnswerSaveWith(const std::filesystem::path& path) override {
    // The window calls this chooser for its save path. Each call returns the given path, and the
    // path is captured as a QString.
    window_.SetSavePathChooser([chosen = QString::fromStdString(path.string())] { return chosen; });
  }
  void ClearStatus() override { window_.Label(CheckOutLine::Status)->clear(); }

  void FocusMap() override { window_.Map()->setFocus(); }
  void PressOnMap(MapKey key) override { QTest::keyClick(window_.Map(), QtKey(key)); }
  std::int32_t MapFocusSwitch() override { return window_.Map()->FocusSwitch(); }
  int MapColumns() override { return window_.Map()->Grid().columns; }
  std::string MapFocusLine() override {
    return window_.Map()->accessibleDescription().toStdString();
  }
  std::size_t MapRows() override { return window_.Map()->Grid().Rows(); }
  int MapRowsInView() override {
    // Only whole rows count. For example, a 95-pixel viewport with 20-pixel cells gives 4.
    return window_.Map()->viewport()->height() / SwitchMapWidget::kCellHeight;
  }
  bool MapScrollBarShown() override { return window_.Map()->verticalScrollBar()->isVisible(); }

  OutputMap OutputCells() override { return window_.Outputs()->Shown(); }
  std::string OutputMapLine() override {
    return window_.Outputs()->accessibleDescription().toStdString();
  }
  bool OutputMapShowsEveryCell() override {
    const OutputMapWidget* map = window_.Outputs();
    // The check fails at the first cell whose rect leaves the widget's rect, and passes only if
    // the widget is also visible.
    for (std::size_t i = 0; i < map->Shown().cells.size(); ++i)
      if (!map->rect().contains(map->CellRect(i))) return false;
    return map->isVisible();
  }

  // On its box: a check box takes clicks on its box and caption only.
  void ClickStayOnMark() override {
    QCheckBox* box = window_.StayOnMark();
    // x = 6, halfway down, lands on the box itself.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
  }
  bool StayOnMarkChecked() override { return window_.StayOnMark()->isChecked(); }

  std::pair<int, int> ClientSize() override { return {window_.width(), window_.height()}; }
  void Settle() override {
    // Five passes give work that posts further events a few rounds to finish.
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
  }

  std::string ClipboardText() override { return QApplication::clipboard()->text().toStdString(); }
  // Qt's clipboard text ends its lines with "\n".
  std::string ClipboardLineEnd() override { return "\n"; }

  void CloseByOperator() override { window_.close(); }

 private:
  CheckOutWindow& window_;
};

}  // namespace

std::unique_ptr<CheckOutDriver> MakeQtCheckOutDriver(CheckOutWindow& window) {
  return std::make_unique<QtCheckOutDriver>(window);
}

}  // namespace window_test
