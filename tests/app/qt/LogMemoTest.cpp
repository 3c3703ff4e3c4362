// The event log's text box by itself, used as an operator uses a text box: keys, the mouse,
// the clipboard, the context menu, the wheel and the tab order; drawn as the plain text edit
// it stands in for; and read through Qt's accessible text interface as a screen reader would.
#include "LogMemo.h"
#include "LogMemoAccessible.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <memory>
#include <string>
#include <vector>

#include "DesignerFont.h"
#include "QtTestApp.h"

namespace {

using Position = MemoText::Position;

// Goes through QString so the memo's wide text comes back as UTF-8. The narrow literals in the
// expectations can then be compared with it directly.
std::string Narrow(const std::wstring& text) {
  return QString::fromStdWString(text).toStdString();
}

// A log box the size of the console's, in its font, shown and focused.
class LogMemoTest : public ::testing::Test {
 protected:
  // The window gets the designer font before the memo is made, so the memo inherits it. The line
  // edit is created second, which puts it after the memo in the focus chain; the tab test relies
  // on that. Waiting for exposure and then for focus means every test starts with the memo holding
  // the application focus.
  void SetUp() override {
    QtTestApp();
    window_ = std::make_unique<QWidget>();
    window_->resize(400, 220);
    window_->setFont(DesignerFont(11));
    memo_ = new LogMemo(window_.get());
    memo_->setGeometry(8, 8, 366, 166);
    next_ = new QLineEdit(window_.get());
    next_->setGeometry(8, 180, 100, 21);
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    memo_->setFocus();
    ASSERT_TRUE(ProcessEventsUntil([this] { return memo_->hasFocus(); }));
  }
  void SetLines(const QString& text) {
    memo_->setPlainText(text);
    QTest::keyClick(memo_, Qt::Key_Home, Qt::ControlModifier);
  }
  // This is Qt's plain text, with lines joined by "\n". Selected() reads the memo's own model
  // instead, and that joins lines with "\r\n", as the expectations show.
  std::string Text() const { return memo_->toPlainText().toStdString(); }
  // The caret is read from the memo's MemoText model, as a line and column pair, not from a
  // QTextCursor.
  Position Caret() const { return memo_->Text().Caret(); }
  std::string Selected() const { return Narrow(memo_->Text().SelectedText()); }
  // The left edge of a character's cell, halfway down, on a line in view.
  QPoint PointOf(Position position) const {
    // The left edge of the cell is the boundary before the character. A click there puts the caret
    // at that column, not after the character.
    const QRect at = memo_->RectOf(position);
    return QPoint(at.left(), at.center().y());
  }

  std::unique_ptr<QWidget> window_;
  LogMemo* memo_ = nullptr;
  QLineEdit* next_ = nullptr;
};

// --- keys ---------------------------------------------------------------------------------

// One key, or text typed.
struct Stroke {
  // A stroke is a key press while typed is null. Once typed is set, the key and modifiers are
  // ignored and the text goes in through keyClicks.
  Qt::Key key = Qt::Key_unknown;
  Qt::KeyboardModifiers modifiers = Qt::NoModifier;
  const char* typed = nullptr;
};
Stroke Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  return Stroke{key, modifiers, nullptr};
}
Stroke Typed(const char* text) {
  return Stroke{Qt::Key_unknown, Qt::NoModifier, text};
}

// Each row names its test through name. The expected caret is {line, column}, and expectSelected
// is compared with the memo's selection joined by "\r\n".
struct KeyCase {
  const char* name;
  const char* text;  // the caret at its start
  std::vector<Stroke> strokes;
  const char* expectText;
  Position expectCaret;
  const char* expectSelected;
};

class LogMemoKeys : public LogMemoTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(LogMemoKeys, EditAndMoveAsATextBoxDoes) {
  // Every case starts from SetLines, so its caret is at the start of its text before the strokes
  // run.
  const KeyCase& c = GetParam();
  SetLines(QString::fromUtf8(c.text));
  for (const Stroke& stroke : c.strokes) {
    if (stroke.typed != nullptr)
      QTest::keyClicks(memo_, QString::fromUtf8(stroke.typed));
    else
      QTest::keyClick(memo_, stroke.key, stroke.modifiers);
  }
  EXPECT_EQ(Text(), c.expectText);
  EXPECT_EQ(Caret(), c.expectCaret) << Caret().line << ":" << Caret().column;
  EXPECT_EQ(Selected(), c.expectSelected);
}

