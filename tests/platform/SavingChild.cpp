// A save to be killed halfway, for the tests of what a killed save leaves: it writes bytes of
// text to path. On POSIX the file size limit stops the write at half: the child says "ready"
// on its standard output and waits to be killed, its temporary file half written. Windows has
// no such limit: the child saves again and again until it is ended. Without arguments it ends
// at once (a process that is gone). On Linux a third argument "without-proc" first hides /proc
// in a mount namespace of its own (for the superuser only; else it says "no namespace" and
// ends), so the save cannot name an unnamed file and writes a named one.
#include <string>

#include "AtomicFile.h"

#if defined(_WIN32)

int main(int argc, char** argv) {
  if (argc != 3) return 0;
  const std::string content(std::stoul(argv[2]), 'x');
  for (;;) {
    if (!WriteFileReplacing(argv[1], content).empty()) return 1;
  }
}

#else

#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace {

void AtTheLimit(int) {
  const char ready[] = "ready\n";
  [[maybe_unused]] const ssize_t n = write(STDOUT_FILENO, ready, sizeof ready - 1);
  for (;;) pause();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) return 0;
  if (argc == 4 && std::strcmp(argv[3], "without-proc") == 0) {
    if (unshare(CLONE_NEWNS) != 0 ||
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        umount2("/proc", MNT_DETACH) != 0) {
      std::puts("no namespace");
      return 4;
    }
  }
  const std::size_t bytes = std::stoul(argv[2]);
  const std::string content(bytes, 'x');
  struct sigaction action {};
  action.sa_handler = AtTheLimit;
  sigaction(SIGXFSZ, &action, nullptr);
  rlimit limit{};
  getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = bytes / 2;
  if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;
  // Reaching here means the write was not stopped.
  return WriteFileReplacing(argv[1], content).empty() ? 3 : 1;
}

#endif
