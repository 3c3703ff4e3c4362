// The panel endpoint's POSIX rules over its real socket: where it is served (the private
// directory, the socket's mode), stale sockets, rack files at open, two consoles at once.
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "EndpointFixture.h"
#include "PanelClient.h"
#include "PanelCommands.h"
#include "PanelEndpointPath.h"
#include "PanelProtocol.h"
#include "TwoConsoles.h"
#include "support/ChildProcess.h"
#include "support/RowName.h"

namespace {

using namespace std::chrono_literals;

// A socket file nobody listens on, as a crashed process leaves it.
void MakeStaleSocket(const std::string& path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  close(fd);
}

TEST_F(EndpointTest, ServedOnlyWhileOpenAndOnlyToThisUser) {
  struct stat st {};
  EXPECT_NE(lstat(OwnEndpoint().c_str(), &st), 0);  // nothing before open
  OpenLikeTheConsole();
  ASSERT_EQ(lstat(OwnEndpoint().c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_uid, getuid());

  PanelClient client;
  std::string error;
  ASSERT_TRUE(client.Connect(OwnEndpoint(), error)) << error;
  ASSERT_TRUE(client.WaitForRack(3s)) << client.Error();
  EXPECT_EQ(client.Rack().processId, static_cast<std::uint32_t>(getpid()));
  ASSERT_EQ(client.Rack().boards.size(), CorvalaSim_BoardCount());
  EXPECT_EQ(client.Rack().boards[0].identifier, "00A1B2");
  EXPECT_TRUE(client.Rack().states[0].bound);

  Corvala_CloseControllers_std();
  EXPECT_FALSE(client.WaitUntil([](const PanelRack&) { return false; }, 3s));
  EXPECT_FALSE(client.Connected());  // the console closed the endpoint
  EXPECT_NE(lstat(OwnEndpoint().c_str(), &st), 0);
  EXPECT_FALSE(client.Connect(OwnEndpoint(), error));
}

struct DirectoryCase {
  std::string name;
  std::function<void(const std::string& runtimeDir)> prepare;
};

class EndpointDirectories : public EndpointTest,
                            public ::testing::WithParamInterface<DirectoryCase> {};

TEST_P(EndpointDirectories, FallBackToAPrivateDirectoryInTmp) {
  GetParam().prepare(runtimeDir_);
  OpenLikeTheConsole();
  const std::string fallback = "/tmp/corvala-" + std::to_string(getuid());
  struct stat st {};
  ASSERT_EQ(lstat(fallback.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  const std::string path = fallback + "/" + PanelEndpointFileName(getpid());
  ASSERT_EQ(lstat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  std::string directory, error;
  ASSERT_TRUE(PanelEndpointDirectory(false, directory, error)) << error;
  EXPECT_EQ(directory, fallback);  // the panel looks where the library serves
  // Nothing was made through a link.
  EXPECT_NE(lstat((runtimeDir_ + "/private/" + PanelEndpointFileName(getpid())).c_str(), &st), 0);
  Corvala_CloseControllers_std();
  EXPECT_NE(lstat(path.c_str(), &st), 0);
}

// XDG_RUNTIME_DIR names a link (of another user, when the tests may make one) to a private
// directory; with a trailing slash a check of the name alone would follow it.
void PointRuntimeDirThroughALink(const std::string& dir, const char* suffix) {
  const std::string target = dir + "/private", link = dir + "/link";
  ASSERT_EQ(mkdir(target.c_str(), 0700), 0);
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  if (getuid() == 0) {
    ASSERT_EQ(lchown(link.c_str(), 65534, 65534), 0);
  }
  setenv("XDG_RUNTIME_DIR", (link + suffix).c_str(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Panel, EndpointDirectories,
    ::testing::Values(
        DirectoryCase{"RuntimeDirUnset", [](const std::string&) { unsetenv("XDG_RUNTIME_DIR"); }},
        DirectoryCase{"RuntimeDirOpenToOthers",
                      [](const std::string& dir) { chmod(dir.c_str(), 0755); }},
        DirectoryCase{"RuntimeDirRelative",
                      [](const std::string&) { setenv("XDG_RUNTIME_DIR", "relative/dir", 1); }},
        DirectoryCase{"RuntimeDirALink",
                      [](const std::string& dir) { PointRuntimeDirThroughALink(dir, ""); }},
        DirectoryCase{"RuntimeDirALinkWithATrailingSlash",
                      [](const std::string& dir) { PointRuntimeDirThroughALink(dir, "/"); }},
        DirectoryCase{"RuntimeDirALinkWithTrailingSlashes",
                      [](const std::string& dir) { PointRuntimeDirThroughALink(dir, "//"); }},
        DirectoryCase{"RuntimeDirALinkAndDot",
                      [](const std::string& dir) { PointRuntimeDirThroughALink(dir, "/."); }}),
    RowName());

TEST_F(EndpointTest, ARuntimeDirWithATrailingSlashIsThatDirectory) {
  setenv("XDG_RUNTIME_DIR", (runtimeDir_ + "/").c_str(), 1);
  OpenLikeTheConsole();
  struct stat st {};
  ASSERT_EQ(lstat(OwnEndpoint().c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  std::string directory, error;
  ASSERT_TRUE(PanelEndpointDirectory(false, directory, error)) << error;
  EXPECT_EQ(directory, runtimeDir_);
  EXPECT_EQ(ListPanelEndpoints(directory), std::vector<std::string>{OwnEndpoint()});
  Corvala_CloseControllers_std();
  EXPECT_NE(lstat(OwnEndpoint().c_str(), &st), 0);
}

TEST_F(EndpointTest, ReplacesAStaleSocketAndSweepsThoseOfCrashedConsoles) {
  MakeStaleSocket(OwnEndpoint());
  // A console that crashed: its process is gone.
  const pid_t dead = fork();
  if (dead == 0) _exit(0);
  waitpid(dead, nullptr, 0);
  const std::string crashed = runtimeDir_ + "/" + PanelEndpointFileName(dead);
  MakeStaleSocket(crashed);
  // A process that is alive (init) may be binding right now: its socket is left alone.
  const std::string alive = runtimeDir_ + "/" + PanelEndpointFileName(1);
  MakeStaleSocket(alive);
  EXPECT_TRUE(PanelEndpointIsStale(OwnEndpoint()));

  OpenLikeTheConsole();
  PanelClient client;
  std::string error;
  ASSERT_TRUE(client.Connect(OwnEndpoint(), error)) << error;
  EXPECT_TRUE(client.WaitForRack(3s));
  struct stat st {};
  EXPECT_NE(lstat(crashed.c_str(), &st), 0);
  EXPECT_EQ(lstat(alive.c_str(), &st), 0);
  // The panel's list skips the stale one.
  EXPECT_EQ(ListPanelEndpoints(runtimeDir_), std::vector<std::string>{OwnEndpoint()});
}

// --- two consoles -------------------------------------------------------------------------

TEST_F(EndpointTest, TwoConsolesAtOnceEachHaveTheirOwnEndpoint) {
  HostProcess first, second;
  ASSERT_TRUE(first.Start(ProgramDirectory() + "/corvala_panel_sim_host"));
  const auto firstReady = first.ReadLine();
  ASSERT_TRUE(firstReady.has_value());
  std::this_thread::sleep_for(20ms);  // so the second one is clearly the newer
  ASSERT_TRUE(second.Start(ProgramDirectory() + "/corvala_panel_sim_host"));
  const auto secondReady = second.ReadLine();
  ASSERT_TRUE(secondReady.has_value());
  const std::string firstPath = firstReady->substr(6);
  const std::string secondPath = secondReady->substr(6);
  ASSERT_NE(firstPath, secondPath);

  EXPECT_EQ(ListPanelEndpoints(runtimeDir_), (std::vector<std::string>{secondPath, firstPath}));
  // Each endpoint speaks for its own console.
  first.Write("led 0 7 1");
  EXPECT_EQ(first.ReadLine(), "ok 0");
  ExpectEachConsoleServedAndTheNewestChosen(firstPath, static_cast<std::uint32_t>(first.Pid()),
                                            secondPath, static_cast<std::uint32_t>(second.Pid()));

  first.Write("quit");
  EXPECT_EQ(first.ReadLine(), "bye");
  EXPECT_EQ(first.Wait(), 0);
  EXPECT_EQ(ListPanelEndpoints(runtimeDir_), std::vector<std::string>{secondPath});
  second.Write("quit");
  EXPECT_EQ(second.ReadLine(), "bye");
  EXPECT_EQ(second.Wait(), 0);
}

}  // namespace