const Qt::KeyboardModifiers kShift = Qt::ShiftModifier;
const Qt::KeyboardModifiers kControl = Qt::ControlModifier;

// Two traced rows. With "one two", two Shift+Right presses select "on", and typing X replaces it,
// giving "Xe two" with the caret at {0, 1}. With "abcdef\nab\nabcdef", End goes to column 6, Down
// lands at column 2 of "ab", and a second Down goes back to column 6, giving {2, 6}.
INSTANTIATE_TEST_SUITE_P(
    Keys, LogMemoKeys,
    ::testing::Values(
        KeyCase{"TypingIntoAnEmptyBox", "", {Typed("abc")}, "abc", {0, 3}, ""},
        KeyCase{"EnterBreaksTheLine",
                "ab",
                {Press(Qt::Key_Right), Press(Qt::Key_Return)},
                "a\nb",
                {1, 0},
                ""},
        KeyCase{"BackspaceJoinsLines",
                "a\nb",
                {Press(Qt::Key_Down), Press(Qt::Key_Backspace)},
                "ab",
                {0, 1},
                ""},
        KeyCase{"DeleteTakesTheCharacterAfter", "abc", {Press(Qt::Key_Delete)}, "bc", {0, 0}, ""},
        KeyCase{"ShiftArrowsSelectAndTypingReplaces",
                "one two",
                {Press(Qt::Key_Right, kShift), Press(Qt::Key_Right, kShift), Typed("X")},
                "Xe two",
                {0, 1},
                ""},
        KeyCase{"ControlArrowsGoByWords",
                "one two three",
                {Press(Qt::Key_Right, kControl), Press(Qt::Key_Right, kControl)},
                "one two three",
                {0, 8},
                ""},
        KeyCase{"ControlShiftLeftSelectsAWordBack",
                "one two",
                {Press(Qt::Key_End), Press(Qt::Key_Left, kControl | kShift)},
                "one two",
                {0, 4},
                "two"},
        KeyCase{"UpAndDownKeepTheColumnOverAShortLine",
                "abcdef\nab\nabcdef",
                {Press(Qt::Key_End), Press(Qt::Key_Down), Press(Qt::Key_Down)},
                "abcdef\nab\nabcdef",
                {2, 6},
                ""},
        KeyCase{"ShiftDownSelectsALine",
                "first\nsecond",
                {Press(Qt::Key_Down, kShift)},
                "first\nsecond",
                {1, 0},
                "first\r\n"},
        KeyCase{"ControlEndAndHome",
                "a\nb\nlast",
                {Press(Qt::Key_End, kControl), Press(Qt::Key_Home, kControl | kShift)},
                "a\nb\nlast",
                {0, 0},
                "a\r\nb\r\nlast"},
        KeyCase{"SelectAllThenDelete",
                "a\nb",
                {Press(Qt::Key_A, kControl), Press(Qt::Key_Delete)},
                "",
                {0, 0},
                ""},
        KeyCase{"LeftWithASelectionGoesToItsStart",
                "abcd",
                {Press(Qt::Key_End), Press(Qt::Key_Left, kShift), Press(Qt::Key_Left, kShift),
                 Press(Qt::Key_Left)},
                "abcd",
                {0, 2},
                ""}),
    [](const ::testing::TestParamInfo<KeyCase>& p) { return std::string(p.param.name); });

