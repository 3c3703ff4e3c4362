// The endpoint under a burst of connections, served by a console in a process of its own: the
// console is stopped (SIGSTOP) while the burst queues at its socket, so that the endpoint meets
// all of it at once, or its descriptor limit is below what it holds when a panel calls.
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <vector>

#include "EndpointFixture.h"
#include "PanelClient.h"
#include "PanelEndpoint.h"
#include "UniqueFd.h"
#include "support/ChildProcess.h"

namespace {

using namespace std::chrono_literals;
using corvala::sim::kMaxWaitingConnections;

// Fewer queued connections than this do not make a burst (the system's backlog is too short).
constexpr std::size_t kLeastBurst = 200;

// The fields of /proc/<pid>/stat after the command's name: the process state first.
std::vector<std::string> StatFields(pid_t pid) {
  const std::string stat = ReadWholeFile("/proc/" + std::to_string(pid) + "/stat");
  std::istringstream in(stat.substr(stat.rfind(')') + 1));
  std::vector<std::string> fields;
  for (std::string field; in >> field;) fields.push_back(field);
  return fields;
}

// User and system time the process has used, in clock ticks.
long CpuTicks(pid_t pid) {
  const std::vector<std::string> fields = StatFields(pid);
  return fields.size() > 12 ? std::stol(fields[11]) + std::stol(fields[12]) : -1;
}

// Descriptor slots the kernel has given the process. The table grows to hold the highest
// descriptor open and never shrinks, and descriptors are numbered lowest free first: it is a
// high-water mark of the descriptors the process held at once.
long DescriptorSlots(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("FDSize:")) return std::stol(line.substr(7));
  }
  return -1;
}

std::set<long> OpenDescriptors(pid_t pid) {
  std::set<long> open;
  for (const auto& fd :
       std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd")) {
    open.insert(std::stol(fd.path().filename().string()));
  }
  return open;
}

// The descriptor the process would be given next.
long LowestFree(const std::set<long>& open) {
  long fd = 0;
  while (open.contains(fd)) ++fd;
  return fd;
}

class EndpointBurst : public EndpointTest {
 protected:
  void SetUp() override {
    EndpointTest::SetUp();
    ASSERT_TRUE(host_.Start(ProgramDirectory() + "/corvala_panel_sim_host"));
    const auto ready = host_.ReadLine();
    ASSERT_TRUE(ready && ready->starts_with("ready ")) << ready.value_or("(nothing)");
    path_ = ready->substr(6);
  }
  void TearDown() override {
    if (host_.Pid() > 0) kill(host_.Pid(), SIGCONT);
    EndpointTest::TearDown();
  }

  void StopHost() {
    ASSERT_EQ(kill(host_.Pid(), SIGSTOP), 0);
    ASSERT_TRUE(Eventually([&] { return StatFields(host_.Pid()).at(0) == "T"; }));
  }
  void ContinueHost() { ASSERT_EQ(kill(host_.Pid(), SIGCONT), 0); }

  // Queues up to count connections that never say a word; how many the backlog took.
  std::size_t QueueSilent(std::size_t count) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path_.c_str(), path_.size() + 1);
    while (silent_.size() < count) {
      UniqueFd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
      if (!fd ||
          connect(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        break;  // the backlog is full
      silent_.push_back(std::move(fd));
    }
    return silent_.size();
  }

  HostProcess host_;
  std::string path_;
  std::vector<UniqueFd> silent_;
};

TEST_F(EndpointBurst, DoesNotPushOutAPanelThatSaidHello) {
  StopHost();
  PanelClient client;
  std::string error;
  ASSERT_TRUE(client.Connect(path_, error)) << error;  // its Hello waits in the socket
  const std::size_t queued = QueueSilent(600);
  if (queued < kLeastBurst) GTEST_SKIP() << "the backlog took only " << queued << " connections";
  ContinueHost();
  EXPECT_TRUE(client.WaitForRack(10s)) << client.Error();
}

TEST_F(EndpointBurst, HoldsFewDescriptorsInTheConsole) {
  const std::size_t openBefore = OpenDescriptors(host_.Pid()).size();
  const long slotsBefore = DescriptorSlots(host_.Pid());
  StopHost();
  const std::size_t queued = QueueSilent(600);
  if (queued < kLeastBurst) GTEST_SKIP() << "the backlog took only " << queued << " connections";
  ContinueHost();
  // A panel that comes after the burst is served once the burst is through.
  PanelClient late;
  std::string error;
  ASSERT_TRUE(late.Connect(path_, error)) << error;
  ASSERT_TRUE(late.WaitForRack(10s)) << late.Error();

  EXPECT_LT(DescriptorSlots(host_.Pid()), static_cast<long>(queued))
      << "the console held the burst of " << queued << " at once (" << slotsBefore
      << " slots before it)";
  // What it holds now: the silent ones still waiting for their Hello deadline, and the panel.
  EXPECT_LE(OpenDescriptors(host_.Pid()).size(), openBefore + kMaxWaitingConnections + 1);
}

TEST_F(EndpointBurst, WaitsForDescriptorsInsteadOfSpinning) {
  // As low as the next descriptor: the console can open no more until the limit is back (and
  // no lower, or its poll would refuse to watch even the few it does).
  rlimit limit{};
  ASSERT_EQ(prlimit(host_.Pid(), RLIMIT_NOFILE, nullptr, &limit), 0);
  const auto next = static_cast<rlim_t>(LowestFree(OpenDescriptors(host_.Pid())));
  const rlimit starved{next, limit.rlim_max};
  ASSERT_EQ(prlimit(host_.Pid(), RLIMIT_NOFILE, &starved, nullptr), 0);
  PanelClient client;
  std::string error;
  ASSERT_TRUE(client.Connect(path_, error)) << error;  // queued: the console cannot take it

  const long ticksBefore = CpuTicks(host_.Pid());
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(client.WaitForRack(1s));
  const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - start);
  const long used = CpuTicks(host_.Pid()) - ticksBefore;
  const long waitedTicks = waited.count() * sysconf(_SC_CLK_TCK) / 1000;
  // A console that only waits uses next to no processor; one that spins, a core.
  EXPECT_LT(used, waitedTicks / 4) << "the console used " << used << " of " << waitedTicks
                                   << " clock ticks while it had no descriptor to accept with";

  ASSERT_EQ(prlimit(host_.Pid(), RLIMIT_NOFILE, &limit, nullptr), 0);
  EXPECT_TRUE(client.WaitForRack(5s)) << client.Error();
}

}  // namespace
