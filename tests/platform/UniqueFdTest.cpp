// The owner of a file descriptor: closed once, by whoever holds it last, and a close that
// fails is told to the one who asks.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <utility>

#include "UniqueFd.h"

namespace {

bool IsOpen(int fd) {
  return fcntl(fd, F_GETFD) != -1;
}

// A descriptor of its own, open on /dev/null.
int OpenNull() {
  return open("/dev/null", O_RDONLY | O_CLOEXEC);
}

TEST(UniqueFd, TheLastOwnerClosesItOnce) {
  const int raw = OpenNull();
  ASSERT_GE(raw, 0);
  {
    UniqueFd first(raw);
    UniqueFd second(std::move(first));
    EXPECT_FALSE(first);
    EXPECT_EQ(second.Get(), raw);
    UniqueFd third;
    third = std::move(second);
    EXPECT_FALSE(second);
    EXPECT_TRUE(IsOpen(raw));
  }
  EXPECT_FALSE(IsOpen(raw));
}

TEST(UniqueFd, ResetClosesWhatItHeld) {
  const int raw = OpenNull();
  const int next = OpenNull();
  ASSERT_GE(raw, 0);
  ASSERT_GE(next, 0);
  UniqueFd fd(raw);
  fd.Reset(next);
  EXPECT_FALSE(IsOpen(raw));
  EXPECT_EQ(fd.Get(), next);
  fd.Reset();
  EXPECT_FALSE(IsOpen(next));
  EXPECT_FALSE(fd);
}

TEST(UniqueFd, CloseSaysWhetherTheCloseFailed) {
  UniqueFd fine(OpenNull());
  ASSERT_TRUE(fine);
  EXPECT_EQ(fine.Close(), 0);
  EXPECT_FALSE(fine);
  // Nothing held: nothing to fail.
  EXPECT_EQ(fine.Close(), 0);

  // A descriptor someone else already closed: the close fails, and says so.
  const int raw = OpenNull();
  ASSERT_GE(raw, 0);
  UniqueFd stale(raw);
  ASSERT_EQ(close(raw), 0);
  EXPECT_EQ(stale.Close(), EBADF);
  EXPECT_FALSE(stale);
}

}  // namespace