TEST_F(LogMemoTest, ClipboardKeysCopyCutAndPaste) {
  // Ctrl+Shift+Right selects the word with its trailing space, "alpha ". Ctrl+X then leaves
  // "beta", and pasting at End gives "betaalpha ".
  SetLines(QStringLiteral("alpha beta"));
  QTest::keyClick(memo_, Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_EQ(Selected(), "alpha ");
  QTest::keyClick(memo_, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "alpha ");
  QTest::keyClick(memo_, Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(Text(), "beta");
  QTest::keyClick(memo_, Qt::Key_End);
  QTest::keyClick(memo_, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(Text(), "betaalpha ");
  // The older keys: Ctrl+Insert copies, Shift+Insert pastes, Shift+Delete cuts.
  QTest::keyClick(memo_, Qt::Key_Home, Qt::ShiftModifier);
  // Shift+Home has selected the whole single line. Ctrl+Insert copies it and Shift+Delete cuts it,
  // leaving the box empty. Shift+Insert then has to bring back exactly what was cut.
  QTest::keyClick(memo_, Qt::Key_Insert, Qt::ControlModifier);
  QTest::keyClick(memo_, Qt::Key_Delete, Qt::ShiftModifier);
  EXPECT_EQ(Text(), "");
  QTest::keyClick(memo_, Qt::Key_Insert, Qt::ShiftModifier);
  EXPECT_EQ(Text(), "betaalpha ");
}

TEST_F(LogMemoTest, ReadOnlyIgnoresEditsButMovesAndCopies) {
  SetLines(QStringLiteral("fixed"));
  // Typing and Delete must leave "fixed" as it is. Shift+End still has to select and Ctrl+C still
  // has to copy, so the clipboard ends up holding the whole line.
  memo_->setReadOnly(true);
  QTest::keyClicks(memo_, QStringLiteral("xy"));
  QTest::keyClick(memo_, Qt::Key_Delete);
  QTest::keyClick(memo_, Qt::Key_End, Qt::ShiftModifier);
  QTest::keyClick(memo_, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(Text(), "fixed");
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "fixed");
}

TEST_F(LogMemoTest, TabMovesTheFocusOnInsteadOfTyping) {
  SetLines(QStringLiteral("log"));
  // The line edit made second in SetUp is the next stop in the chain. The text staying "log" shows
  // that no tab character was inserted.
  QTest::keyClick(memo_, Qt::Key_Tab);
  EXPECT_TRUE(next_->hasFocus());
  EXPECT_EQ(Text(), "log");
}

// --- the mouse ----------------------------------------------------------------------------

TEST_F(LogMemoTest, ClicksPlaceTheCaretAndDragsAndShiftClicksSelect) {
  SetLines(QStringLiteral("first line\nsecond line\nthird line"));
  QWidget* viewport = memo_->viewport();
  // A click at {1, 3} places the caret there. The shift-click then extends from that caret to {2,
  // 5}, which takes "ond line", the line break and "third".
  QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, PointOf({1, 3}));
  EXPECT_EQ(Caret(), (Position{1, 3}));
  QTest::mouseClick(viewport, Qt::LeftButton, Qt::ShiftModifier, PointOf({2, 5}));
  EXPECT_EQ(Selected(), "ond line\r\nthird");
  // A drag from one point to another.
  QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, PointOf({0, 0}));
  QTest::mouseMove(viewport, PointOf({0, 5}));
  // A move event is also sent by hand with LeftButton among its held buttons. The viewport then
  // sees a drag from {0, 0} to {0, 5}, which selects "first".
  QMouseEvent move(QEvent::MouseMove, PointOf({0, 5}), viewport->mapToGlobal(PointOf({0, 5})),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(viewport, &move);
  QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, PointOf({0, 5}));
  EXPECT_EQ(Selected(), "first");
}

TEST_F(LogMemoTest, DoubleClickSelectsTheWord) {
  SetLines(QStringLiteral("SW:12  Dir:1"));
  // Column 8 falls inside "Dir:1". The whole of "Dir:1" coming back shows that the colon and the
  // digit count as part of the word, while the double space ends the word before it.
  QTest::mouseDClick(memo_->viewport(), Qt::LeftButton, Qt::NoModifier, PointOf({0, 8}));
  EXPECT_EQ(Selected(), "Dir:1");
}

TEST_F(LogMemoTest, TheWheelScrollsThreeLinesANotch) {
  QStringList lines;
  // A hundred lines are far more than 166 pixels can show, so the box has room to scroll.
  for (int i = 0; i < 100; ++i) lines << QStringLiteral("line %1").arg(i);
  SetLines(lines.join(QLatin1Char('\n')));
  ASSERT_EQ(memo_->TopLine(), 0u);
  QWidget* viewport = memo_->viewport();
  const QPointF at = viewport->rect().center();
  // An angle delta of -120 is one notch towards the end of the text. The top line should then move
  // down by Qt's wheelScrollLines setting.
  QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(viewport, &wheel);
  EXPECT_EQ(memo_->TopLine(), static_cast<std::size_t>(QApplication::wheelScrollLines()));
}

// --- the context menu ---------------------------------------------------------------------

struct MenuItem {
  std::string text;
  bool enabled;
};

// Separators are skipped, and each action's text is cut at the tab, so a shortcut shown after it
// is dropped. The ampersand accelerators stay in the text.
std::vector<MenuItem> ItemsOf(const QMenu& menu) {
  std::vector<MenuItem> items;
  for (const QAction* action : menu.actions()) {
    if (action->isSeparator()) continue;
    items.push_back(
        {action->text().section(QLatin1Char('\t'), 0, 0).toStdString(), action->isEnabled()});
  }
  return items;
}

TEST_F(LogMemoTest, ContextMenuOffersTheEditsThatApply) {
  SetLines(QStringLiteral("abc"));
  QApplication::clipboard()->setText(QStringLiteral("pasted"));
  {
    const std::unique_ptr<QMenu> menu(memo_->CreateStandardContextMenu());
    const std::vector<MenuItem> items = ItemsOf(*menu);
    const std::vector<std::string> texts = {"&Undo",  "&Redo",  "Cu&t",      "&Copy",
                                            "&Paste", "Delete", "Select All"};
    ASSERT_EQ(items.size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(items[i].text, texts[i]);
    // Nothing selected: only Paste and Select All.
    const std::vector<bool> enabled = {false, false, false, false, true, false, true};
    for (std::size_t i = 0; i < enabled.size(); ++i)
      EXPECT_EQ(items[i].enabled, enabled[i]) << items[i].text;
  }
  // Once Shift+End selects "abc", Cut, Copy and Delete (items 2, 3 and 5) must turn on.
  QTest::keyClick(memo_, Qt::Key_End, Qt::ShiftModifier);
  const std::unique_ptr<QMenu> menu(memo_->CreateStandardContextMenu());
  const std::vector<MenuItem> items = ItemsOf(*menu);
  EXPECT_TRUE(items[2].enabled && items[3].enabled && items[5].enabled);
  // Delete, from the menu.
  menu->actions().at(6)->trigger();
  EXPECT_EQ(Text(), "");
}

TEST_F(LogMemoTest, TheMenuKeyOpensTheMenuAtTheCaret) {
  SetLines(QStringLiteral("abc"));
  // A keyboard-reason event stands in for the menu key. The memo is expected to place the menu
  // from the caret, not from the event's point.
  QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(0, 0),
                        memo_->mapToGlobal(QPoint(0, 0)));
  QApplication::sendEvent(memo_, &key);
  // The menu is found by its object name among the memo's children. The test then waits until the
  // menu is visible.
  QMenu* menu = memo_->findChild<QMenu*>(QStringLiteral("qt_edit_menu"));
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(ProcessEventsUntil([menu] { return menu->isVisible(); }));
  // The top of the menu should sit at the bottom of the caret's cell, mapped to global
  // coordinates.
  EXPECT_EQ(menu->pos().y(),
            memo_->viewport()->mapToGlobal(memo_->RectOf(Caret()).bottomLeft()).y());
  // The menu is closed here so it cannot stay open into the next test.
  menu->close();
}

// --- the operator's place and the text's limit ---------------------------------------------

TEST_F(LogMemoTest, AppendingKeepsTheNewestLinesAndFollowsTheEnd) {
  std::wstring lines;
  // This builds "0" to "49" joined by "\n" with no trailing break, which makes 50 lines.
  for (int i = 0; i < 50; ++i) lines += (i ? L"\n" : L"") + std::to_wstring(i);
  // With a limit of 30, 20 lines are dropped and the count comes back. The first line kept is then
  // "20".
  EXPECT_EQ(memo_->AppendLines(lines, 30), 20u);
  EXPECT_EQ(memo_->Text().LineCount(), 30u);
  EXPECT_EQ(Narrow(std::wstring(memo_->Text().Line(0))), "20");
  EXPECT_EQ(Caret(), memo_->Text().End());
  QScrollBar* bar = memo_->verticalScrollBar();
  // The bar must be at its maximum, and that maximum must be above zero. So the text overflows the
  // box and the view follows the newest line.
  EXPECT_EQ(bar->value(), bar->maximum());
  EXPECT_GT(bar->maximum(), 0);
}

// --- drawn as the plain text edit ---------------------------------------------------------

// The box around the pixels that are not the background.
QRect InkOf(const QImage& image, QRgb background) {
  // The result is the union of every 1x1 pixel that differs from the background, which is their
  // bounding box. It stays an empty QRect if the image is all background.
  QRect ink;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) != background) ink |= QRect(x, y, 1, 1);
  return ink;
}

