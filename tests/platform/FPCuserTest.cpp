// The simulator link client: nothing published, a published area of a matching, newer or
// older version, and areas that are not a simulator's.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "FPCuser.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {

// A shared-memory area made by the test under a name of its own, gone at the end: a POSIX
// shared-memory object, or on Windows a file mapping that lives while the test holds it.
class PublishedArea {
 public:
  PublishedArea(std::uint32_t magic, std::uint32_t version,
                std::size_t size = sizeof(FpcLinkHeader)) {
    const FpcLinkHeader header{magic, version};
#if defined(_WIN32)
    name_ = "/corvala-fsim-test-" + std::to_string(GetCurrentProcessId());
    mapping_ = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                  static_cast<DWORD>(size),
                                  std::wstring(name_.begin(), name_.end()).c_str());
    EXPECT_NE(mapping_, nullptr);
    EXPECT_NE(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    void* view = MapViewOfFile(mapping_, FILE_MAP_WRITE, 0, 0, 0);
    EXPECT_NE(view, nullptr);
    if (view != nullptr && size >= sizeof header) std::memcpy(view, &header, sizeof header);
    if (view != nullptr) UnmapViewOfFile(view);
#else
    name_ = "/corvala-fsim-test-" + std::to_string(::getpid());
    ::shm_unlink(name_.c_str());
    const int fd = ::shm_open(name_.c_str(), O_CREAT | O_EXCL | O_RDWR, 0600);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0);
    if (size >= sizeof header) {
      EXPECT_EQ(::pwrite(fd, &header, sizeof header, 0), static_cast<ssize_t>(sizeof header));
    }
    ::close(fd);
#endif
  }
  ~PublishedArea() {
#if defined(_WIN32)
    if (mapping_ != nullptr) CloseHandle(mapping_);
#else
    ::shm_unlink(name_.c_str());
#endif
  }
  PublishedArea(const PublishedArea&) = delete;
  PublishedArea& operator=(const PublishedArea&) = delete;
  const char* name() const {
    return name_.c_str();
  }

 private:
  std::string name_;
#if defined(_WIN32)
  HANDLE mapping_ = nullptr;
#endif
};

class FpcLinkTest : public ::testing::Test {
 protected:
  void SetUp() override { FPC_Close(); }
  void TearDown() override { FPC_Close(); }
};

TEST_F(FpcLinkTest, NothingPublishedFailsAtOnce) {
  std::int32_t result = -1;
  EXPECT_FALSE(FPC_OpenArea("/corvala-fsim-test-none", 0, &result));
  EXPECT_EQ(result, FPC_ERR_NOSIM);
  EXPECT_FALSE(FPC_IsOpen());
  EXPECT_FALSE(FPC_OpenArea(nullptr, 0, nullptr));
}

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
  EXPECT_EQ(FPC_SimVersion(), row.opens ? row.published : 0u);
}

INSTANTIATE_TEST_SUITE_P(Versions, FpcLinkVersion,
                         ::testing::Values(VersionRow{"AnyVersion", 1, 0, true, FPC_OK},
                                           VersionRow{"SameVersion", 5, 5, true, FPC_OK},
                                           VersionRow{"NewerSimulator", 6, 5, true, FPC_OK},
                                           VersionRow{"OlderSimulator", 4, 5, false,
                                                      FPC_ERR_VERSION}),
                         [](const auto& p) { return std::string(p.param.name); });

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
