// The event log memo's text: lines appended and trimmed at the end of a long log (the caret
// sent to the end or kept on its text), editing at the caret as an operator types, and the
// character offsets an edit control's messages use.
#include <gtest/gtest.h>

#include <new>
#include <optional>
#include <string>
#include <vector>

#include "CappedMemory.h"
#include "MemoText.h"

namespace {

using Position = MemoText::Position;

// The text as a whole, checked against the length the memo keeps count of.
std::wstring TextOf(const MemoText& memo) {
  const std::wstring text = memo.Text();
  // Every text check goes through here, so each one also tests that the length the memo keeps
  // matches the text after whatever edit came before.
  EXPECT_EQ(memo.Length(), text.size()) << "the kept length drifted from the text";
  return text;
}

// "line from" to "line to" joined by CR LF with no break after the last, so Lines(3, 7) is five
// lines.
std::wstring Lines(int from, int to) {
  std::wstring text;
  for (int i = from; i <= to; ++i) {
    if (i != from) text += L"\r\n";
    text += L"line " + std::to_wstring(i);
  }
  return text;
}

// --- appending as the log does -------------------------------------------------------------

TEST(MemoTextAppend, TheFirstBlockFillsTheEmptyMemoAndLaterBlocksStartLinesOfTheirOwn) {
  MemoText memo;
  // A first block fills the empty memo's one empty line instead of starting after it; with keep 0
  // nothing is dropped, so 0 is returned.
  EXPECT_EQ(memo.AppendLines(L"a\r\nb", 0), 0u);
  EXPECT_EQ(TextOf(memo), L"a\r\nb");
  memo.AppendLines(L"c", 0);
  EXPECT_EQ(TextOf(memo), L"a\r\nb\r\nc");
  EXPECT_EQ(memo.LineCount(), 3u);
  EXPECT_EQ(memo.Caret(), (Position{2, 1}));
  EXPECT_FALSE(memo.HasSelection());
}

TEST(MemoTextAppend, AnEmptyLastLineTypedByTheOperatorIsKept) {
  MemoText memo;
  memo.SetText(L"typed\r\n");
  memo.AppendLines(L"event", 0);
  // Unlike the empty memo above, a last line the operator left empty is a line of its own: the
  // block goes after it, giving two breaks.
  EXPECT_EQ(TextOf(memo), L"typed\r\n\r\nevent");
}

TEST(MemoTextAppend, KeepsExactlyTheNewestLinesAndSaysHowManyWent) {
  MemoText memo;
  memo.AppendLines(Lines(1, 4), 5);
  // Four lines plus three make seven against a keep of 5, so the two oldest go and 2 is returned;
  // one more line then drops one.
  EXPECT_EQ(memo.AppendLines(Lines(5, 7), 5), 2u);
  EXPECT_EQ(TextOf(memo), Lines(3, 7));
  EXPECT_EQ(memo.AppendLines(Lines(8, 8), 5), 1u);
  EXPECT_EQ(TextOf(memo), Lines(4, 8));
  EXPECT_EQ(memo.Caret(), memo.End());
}

TEST(MemoTextAppend, ABlockLongerThanWhatIsKeptLeavesOnlyItsNewestLines) {
  MemoText memo;
  memo.AppendLines(Lines(1, 2), 3);
  // Two kept lines plus the block's eight make ten, of which the newest three stay: the block's
  // own older lines are dropped too, 7 in all.
  EXPECT_EQ(memo.AppendLines(Lines(3, 10), 3), 7u);
  EXPECT_EQ(TextOf(memo), Lines(8, 10));
  // Into an empty memo as well.
  MemoText empty;
  EXPECT_EQ(empty.AppendLines(Lines(1, 10), 3), 7u);
  EXPECT_EQ(TextOf(empty), Lines(8, 10));
}

TEST(MemoTextAppend, AppendingMovesAnOperatorsSelectionToTheEnd) {
  MemoText memo;
  memo.AppendLines(Lines(1, 3), 0);
  memo.Select(Position{0, 0}, Position{1, 2});
  memo.AppendLines(L"next", 3);
  EXPECT_FALSE(memo.HasSelection());
  EXPECT_EQ(memo.Caret(), (Position{2, 4}));
}

// Kept on its text (the log while the operator reads it): the selection follows what it
// covered as the oldest lines go.
struct KeptRow {
  const char* name;
  Position anchor;  // in "line 1" to "line 5"
  Position caret;
  int appended;  // lines appended after "line 5"
  // The keep passed to AppendLines; 0 trims nothing.
  std::size_t keep;
  const wchar_t* selected;  // what is selected afterwards
  Position caretAfter;
};

class MemoTextKept : public testing::TestWithParam<KeptRow> {};

TEST_P(MemoTextKept, TheSelectionStaysOnItsTextOrWhatIsLeftOfIt) {
  const KeptRow& row = GetParam();
  MemoText memo;
  memo.AppendLines(Lines(1, 5), 0);
  memo.Select(row.anchor, row.caret);
  memo.AppendLines(Lines(6, 5 + row.appended), row.keep, MemoText::AppendCaret::KeptOnText);
  EXPECT_EQ(memo.SelectedText(), row.selected);
  EXPECT_EQ(memo.Caret(), row.caretAfter);
  EXPECT_EQ(memo.Text(), Lines(row.keep == 0 ? 1 : 6 + row.appended - static_cast<int>(row.keep),
                               5 + row.appended));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, MemoTextKept,
    testing::Values(KeptRow{"NothingDropped", {1, 0}, {2, 3}, 2, 0, L"line 2\r\nlin", {2, 3}},
                    KeptRow{"TheCaretAloneStays", {2, 3}, {2, 3}, 2, 0, L"", {2, 3}},
                    KeptRow{"MovedUpWithItsText", {3, 0}, {4, 2}, 2, 5, L"line 4\r\nli", {2, 2}},
                    KeptRow{"ClippedToWhatIsLeft", {0, 2}, {2, 3}, 2, 5, L"lin", {0, 3}},
                    KeptRow{"EmptiedWithItsText", {0, 1}, {1, 2}, 2, 5, L"", {0, 0}},
                    KeptRow{"EmptiedByABlockLongerThanTheLog", {3, 0}, {4, 2}, 8, 5, L"", {0, 0}}),
    [](const testing::TestParamInfo<KeptRow>& p) { return std::string(p.param.name); });

TEST(MemoTextAppend, AHundredThousandLinesKeptInOrderOverManyBlocks) {
  constexpr int kKeep = 100000;
  MemoText memo;
  int next = 0;
  for (int block = 0; block < 250; ++block) {
    memo.AppendLines(Lines(next, next + 499), kKeep);
    next += 500;
  }
  ASSERT_EQ(memo.LineCount(), static_cast<std::size_t>(kKeep));
  EXPECT_EQ(memo.Line(0), L"line " + std::to_wstring(next - kKeep));
  EXPECT_EQ(memo.Line(kKeep - 1), L"line " + std::to_wstring(next - 1));
  EXPECT_EQ(TextOf(memo), Lines(next - kKeep, next - 1));
}

// --- editing at the caret -------------------------------------------------------------------

enum class Edit { Type, Backspace, Delete };

struct EditRow {
  const char* name;
  const wchar_t* before;
  std::size_t anchor;  // offsets, as an edit control counts them
  std::size_t caret;
  Edit edit;
  // Read only for Edit::Type; null for the deletes.
  const wchar_t* typed;
  const wchar_t* after;
  std::size_t caretAfter;
};

class MemoTextEdit : public testing::TestWithParam<EditRow> {};

TEST_P(MemoTextEdit, ChangesTheTextAndPutsTheCaretAfterTheChange) {
  const EditRow& row = GetParam();
  MemoText memo;
  memo.SetText(row.before);
  // Rows are written as flat offsets, CR LF counted as two, and turned into positions here.
  memo.Select(memo.PositionOf(row.anchor), memo.PositionOf(row.caret));
  switch (row.edit) {
    case Edit::Type:
      memo.ReplaceSelection(row.typed);
      break;
    case Edit::Backspace:
      memo.DeleteBackward();
      break;
    case Edit::Delete:
      memo.DeleteForward();
      break;
  }
  EXPECT_EQ(TextOf(memo), row.after);
  EXPECT_EQ(memo.OffsetOf(memo.Caret()), row.caretAfter);
  EXPECT_FALSE(memo.HasSelection());
}

// In "ab\r\ncd" offset 5 is before "d", so deleting 1 to 5 leaves "ad"; pasting the seven
// characters of "1\r\n2\r\n3" at 1 puts the caret at 8.
INSTANTIATE_TEST_SUITE_P(
    Rows, MemoTextEdit,
    testing::Values(
        EditRow{"TypeInTheMiddle", L"abcd", 2, 2, Edit::Type, L"X", L"abXcd", 3},
        EditRow{"TypeOnTheFirstOfSeveralLines", L"ab\r\ncd\r\nef", 0, 0, Edit::Type, L"X",
                L"Xab\r\ncd\r\nef", 1},
        EditRow{"TypeALineBreak", L"abcd", 2, 2, Edit::Type, L"\r\n", L"ab\r\ncd", 4},
        EditRow{"PasteLinesInTheMiddle", L"ab\r\ncd", 1, 1, Edit::Type, L"1\r\n2\r\n3",
                L"a1\r\n2\r\n3b\r\ncd", 8},
        EditRow{"ReplaceASelectionAcrossLines", L"ab\r\ncd\r\nef", 1, 9, Edit::Type, L"Z", L"aZf",
                2},
        EditRow{"ReplaceABackwardSelection", L"abcdef", 4, 1, Edit::Type, L"-", L"a-ef", 2},
        EditRow{"LoneBreaksBecomeLineBreaks", L"", 0, 0, Edit::Type, L"a\nb\rc", L"a\r\nb\r\nc", 7},
        EditRow{"BackspaceInALine", L"abc", 2, 2, Edit::Backspace, nullptr, L"ac", 1},
        EditRow{"BackspaceAtALineStartJoinsTheLines", L"ab\r\ncd", 4, 4, Edit::Backspace, nullptr,
                L"abcd", 2},
        EditRow{"BackspaceAtTheStartDoesNothing", L"ab", 0, 0, Edit::Backspace, nullptr, L"ab", 0},
        EditRow{"BackspaceDeletesTheSelection", L"ab\r\ncd", 1, 5, Edit::Backspace, nullptr, L"ad",
                1},
        EditRow{"DeleteAtALineEndJoinsTheLines", L"ab\r\ncd", 2, 2, Edit::Delete, nullptr, L"abcd",
                2},
        EditRow{"DeleteAtTheEndDoesNothing", L"ab\r\ncd", 6, 6, Edit::Delete, nullptr, L"ab\r\ncd",
                6},
        EditRow{"DeleteEverything", L"ab\r\ncd\r\n", 0, 8, Edit::Delete, nullptr, L"", 0}),
    [](const testing::TestParamInfo<EditRow>& p) { return std::string(p.param.name); });

// An edit whose text the memory cannot hold (a paste of a huge clipboard, say) fails as a
// whole: what the operator had, selection included, is all still there.
struct OutOfMemoryRow {
  const char* name;
  std::size_t anchor;
  std::size_t caret;
  const wchar_t* before;  // the text put in: before, the huge line, after
  const wchar_t* after;
};

class MemoTextOutOfMemory : public testing::TestWithParam<OutOfMemoryRow> {};

TEST_P(MemoTextOutOfMemory, LeavesTheTextCaretAndSelectionAsTheyWere) {
  const OutOfMemoryRow& row = GetParam();
  constexpr std::size_t kCap = 1 << 20;
  CappedMemory capped(kCap);
  // The memo is held in an optional so it can be built inside the scope below and still outlive
  // it.
  std::optional<MemoText> memo;
  {
    // The memo is constructed while this DefaultMemory object lives; the edits that follow come
    // after it is gone.
    const DefaultMemory lines(&capped);
    memo.emplace();
  }
  memo->SetText(L"one\r\ntwo\r\nthree");
  memo->Select(memo->PositionOf(row.anchor), memo->PositionOf(row.caret));
  const Position anchor = memo->Anchor();
  const Position caret = memo->Caret();
  // The typed text carries kCap characters of 'x' between row.before and row.after; storing it is
  // expected to throw.
  const std::wstring typed = row.before + std::wstring(kCap, L'x') + row.after;
  EXPECT_THROW(memo->ReplaceSelection(typed), std::bad_alloc);
  EXPECT_EQ(TextOf(*memo), L"one\r\ntwo\r\nthree");
  EXPECT_EQ(memo->LineCount(), 3u);
  // Both ends match the snapshot taken before the failing edit, so a backward selection such as 12
  // to 1 keeps its direction.
  EXPECT_EQ(memo->Anchor(), anchor);
  EXPECT_EQ(memo->Caret(), caret);
}

// In "one\r\ntwo\r\nthree" offset 5 is the start of "two", 6 is inside it, and 1 to 12 runs from
// inside "one" into "three"; the "a\r\n" and "\r\nb" rows make the huge text span three lines.
INSTANTIATE_TEST_SUITE_P(
    Rows, MemoTextOutOfMemory,
    testing::Values(OutOfMemoryRow{"IntoALine", 5, 5, L"", L""},
                    OutOfMemoryRow{"AsLinesInTheMiddleOfALine", 6, 6, L"a\r\n", L"\r\nb"},
                    OutOfMemoryRow{"OverASelectionAcrossLines", 1, 12, L"", L""},
                    OutOfMemoryRow{"AsLinesOverASelection", 12, 1, L"a\r\n", L"\r\nb"}),
    [](const testing::TestParamInfo<OutOfMemoryRow>& p) { return std::string(p.param.name); });

// A full log that runs out of memory half-way through a block keeps the lines that came
// before it, and the operator's selection stays on the text it covered.
TEST(MemoTextAppend, AFullLogOutOfMemoryKeepsTheSelectionOnItsText) {
  constexpr std::size_t kCap = 1 << 20;
  CappedMemory capped(kCap);
  std::optional<MemoText> memo;
  {
    const DefaultMemory lines(&capped);
    memo.emplace();
  }
  memo->AppendLines(Lines(1, 5), 5);
  memo->Select(Position{4, 0}, Position{4, 6});  // "line 5"
  const std::wstring block = L"line 6\r\n" + std::wstring(kCap, L'x') + L"\r\nline 8";
  EXPECT_THROW(memo->AppendLines(block, 5, MemoText::AppendCaret::KeptOnText), std::bad_alloc);
  const std::wstring text = TextOf(*memo);
  EXPECT_TRUE(text.ends_with(L"line 5\r\nline 6")) << std::string(text.begin(), text.end());
  // The keep of 5 is still expected to hold after the failure.
  EXPECT_LE(memo->LineCount(), 5u);
  EXPECT_EQ(memo->SelectedText(), L"line 5");
}

TEST(MemoTextEdit, SelectedTextSpansLinesWithTheirBreaks) {
  MemoText memo;
  memo.SetText(L"one\r\ntwo\r\nthree");
  // The ends are given backward; the text is the same as forwards, with CR LF between lines.
  memo.Select(Position{2, 2}, Position{0, 1});
  EXPECT_EQ(memo.SelectedText(), L"ne\r\ntwo\r\nth");
  memo.SelectAll();
  EXPECT_EQ(memo.SelectedText(), memo.Text());
}

TEST(MemoTextEdit, PositionsOutsideTheTextAreClamped) {
  MemoText memo;
  memo.SetText(L"ab\r\ncde");
  // Column 99 is clamped to the line's length, 2.
  memo.MoveCaret(Position{0, 99}, false);
  EXPECT_EQ(memo.Caret(), (Position{0, 2}));
  memo.MoveCaret(Position{7, 0}, false);
  // A line past the last goes to the end of the text, column 3 of the last line, not to its start.
  EXPECT_EQ(memo.Caret(), (Position{1, 3}));
}

// --- offsets --------------------------------------------------------------------------------

TEST(MemoTextOffsets, CountEachLineBreakAsTwoAndRoundTrip) {
  MemoText memo;
  memo.SetText(L"ab\r\n\r\ncde");
  // Offsets 4 and 6 are the two sides of the empty middle line, since each CR LF takes two
  // offsets.
  const std::vector<std::pair<std::size_t, Position>> rows = {
      {0, {0, 0}}, {2, {0, 2}}, {4, {1, 0}}, {6, {2, 0}}, {9, {2, 3}}};
  for (const auto& [offset, position] : rows) {
    EXPECT_EQ(memo.PositionOf(offset), position) << offset;
    EXPECT_EQ(memo.OffsetOf(position), offset) << offset;
  }
  // Inside a line break: that line's end. Past the text: its end.
  EXPECT_EQ(memo.PositionOf(3), (Position{0, 2}));
  // Offset 100, past the 9-character text, goes to its end.
  EXPECT_EQ(memo.PositionOf(100), (Position{2, 3}));
}

TEST(MemoTextOffsets, CopyTextStopsAtTheBufferAndAlwaysEndsWithANul) {
  MemoText memo;
  memo.SetText(L"ab\r\ncd");
  std::vector<wchar_t> buffer(16, L'#');
  EXPECT_EQ(memo.CopyText(buffer.data(), buffer.size()), 6u);
  EXPECT_EQ(std::wstring(buffer.data()), L"ab\r\ncd");
  std::fill(buffer.begin(), buffer.end(), L'#');
  // A size of 4 leaves room for three characters and the NUL; buffer[4] still holding '#' shows
  // nothing is written past the size given.
  EXPECT_EQ(memo.CopyText(buffer.data(), 4), 3u);
  EXPECT_EQ(std::wstring(buffer.data()), L"ab\r");
  EXPECT_EQ(buffer[4], L'#');
  // Size 1 holds only the NUL, written at buffer[0].
  EXPECT_EQ(memo.CopyText(buffer.data(), 1), 0u);
  EXPECT_EQ(buffer[0], L'\0');
  EXPECT_EQ(memo.CopyText(buffer.data(), 0), 0u);
}

TEST(MemoTextOffsets, AnEmptyMemoIsOneEmptyLine) {
  MemoText memo;
  // A new memo already has one empty line, so LineCount is 1, not 0.
  EXPECT_EQ(memo.LineCount(), 1u);
  EXPECT_EQ(TextOf(memo), L"");
  memo.SetText(L"x");
  // Setting empty text returns the memo to that state, with End at {0, 0}.
  memo.SetText(L"");
  EXPECT_EQ(memo.LineCount(), 1u);
  EXPECT_EQ(memo.End(), (Position{0, 0}));
}

}  // namespace