TEST_F(LogMemoTest, DrawsItsTextWhereAPlainTextEditDrawsItInTheSameColours) {
  // A real QPlainTextEdit with the memo's geometry and no wrapping is the reference the memo's
  // drawing is compared with.
  auto* edit = new QPlainTextEdit(window_.get());
  edit->setGeometry(memo_->geometry());
  edit->setLineWrapMode(QPlainTextEdit::NoWrap);
  edit->show();
  // Focus moves to the line edit first, so neither box draws a caret that would add ink.
  next_->setFocus();  // neither draws a caret
  ASSERT_TRUE(ProcessEventsUntil([this] { return next_->hasFocus(); }));
  // The second text adds a line above with a capital and a descender. The ink's top and bottom
  // then test the line height and the baseline as well.
  for (const QString& text : {QStringLiteral("Switch 12"), QStringLiteral("Wg\nSwitch 12")}) {
    SCOPED_TRACE(text.toStdString());
    edit->setPlainText(text);
    memo_->setPlainText(text);
    const QImage ours = memo_->viewport()->grab().toImage();
    const QImage theirs = edit->viewport()->grab().toImage();
    // Pixel (0, 0) must be the palette's Base colour in both boxes. That checks the background
    // before the ink boxes are compared against it.
    const QRgb base = memo_->palette().color(QPalette::Base).rgb();
    ASSERT_EQ(theirs.pixel(0, 0), base);
    EXPECT_EQ(ours.pixel(0, 0), base);
    const QRect ourInk = InkOf(ours, base);
    const QRect theirInk = InkOf(theirs, base);
    ASSERT_FALSE(theirInk.isEmpty());
    // Each edge of the memo's ink may differ from the reference by at most one pixel.
    EXPECT_LE(std::abs(ourInk.left() - theirInk.left()), 1);
    EXPECT_LE(std::abs(ourInk.top() - theirInk.top()), 1);
    EXPECT_LE(std::abs(ourInk.bottom() - theirInk.bottom()), 1);
    EXPECT_LE(std::abs(ourInk.right() - theirInk.right()), 1);
  }
  EXPECT_EQ(memo_->font(), edit->font());
}

