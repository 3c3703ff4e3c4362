// Files written whole or not at all, on either system: a set written and replaced, a set one of
// whose targets cannot be replaced left as it was, and the leftovers of saves that were killed
// removed by the next save into their folder, but never one a live save holds.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "AtomicFile.h"
#include "SaveFolder.h"
#include "SaveProcesses.h"
#include "support/RowName.h"

namespace fs = std::filesystem;

namespace {

using AtomicFileTest = SaveFolderTest;

TEST_F(AtomicFileTest, ASetIsWrittenAndReplacedWhole) {
  ASSERT_EQ(WriteFilesReplacing({{At("r.html"), "page"}, {At("r.csv"), std::string(70000, 'c')}}),
            "");
  EXPECT_EQ(Files(), (std::vector<std::string>{"r.csv", "r.html"}));
  EXPECT_EQ(ReadAll(folder_ / "r.csv"), std::string(70000, 'c'));

  ASSERT_EQ(WriteFilesReplacing({{At("r.html"), "second page"}, {At("r.csv"), ""}}), "");
  EXPECT_EQ(Files(), (std::vector<std::string>{"r.csv", "r.html"}));
  EXPECT_EQ(ReadAll(folder_ / "r.html"), "second page");
  EXPECT_EQ(ReadAll(folder_ / "r.csv"), "");
}

struct StuckRow {
  const char* name;
  bool firstExisted;
};

class AtomicFileStuck : public AtomicFileTest, public testing::WithParamInterface<StuckRow> {};

// The second target is a folder, which no file replaces: the first, already put in place, goes
// back to what it was, and the reason names the second.
TEST_P(AtomicFileStuck, ASetWithATargetThatCannotBeReplacedIsLeftAsItWas) {
  if (GetParam().firstExisted) Put(folder_ / "r.html", "old page");
  fs::create_directory(folder_ / "r.csv");
  const std::string reason =
      WriteFilesReplacing({{At("r.html"), "new page"}, {At("r.csv"), "new table"}});
  const std::string said = "cannot replace " + At("r.csv") + ": ";
  EXPECT_EQ(reason.rfind(said, 0), 0u) << reason;
  EXPECT_GT(reason.size(), said.size()) << reason;
  EXPECT_EQ(reason.find(';'), std::string::npos) << reason;  // nothing more to say
  EXPECT_TRUE(fs::is_directory(folder_ / "r.csv"));
  if (GetParam().firstExisted) {
    EXPECT_EQ(Files(), (std::vector<std::string>{"r.csv", "r.html"}));
    EXPECT_EQ(ReadAll(folder_ / "r.html"), "old page");
  } else {
    EXPECT_EQ(Files(), std::vector<std::string>{"r.csv"});
  }
}

INSTANTIATE_TEST_SUITE_P(AtomicFile, AtomicFileStuck,
                         testing::Values(StuckRow{"FirstReplaced", true},
                                         StuckRow{"FirstNew", false}),
                         RowName());

enum class Writer { Gone, This };

struct LeftoverRow {
  const char* name;
  Writer writer;
  const char* suffix;  // after ".board.html~PID-3"
  bool writtenLongAgo;
  bool held;
  bool removed;
};

class AtomicFileLeftovers : public AtomicFileTest,
                            public testing::WithParamInterface<LeftoverRow> {};

TEST_P(AtomicFileLeftovers, TheNextSaveRemovesOnlyWhatNoLiveSaveCanHold) {
  const LeftoverRow& row = GetParam();
  GoneProcess gone;
  ASSERT_NE(gone.Id(), 0u);
  const unsigned long pid = row.writer == Writer::Gone ? gone.Id() : ThisProcessId();
  const std::string name = ".board.html~" + std::to_string(pid) + "-3" + row.suffix;
  Put(folder_ / name, std::string(4096, 'x'));
  if (row.writtenLongAgo)
    fs::last_write_time(folder_ / name, fs::file_time_type::clock::now() - std::chrono::hours(48));
  const HeldFile held(folder_ / (row.held ? name : std::string("none")));
  EXPECT_EQ(held.Held(), row.held);

  // Into the same folder, under another name.
  ASSERT_EQ(WriteFileReplacing(At("other.html"), "page"), "");
  std::vector<std::string> left = {"other.html"};
  if (!row.removed) left.insert(left.begin(), name);
  EXPECT_EQ(Files(), left);
}

INSTANTIATE_TEST_SUITE_P(
    AtomicFile, AtomicFileLeftovers,
    testing::Values(
        LeftoverRow{"TemporaryOfAGoneSave", Writer::Gone, ".corvala-save", false, false, true},
        LeftoverRow{"OldFileOfAGoneSave", Writer::Gone, ".corvala-kept", false, false, true},
        LeftoverRow{"OfThisLiveProcess", Writer::This, ".corvala-save", false, false, false},
        // Its number is this process's, but this process began after it was written.
        LeftoverRow{"OlderThanTheProcessOfItsNumber", Writer::This, ".corvala-save", true, false,
                    true},
        // A save on another machine, or in another process namespace, with the same number.
        LeftoverRow{"HeldByALiveSave", Writer::Gone, ".corvala-save", false, true, false},
        LeftoverRow{"NotOurs", Writer::Gone, ".corvala-saved", false, false, false}),
    RowName());

TEST_F(AtomicFileTest, NamesLikeOursButNotOursAreLeftAlone) {
  GoneProcess gone;
  ASSERT_NE(gone.Id(), 0u);
  const std::string pid = std::to_string(gone.Id());
  const std::vector<std::string> names = {
      ".board.html.zuojGO", "board.html~" + pid + "-1.corvala-save",
      ".board.html~x" + pid + "-1.corvala-save", ".board.html~" + pid + ".corvala-save"};
  for (const std::string& name : names) Put(folder_ / name, "x");
  ASSERT_EQ(WriteFileReplacing(At("board.html"), "page"), "");
  std::vector<std::string> left = names;
  left.push_back("board.html");
  std::sort(left.begin(), left.end());
  EXPECT_EQ(Files(), left);
}

}  // namespace
