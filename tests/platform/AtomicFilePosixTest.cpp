// Files written whole on POSIX: a new file takes the umask, a replaced one keeps its mode and
// owner, and a save killed halfway leaves nothing that outlives it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "AtomicFile.h"
#include "SaveFolder.h"
#include "support/ChildProcess.h"
#include "support/RowName.h"

namespace fs = std::filesystem;

namespace {

// The process's umask for one scope.
class Umask {
 public:
  explicit Umask(mode_t mask) : old_(umask(mask)) {}
  ~Umask() { umask(old_); }
  Umask(const Umask&) = delete;
  Umask& operator=(const Umask&) = delete;

 private:
  mode_t old_;
};

class AtomicFilePosix : public SaveFolderTest {
 protected:
  static struct stat Facts(const std::string& path) {
    struct stat facts {};
    EXPECT_EQ(stat(path.c_str(), &facts), 0) << path;
    return facts;
  }
};

struct ModeRow {
  const char* name;
  mode_t umask;
  int existing;  // the target's mode before, or -1: no target
  mode_t expected;
};

class AtomicFileModes : public AtomicFilePosix, public testing::WithParamInterface<ModeRow> {};

TEST_P(AtomicFileModes, ANewFileFollowsTheUmaskAndAReplacedOneKeepsItsMode) {
  const ModeRow& row = GetParam();
  const std::string path = At("r.html");
  if (row.existing >= 0) {
    Put(path, "old");
    ASSERT_EQ(chmod(path.c_str(), static_cast<mode_t>(row.existing)), 0);
  }
  {
    const Umask mask(row.umask);
    ASSERT_EQ(WriteFilesReplacing({{path, "page"}, {At("r.csv"), "table"}}), "");
  }
  EXPECT_EQ(Facts(path).st_mode & 07777, row.expected) << std::oct << (Facts(path).st_mode & 07777);
  // The CSV is new in every row.
  EXPECT_EQ(Facts(At("r.csv")).st_mode & 07777, 0666 & ~row.umask);
}

INSTANTIATE_TEST_SUITE_P(AtomicFile, AtomicFileModes,
                         testing::Values(ModeRow{"NewUnderUmask077", 077, -1, 0600},
                                         ModeRow{"NewUnderUmask022", 022, -1, 0644},
                                         ModeRow{"NewUnderUmask002", 002, -1, 0664},
                                         ModeRow{"Replaced0600UnderUmask022", 022, 0600, 0600},
                                         ModeRow{"Replaced0640UnderUmask077", 077, 0640, 0640},
                                         ModeRow{"Replaced0444UnderUmask0", 0, 0444, 0444}),
                         RowName());

TEST_F(AtomicFilePosix, AReplacedFileKeepsItsOwner) {
  if (geteuid() != 0) GTEST_SKIP() << "only the superuser may give a file away";
  const std::string path = At("r.html");
  Put(path, "old");
  ASSERT_EQ(chown(path.c_str(), 4321, 4322), 0);
  ASSERT_EQ(WriteFileReplacing(path, "page"), "");
  EXPECT_EQ(Facts(path).st_uid, 4321u);
  EXPECT_EQ(Facts(path).st_gid, 4322u);
}

// Whether the folder's file system makes unnamed files (O_TMPFILE).
bool UnnamedFilesIn(const fs::path& folder) {
  const int fd = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  close(fd);
  return true;
}

struct KillRow {
  const char* name;
  bool withoutProc;  // the child cannot name an unnamed file: it writes a named one
};

class AtomicFileKilled : public AtomicFilePosix, public testing::WithParamInterface<KillRow> {};

// A child writing 2 MiB over a report is killed with its temporary file half written.
TEST_P(AtomicFileKilled, ASaveKilledHalfwayLeavesNothingThatOutlivesIt) {
  const std::string path = At("k00.html");
  Put(path, "old");
  std::vector<std::string> args = {path, std::to_string(2 << 20)};
  if (GetParam().withoutProc) args.push_back("without-proc");
  HostProcess child;
  ASSERT_TRUE(child.Start(CORVALA_SAVING_CHILD, args));
  const std::optional<std::string> said = child.ReadLine(std::chrono::seconds(60));
  if (said == "no namespace") GTEST_SKIP() << "only the superuser may hide /proc";
  ASSERT_EQ(said, "ready");
  kill(child.Pid(), SIGKILL);
  EXPECT_EQ(child.Wait(), -1);  // killed, not ended

  EXPECT_EQ(ReadAll(path), "old");
  const std::vector<std::string> left = Files();
  if (GetParam().withoutProc) {
    // The named temporary, half written.
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(fs::file_size(folder_ / left[0]), 1u << 20);
  } else if (UnnamedFilesIn(folder_)) {
    EXPECT_EQ(left, std::vector<std::string>{"k00.html"});
  }
  // The next save into the folder removes what the killed one left.
  ASSERT_EQ(WriteFileReplacing(At("k01.html"), "page"), "");
  EXPECT_EQ(Files(), (std::vector<std::string>{"k00.html", "k01.html"}));
}

INSTANTIATE_TEST_SUITE_P(AtomicFile, AtomicFileKilled,
                         testing::Values(KillRow{"UnnamedTemporary", false},
                                         KillRow{"NamedTemporary", true}),
                         RowName());

}  // namespace