// --- accessibility ------------------------------------------------------------------------

// Offsets as a reader counts them, checked against the text made into a QString, over texts
// with characters beyond the Basic Multilingual Plane (two UTF-16 units), after the edits and
// appends that change what the memo counts.
struct OffsetRow {
  const char* name;
  // make fills an empty MemoText. Each way leaves the model's counts changed differently.
  void (*make)(MemoText&);
};

class LogMemoOffsets : public testing::TestWithParam<OffsetRow> {};

// The offset is the UTF-16 length of each earlier line plus one for its "\n", then the UTF-16
// length of the target line's prefix up to column. For lines "a😀b" and "", position {2, 0} gives
// (4 + 1) + (0 + 1) = 6.
int ReferenceOffset(const MemoText& text, Position at) {
  int offset = 0;
  for (std::size_t i = 0; i < at.line; ++i)
    offset += static_cast<int>(QString::fromStdWString(std::wstring(text.Line(i))).size()) + 1;
  return offset +
         static_cast<int>(
             QString::fromStdWString(std::wstring(text.Line(at.line).substr(0, at.column))).size());
}

TEST_P(LogMemoOffsets, LengthOffsetsAndPositionsCountAsTheWholeTextDoes) {
  MemoText text;
  GetParam().make(text);
  // whole is the reference text: the lines joined by "\n" as one QString. Its size is the UTF-16
  // length a reader should see.
  QString whole;
  for (std::size_t i = 0; i < text.LineCount(); ++i) {
    if (i != 0) whole += QLatin1Char('\n');
    whole += QString::fromStdWString(std::wstring(text.Line(i)));
  }
  ASSERT_EQ(LogMemoLength(text), whole.size());
  // Every position in order: its offset, and each offset up to it comes back to it.
  int next = 0;
  for (std::size_t line = 0; line < text.LineCount(); ++line) {
    for (std::size_t column = 0; column <= text.Line(line).size(); ++column) {
      const Position at{line, column};
      const int offset = ReferenceOffset(text, at);
      EXPECT_EQ(LogMemoOffsetOf(text, at), offset) << line << ":" << column;
      // next walks every offset up to this position's offset, and each must map back to this
      // position. An offset that falls between a character's two UTF-16 units therefore has to
      // give the position after that character.
      for (; next <= offset; ++next)
        EXPECT_EQ(LogMemoPositionOf(text, next), at) << "offset " << next;
    }
  }
  // An offset past the end of the text must clamp to End().
  EXPECT_EQ(LogMemoPositionOf(text, whole.size() + 5), text.End());
}

