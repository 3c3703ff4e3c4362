// The simulator link client: nothing published, a published area of a matching, newer or
// older version, and areas that are not a simulator's.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "FPCuser.h"

namespace {

// A shared-memory area made by the test under a name of its own, removed at the end.
class PublishedArea {
 public:
  // Any area left under this per-process name is unlinked first so that the O_EXCL create
  // succeeds. The area is sized to `size`, and the header (magic, version) is written at offset 0
  // only when it fits, so a 2-byte area holds just the zeros ftruncate gives it.
  PublishedArea(std::uint32_t magic, std::uint32_t version,
                std::size_t size = sizeof(FpcLinkHeader))
      : name_("/corvala-fsim-test-" + std::to_string(::getpid())) {
    ::shm_unlink(name_.c_str());
    const int fd = ::shm_open(name_.c_str(), O_CREAT | O_EXCL | O_RDWR, 0600);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0);
    const FpcLinkHeader header{magic, version};
    if (size >= sizeof header) {
      EXPECT_EQ(::pwrite(fd, &header, sizeof header, 0), static_cast<ssize_t>(sizeof header));
    }
    ::close(fd);
  }
  ~PublishedArea() { ::shm_unlink(name_.c_str()); }
  const char* name() const { return name_.c_str(); }

 private:
  std::string name_;
};

// The link is closed before and after each test so a link left open by one test cannot make the
// next test's open fail with FPC_ERR_OPEN.
class FpcLinkTest : public ::testing::Test {
 protected:
  void SetUp() override { FPC_Close(); }
  void TearDown() override { FPC_Close(); }
};

// A name with no area behind it fails with FPC_ERR_NOSIM and opens nothing; a null name with a
// null result pointer must also just return false.
TEST_F(FpcLinkTest, NothingPublishedFailsAtOnce) {
  std::int32_t result = -1;
  EXPECT_FALSE(FPC_OpenArea("/corvala-fsim-test-none", 0, &result));
  EXPECT_EQ(result, FPC_ERR_NOSIM);
  EXPECT_FALSE(FPC_IsOpen());
  EXPECT_FALSE(FPC_OpenArea(nullptr, 0, nullptr));
}

// `published` is the version written into the area and `required` the minimum passed to
// FPC_OpenArea. It opens when published >= required: 6 against 5 opens, 4 against 5 gives
// FPC_ERR_VERSION, and a requirement of 0 accepts any version.
struct VersionRow {
  const char* name;
  std::uint32_t published;
  std::uint32_t required;
  bool opens;
  std::int32_t result;
};

class FpcLinkVersion : public FpcLinkTest, public ::testing::WithParamInterface<VersionRow> {};

TEST_P(FpcLinkVersion, OpensWhenTheSimulatorIsRecentEnough) {
  const VersionRow& row = GetParam();
  PublishedArea area(kFpcLinkMagic, row.published);
  std::int32_t result = -1;
  EXPECT_EQ(FPC_OpenArea(area.name(), row.required, &result), row.opens);
  EXPECT_EQ(result, row.result);
  EXPECT_EQ(FPC_IsOpen(), row.opens);
  // The simulator's version is reported only while the link is open, and 0 otherwise.
  EXPECT_EQ(FPC_SimVersion(), row.opens ? row.published : 0u);
}

INSTANTIATE_TEST_SUITE_P(Versions, FpcLinkVersion,
                         ::testing::Values(VersionRow{"AnyVersion", 1, 0, true, FPC_OK},
                                           VersionRow{"SameVersion", 5, 5, true, FPC_OK},
                                           VersionRow{"NewerSimulator", 6, 5, true, FPC_OK},
                                           VersionRow{"OlderSimulator", 4, 5, false,
                                                      FPC_ERR_VERSION}),
                         [](const auto& p) { return std::string(p.param.name); });

// Both a wrong magic and an area smaller than the header count as corrupt, and neither leaves the
// link open.
TEST_F(FpcLinkTest, AreasThatAreNoSimulatorsAreRefused) {
  {
    PublishedArea wrongMagic(0x12345678u, 3);
    std::int32_t result = -1;
    EXPECT_FALSE(FPC_OpenArea(wrongMagic.name(), 0, &result));
    EXPECT_EQ(result, FPC_ERR_CORRUPT);
  }
  {
    PublishedArea tooSmall(kFpcLinkMagic, 3, 2);
    std::int32_t result = -1;
    EXPECT_FALSE(FPC_OpenArea(tooSmall.name(), 0, &result));
    EXPECT_EQ(result, FPC_ERR_CORRUPT);
  }
  EXPECT_FALSE(FPC_IsOpen());
}

// A second open while one is open fails with FPC_ERR_OPEN but keeps the first link. After close,
// the same area opens again even when the exact published version 2 is required. A null result
// pointer is accepted.
TEST_F(FpcLinkTest, OneLinkAtATimeAndCloseReleasesIt) {
  PublishedArea area(kFpcLinkMagic, 2);
  ASSERT_TRUE(FPC_OpenArea(area.name(), 0, nullptr));
  std::int32_t result = -1;
  EXPECT_FALSE(FPC_OpenArea(area.name(), 0, &result));
  EXPECT_EQ(result, FPC_ERR_OPEN);
  EXPECT_TRUE(FPC_IsOpen());
  FPC_Close();
  EXPECT_FALSE(FPC_IsOpen());
  EXPECT_TRUE(FPC_OpenArea(area.name(), 2, &result));
  EXPECT_EQ(result, FPC_OK);
}

}  // namespace
