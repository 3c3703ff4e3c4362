// The check-out's report: ranges, the plain text, and the HTML and CSV read back from the
// files written, whole or not at all.
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "CheckOutFixture.h"
#include "support/RowName.h"

namespace {

namespace fs = std::filesystem;

struct RangeRow {
  const char* name;
  std::vector<std::int32_t> numbers;
  const char* text;
};

class Ranges : public testing::TestWithParam<RangeRow> {};

// Consecutive numbers join into an a-b run, even just two; a run ending at 0 prints as -2-0, and
// the top row ends a run at INT_MAX.
TEST_P(Ranges, JoinRunsOfNeighbours) {
  EXPECT_EQ(FormatRanges(GetParam().numbers), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Report, Ranges,
    testing::Values(RangeRow{"None", {}, "none"}, RangeRow{"One", {40}, "40"},
                    RangeRow{"RunAndOne", {12, 13, 14, 15, 40}, "12-15, 40"},
                    RangeRow{"Pair", {3, 4}, "3-4"}, RangeRow{"Apart", {1, 3, 5}, "1, 3, 5"},
                    RangeRow{"Negative", {-2, -1, 0, 2}, "-2-0, 2"},
                    RangeRow{"AtTheTop", {INT_MAX - 1, INT_MAX}, "2147483646-2147483647"}),
    RowName());

// Reads as binary, so line endings come back exactly as written; a file that does not exist gives
// an empty string.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Each test gets a fresh folder under the temp directory, removed again afterwards.
class CheckOutReportOnFake : public CheckOutOnFake {
 protected:
  // One millisecond in the nanoseconds that nowNs counts.
  static constexpr std::int64_t kMs = 1000000;

  void SetUp() override {
    // The process id keeps the folders of concurrent runs apart, and remove_all first clears
    // whatever a run that was cut short left behind.
    folder_ = fs::temp_directory_path() / ("checkout-report-" + std::to_string(getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  // Switches 1..16: 1-4 checked, 5 one direction, 9 checked and chattering, 20 outside the
  // range; LED 1 seen, 2 not seen, 3 not checked.
  CheckOutCore& Worked() {
    // The press and release of switches 1 to 4 are 100 ms apart, far outside the 10 ms chatter
    // window the report names, so each counts as checked.
    CheckOutCore& core = Open(Caps(3, 16, 0, 0));
    for (std::int32_t n = 1; n <= 4; ++n) {
      Event(n, 1);
      nowNs += 100 * kMs;
      Event(n, 0);
      nowNs += 100 * kMs;
    }
    Event(5, 1);
    nowNs += 100 * kMs;
    // Switch 9 returns after 1 ms, inside the 10 ms window, so it is checked and also chatters
    // once.
    Event(9, 1);
    nowNs += 1 * kMs;
    Event(9, 0);
    // Switch 20 is past the board's 16 switches, so it goes to the events outside the range.
    Event(20, 1);
    core.StartWalk(WalkKind::Leds);
    core.NextStep();     // from every LED on to LED 1
    core.MarkSeen();     // and on to LED 2
    core.MarkNotSeen();  // and on to LED 3
    // Stopping on LED 3 leaves it not checked.
    core.StopWalk();
    return core;
  }

  // The names in the folder.
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_)) {
      names.push_back(entry.path().filename().string());
    }
    // directory_iterator gives no particular order; sorting makes the comparison with a fixed list
    // possible.
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path folder_;
};

TEST_F(CheckOutReportOnFake, TheTextSaysWhatWasFound) {
  CheckOutCore& core = Worked();
  core.CopyReport();
  ASSERT_EQ(view_.clipboard.size(), 1u);
  const std::string& text = view_.clipboard[0];
  // The wall clock is fixed in the fixture, so start and end read the same; 10 untouched counts
  // 6-8 and 10-16, and 5 checked counts 1-4 and 9.
  for (const char* line :
       {"Board check-out of 00A1B2 (type 1A2B, CB-64/128 combined board)\n",
        "Console 1.2.3, device library /lib/libCorvalaAPI.so\n",
        "Started 2026-12-17 12:00:00, ended 2026-12-17 12:00:00\n",
        "Switches 1-16: 5 checked, 1 one direction only, 10 untouched, 1 chattering, 1 events "
        "outside the range, 0 events of other handles\n",
        "  Untouched: 6-8, 10-16\n", "  One direction only: 5\n",
        "  Chattering (within 10 ms, count): 9 (1)\n", "  Outside the range: switch 20 (1 event)\n",
        "  Other handles: none\n", "  Direction values seen: 1, 0\n",
        "LEDs: seen 1; not seen 2; not checked 3\n"}) {
    // Each line is searched for anywhere in the text, so neither their order nor any other lines
    // are checked.
    EXPECT_NE(text.find(line), std::string::npos) << line << "\nin:\n" << text;
  }
}

TEST_F(CheckOutReportOnFake, SavedHtmlAndCsvReadBackAsTheReport) {
  CheckOutCore& core = Worked();
  const fs::path html = folder_ / "board.html";
  // Only the HTML path is given; the CSV is written beside it under the same name with a .csv
  // extension.
  ASSERT_TRUE(core.SaveReportTo(html.string()));
  EXPECT_TRUE(view_.saveErrors.empty());
  EXPECT_EQ(Files(), (std::vector<std::string>{"board.csv", "board.html"}));

  const std::string page = ReadAll(html);
  // rfind from position 0 can only match at the start, so this checks the page begins with the
  // doctype.
  EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u);
  EXPECT_EQ(page.find("<script"), std::string::npos);
  EXPECT_EQ(page.find("src="), std::string::npos);  // nothing fetched from elsewhere
  EXPECT_NE(page.find("<dt>Untouched</dt><dd>6-8, 10-16</dd>"), std::string::npos);
  EXPECT_NE(page.find("<dt>Chattering (within 10 ms, count)</dt><dd>9 (1)</dd>"),
            std::string::npos);
  // The map: one coloured cell per switch in the windows' own colours (checked green, one
  // direction amber, chattering red, untouched grey), with their key in the legend's order.
  EXPECT_NE(page.find("<td style=\"background:#5cb85c\">1</td>"), std::string::npos);
  EXPECT_NE(page.find("<td style=\"background:#f5c842\">5</td>"), std::string::npos);
  EXPECT_NE(page.find("<td style=\"background:#e05040\">9</td>"), std::string::npos);
  EXPECT_NE(page.find("<td style=\"background:#d8d8d8\">16</td>"), std::string::npos);
  EXPECT_NE(page.find("<span style=\"background:#d8d8d8\">untouched</span><span "
                      "style=\"background:#f5c842\">one direction</span><span "
                      "style=\"background:#5cb85c\">checked</span><span "
                      "style=\"background:#e05040\">chattering</span>"),
            std::string::npos);
  EXPECT_NE(page.find("<dt>LEDs</dt><dd>seen 1; not seen 2; not checked 3</dd>"),
            std::string::npos);

  const std::string csv = ReadAll(folder_ / "board.csv");
  std::vector<std::string> rows;
  std::istringstream lines(csv);
  for (std::string row; std::getline(lines, row);) rows.push_back(row);
  // Header, 16 switches, 1 outside the range, 3 LEDs, the board.
  ASSERT_EQ(rows.size(), 1u + 16 + 1 + 3 + 1);
  EXPECT_EQ(rows[0], "kind,channel,state,position,changes,chatter,mark");
  // Position is the direction of the last event: switch 1 was released last, after two changes.
  EXPECT_EQ(rows[1], "switch,1,checked,0,2,0,");
  // Switch 5 saw only its press, so it rests at 1 after one change.
  EXPECT_EQ(rows[5], "switch,5,one direction,1,1,0,");
  // An untouched switch has no position, an empty field rather than 0.
  EXPECT_EQ(rows[6], "switch,6,untouched,,0,0,");
  // The chatter column counts switch 9's one fast return.
  EXPECT_EQ(rows[9], "switch,9,checked,0,2,1,");
  // The out-of-range row carries the handle in hex (kHandle is 7) in place of a state, and its
  // position and chatter stay empty.
  EXPECT_EQ(rows[17], "switch outside the range,20,0x7,,1,,");
  // LED rows hold only the mark from the walk.
  EXPECT_EQ(rows[18], "LEDs,1,,,,,seen");
  EXPECT_EQ(rows[19], "LEDs,2,,,,,not seen");
  EXPECT_EQ(rows[20], "LEDs,3,,,,,not checked");
}

TEST_F(CheckOutReportOnFake, SavingReplacesAnOlderReportWhole) {
  CheckOutCore& core = Worked();
  // Older files stand under both names before the save, which must replace them rather than fail.
  std::ofstream(folder_ / "board.html") << "old";
  std::ofstream(folder_ / "board.csv") << "old";
  ASSERT_TRUE(core.SaveReportTo((folder_ / "board.html").string()));
  // Equal bytes with ReportHtml and ReportCsv show that nothing of the old content survives.
  EXPECT_EQ(ReadAll(folder_ / "board.html"), ReportHtml(core.Report()));
  EXPECT_EQ(ReadAll(folder_ / "board.csv"), ReportCsv(core.Report()));
  // No temporary file remains beside the two.
  EXPECT_EQ(Files(), (std::vector<std::string>{"board.csv", "board.html"}));
}

TEST_F(CheckOutReportOnFake, AFolderThatCannotBeWrittenGivesTheReasonAndLeavesNothing) {
  CheckOutCore& core = Worked();
  std::ofstream(folder_ / "plain-file") << "x";
  // A plain file stands where the folder should be, so nothing can be created inside it.
  const std::string path = (folder_ / "plain-file" / "board.html").string();
  EXPECT_FALSE(core.SaveReportTo(path));
  ASSERT_EQ(view_.saveErrors.size(), 1u);
  // The file, then the system's own words for why (they differ from one OS to another).
  const std::string said = "cannot create a file in the folder of " + path + ": ";
  EXPECT_EQ(view_.saveErrors[0].rfind(said, 0), 0u) << view_.saveErrors[0];
  // More than three characters after the prefix shows the system's reason is there, whatever its
  // wording.
  EXPECT_GT(view_.saveErrors[0].size(), said.size() + 3) << view_.saveErrors[0];
  EXPECT_EQ(Files(), std::vector<std::string>{"plain-file"});
}

TEST_F(CheckOutReportOnFake, ATargetThatCannotBeReplacedKeepsItAndLeavesNoTemporaryFile) {
  CheckOutCore& core = Worked();
  // A directory stands under the CSV's name, so the table cannot be put in its place.
  fs::create_directory(folder_ / "board.csv");  // a folder where the CSV goes
  EXPECT_FALSE(core.SaveReportTo((folder_ / "board.html").string()));
  ASSERT_EQ(view_.saveErrors.size(), 1u);
  EXPECT_EQ(view_.saveErrors[0].rfind("cannot replace " + (folder_ / "board.csv").string(), 0), 0u)
      << view_.saveErrors[0];
  // Nor a page without its table.
  EXPECT_EQ(Files(), std::vector<std::string>{"board.csv"});
  // The directory under the CSV's name is left as it was.
  EXPECT_TRUE(fs::is_directory(folder_ / "board.csv"));
}

TEST_F(CheckOutOnFake, TheReportNamesTheTypeFromTheCatalogue) {
  BOARDCAPS caps = Caps(1, 0, 0, 0);
  // SetFixedFieldText fills the board record's fixed-size field; a code the catalogue does not
  // list gives an empty name, not an error.
  SetFixedFieldText(caps.szBoardType, "1A05");
  EXPECT_EQ(Open(caps).Report().typeName, "LD-256 LED driver");
  SetFixedFieldText(caps.szBoardType, "ZZ");  // not a type code: no name
  EXPECT_EQ(Open(caps).Report().typeName, "");
}

// The words the window and the report share: the window's lists stop at a cap.
struct CappedRow {
  const char* name;
  std::vector<std::int32_t> numbers;
  std::size_t cap;
  const char* text;
};

class CappedRanges : public testing::TestWithParam<CappedRow> {};

TEST_P(CappedRanges, TheRangesPastTheCapAreAnEllipsis) {
  // The cap counts ranges, not numbers, so a run is one item; past the cap the rest becomes a
  // single ellipsis, and a cap of 0 means no cap.
  EXPECT_EQ(FormatRanges(GetParam().numbers, GetParam().cap), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Report, CappedRanges,
                         testing::Values(CappedRow{"NoCap", {1, 3, 5, 7}, 0, "1, 3, 5, 7"},
                                         CappedRow{"CutAfterTwo", {1, 3, 5, 7}, 2, "1, 3, \u2026"},
                                         CappedRow{
                                             "RunsCountOnce", {1, 2, 3, 9, 10}, 2, "1-3, 9-10"},
                                         CappedRow{"NoneStaysNone", {}, 2, "none"}),
                         RowName());

struct StrayRow {
  const char* name;
  std::vector<StrayEvents> strays;
  bool withHandle;
  std::size_t cap;
  const char* text;
};

class Strays : public testing::TestWithParam<StrayRow> {};

TEST_P(Strays, StrayEventsGoByHandleWithTheirSwitchesAsRanges) {
  const StrayRow& row = GetParam();
  // Each StrayEvents row is handle, switch and count: counts are summed (2 + 1 + 1 = 4), switches
  // become sorted ranges, and with handles each one is a group in ascending order, shown in hex
  // and separated by semicolons; the cap counts those groups.
  EXPECT_EQ(StrayRanges(row.strays, row.withHandle, row.cap), row.text);
}

INSTANTIATE_TEST_SUITE_P(
    Report, Strays,
    testing::Values(StrayRow{"None", {}, true, 0, "none"},
                    StrayRow{"OutsideTheRange",
                             {{7, 21, 2}, {7, 20, 1}, {7, 9, 1}},
                             false,
                             0,
                             "switches 9, 20-21 (4 events)"},
                    StrayRow{"OneEvent", {{7, 30, 1}}, false, 0, "switch 30 (1 event)"},
                    StrayRow{"ByHandle",
                             {{9, 5, 1}, {8, 4, 1}, {8, 3, 2}},
                             true,
                             0,
                             "handle 0x8 switches 3-4 (3 events); handle 0x9 switch 5 (1 event)"},
                    StrayRow{"CutAfterOneHandle",
                             {{8, 3, 1}, {9, 5, 1}},
                             true,
                             1,
                             "handle 0x8 switch 3 (1 event); \u2026"}),
    RowName());

TEST(Report, TheCsvGoesBesideTheHtml) {
  // Only an extension in the last path part is replaced: a dot in a folder name is kept, and a
  // name that starts with a dot keeps it and gains .csv.
  EXPECT_EQ(CsvPathBeside("/a/b/report.html"), "/a/b/report.csv");
  EXPECT_EQ(CsvPathBeside("/a/b.d/report"), "/a/b.d/report.csv");
  EXPECT_EQ(CsvPathBeside("report.htm"), "report.csv");
  EXPECT_EQ(CsvPathBeside("/a/.hidden"), "/a/.hidden.csv");
}

}  // namespace

// The board's own date, from its record, in each form of the report; none said when the
// record has none.
struct MadeOnCase {
  const char* name;
  const char* date;  // szManufactureDate
  const char* title;
  const char* csvRow;
};

class MadeOn : public CheckOutOnFake, public ::testing::WithParamInterface<MadeOnCase> {};

TEST_P(MadeOn, TheBoardsDateIsAmongItsFacts) {
  BOARDCAPS caps = Caps(1, 0, 0, 0);
  SetFixedFieldText(caps.szManufactureDate, GetParam().date);
  const CheckOutReport report = Open(caps).Report();
  const std::string title = std::string("Board check-out of ") + GetParam().title;
  // rfind from position 0 checks that the title is the first line of the text.
  EXPECT_EQ(ReportText(report).rfind(title + "\n", 0), 0u) << ReportText(report);
  EXPECT_NE(ReportHtml(report).find("<h1>" + title + "</h1>"), std::string::npos);
  const std::string csv = ReportCsv(report);
  // The board row is the CSV's last line: the search starts before the final newline, so the
  // substring is everything after the one before it.
  EXPECT_EQ(csv.substr(csv.rfind('\n', csv.size() - 2) + 1), std::string(GetParam().csvRow) + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    CheckOutReport, MadeOn,
    ::testing::Values(MadeOnCase{"ADate", "20210304",
                                 "00A1B2 (type 1A2B, CB-64/128 combined board, made 20210304)",
                                 "board,00A1B2,1A2B,,,,20210304"},
                      MadeOnCase{"AllNineCharacters", "04.03.21x",
                                 "00A1B2 (type 1A2B, CB-64/128 combined board, made 04.03.21x)",
                                 "board,00A1B2,1A2B,,,,04.03.21x"},
                      MadeOnCase{"None", "", "00A1B2 (type 1A2B, CB-64/128 combined board)",
                                 "board,00A1B2,1A2B,,,,"}),
    RowName());