INSTANTIATE_TEST_SUITE_P(
    Texts, LogMemoOffsets,
    testing::Values(OffsetRow{"Set",
                              [](MemoText& memo) {
                                memo.SetText(L"a\U0001F600b\r\n\r\n\U0001D11E\r\nplain");
                              }},
                    OffsetRow{"AppendedAndTrimmed",
                              [](MemoText& memo) {
                                for (int i = 0; i < 6; ++i)
                                  memo.AppendLines(L"x\U0001F600\r\n" + std::wstring(i, L'y'), 5);
                              }},
                    OffsetRow{"TypedOverLines",
                              [](MemoText& memo) {
                                memo.SetText(L"\U0001F600one\r\ntw\U0001F601o\r\nthree\U0001F602");
                                memo.Select(Position{0, 2}, Position{2, 3});
                                memo.ReplaceSelection(L"\U0001F603\r\nz");
                              }},
                    OffsetRow{"Deleted",
                              [](MemoText& memo) {
                                memo.SetText(L"\U0001F600\U0001F601\r\n\U0001F602");
                                memo.MoveCaret(Position{1, 0}, false);
                                memo.DeleteBackward();
                                memo.DeleteBackward();
                              }}),
    [](const testing::TestParamInfo<OffsetRow>& p) { return std::string(p.param.name); });

TEST_F(LogMemoTest, ScreenReadersGetTheTextItsLinesTheCaretAndTheSelection) {
  SetLines(QStringLiteral("first\nsecond line\nthird"));
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(memo_);
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(face->role(), QAccessible::EditableText);
  EXPECT_TRUE(face->state().multiLine);
  EXPECT_TRUE(face->state().editable);
  // "first\nsecond line\nthird" is 5 + 1 + 11 + 1 + 5 = 23 UTF-16 units, which is the character
  // count checked next.
  EXPECT_EQ(face->text(QAccessible::Value).toStdString(), "first\nsecond line\nthird");
  QAccessibleTextInterface* text = face->textInterface();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->characterCount(), 23);
  // text(6, 12) is "second", and an end of -1 means the whole text.
  EXPECT_EQ(text->text(6, 12).toStdString(), "second");
  EXPECT_EQ(text->text(0, -1).toStdString(), "first\nsecond line\nthird");
  int start = -1, end = -1;
  // Offset 9 falls in the second line. That line runs from offset 6 to 17, and the reported end
  // excludes the "\n".
  EXPECT_EQ(text->textAtOffset(9, QAccessible::LineBoundary, &start, &end).toStdString(),
            "second line");
  EXPECT_EQ(start, 6);
  EXPECT_EQ(end, 17);
  // The caret and a selection made with keys, read back as offsets.
  QTest::keyClick(memo_, Qt::Key_Down);
  QTest::keyClick(memo_, Qt::Key_End, Qt::ShiftModifier);
  EXPECT_EQ(text->cursorPosition(), 17);
  ASSERT_EQ(text->selectionCount(), 1);
  text->selection(0, &start, &end);
  EXPECT_EQ(start, 6);
  EXPECT_EQ(end, 17);
  // And made by the reader.
  text->setSelection(0, 0, 5);
  EXPECT_EQ(Selected(), "first");
  text->setCursorPosition(19);
  EXPECT_EQ(Caret(), (Position{2, 1}));
  // A point on a character gives its offset.
  const QPoint on = memo_->viewport()->mapToGlobal(PointOf({1, 2}));
  EXPECT_EQ(text->offsetAtPoint(on), 8);
  QAccessibleEditableTextInterface* editable = face->editableTextInterface();
  ASSERT_NE(editable, nullptr);
  // Offset 5 is just after "first", before the "\n".
  editable->insertText(5, QStringLiteral("!"));
  EXPECT_EQ(Text(), "first!\nsecond line\nthird");
}

}  // namespace
