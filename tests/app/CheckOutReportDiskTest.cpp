// The report's page and table are one save: on a disk with room for the page but not the table
// neither file changes, and the reason names the table and what the system said.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "CheckOutFixture.h"
#include "CheckOutReport.h"
#include "platform/SaveFolder.h"
#include "support/ChildProcess.h"
#include "support/RowName.h"

namespace fs = std::filesystem;

namespace {

enum class Room {
  FileSizeLimit,  // RLIMIT_FSIZE with SIGXFSZ ignored: a write past it fails with EFBIG
  FullFileSystem  // a small tmpfs of its own: ENOSPC; only where the test may mount one
};

struct DiskRow {
  const char* name;
  Room room;
  int error;
};

constexpr rlim_t kRoom = 64 * 1024;

// The file size limit lowered for one scope, SIGXFSZ ignored so the write fails instead.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) : oldAction_(signal(SIGXFSZ, SIG_IGN)) {
    getrlimit(RLIMIT_FSIZE, &old_);
    rlimit lowered = old_;
    lowered.rlim_cur = bytes;
    set_ = setrlimit(RLIMIT_FSIZE, &lowered) == 0;
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    signal(SIGXFSZ, oldAction_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  bool Set() const { return set_; }

 private:
  rlimit old_{};
  void (*oldAction_)(int);
  bool set_ = false;
};

class CheckOutReportOnAFullDisk : public CheckOutOnFake,
                                  public testing::WithParamInterface<DiskRow> {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder_.Path().empty());
    if (GetParam().room == Room::FullFileSystem) {
      const std::string size = "size=" + std::to_string(kRoom);
      if (mount("tmpfs", folder_.Path().c_str(), "tmpfs", 0, size.c_str()) != 0)
        GTEST_SKIP() << "no tmpfs may be mounted here: " << std::strerror(errno);
      mounted_ = true;
    }
  }
  void TearDown() override {
    if (mounted_) umount2(folder_.Path().c_str(), MNT_DETACH);
  }

  ScratchDirectory folder_;
  bool mounted_ = false;
};

TEST_P(CheckOutReportOnAFullDisk, NeitherFileChangesAndTheReasonNamesTheTable) {
  // 8192 LEDs not checked: one line of the page, a row each in the table.
  CheckOutCore& core = Open(Caps(8192, 16, 0, 0));
  ASSERT_LT(ReportHtml(core.Report()).size(), kRoom / 4);
  ASSERT_GT(ReportCsv(core.Report()).size(), 2 * kRoom);
  const fs::path page = folder_.Path() / "r.html";
  const fs::path table = folder_.Path() / "r.csv";
  Put(page, "old page");
  Put(table, "old table");

  bool saved = true;
  if (GetParam().room == Room::FileSizeLimit) {
    const FileSizeLimit limit(kRoom);
    ASSERT_TRUE(limit.Set());
    saved = core.SaveReportTo(page.string());
  } else {
    saved = core.SaveReportTo(page.string());
  }
  EXPECT_FALSE(saved);
  ASSERT_EQ(view_.saveErrors.size(), 1u);
  EXPECT_EQ(view_.saveErrors[0],
            "cannot write " + table.string() + ": " + std::strerror(GetParam().error));
  EXPECT_EQ(NamesIn(folder_.Path()), (std::vector<std::string>{"r.csv", "r.html"}));
  EXPECT_EQ(ReadAll(page), "old page");
  EXPECT_EQ(ReadAll(table), "old table");
}

INSTANTIATE_TEST_SUITE_P(Report, CheckOutReportOnAFullDisk,
                         testing::Values(DiskRow{"FileSizeLimit", Room::FileSizeLimit, EFBIG},
                                         DiskRow{"FullFileSystem", Room::FullFileSystem, ENOSPC}),
                         RowName());

}  // namespace
