// The panel endpoint under hostile and heavy load: connections that never say Hello, a frame
// that is never finished, panels flooding requests without reading, the largest rack.
#include <future>
#include <thread>
#include <vector>

#include "EndpointFixture.h"
#include "PanelClient.h"
#include "PanelEndpoint.h"
#include "PanelProtocol.h"
#include "support/RowName.h"

namespace {

#if defined(__SANITIZE_THREAD__)
constexpr bool kUnderThreadSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr bool kUnderThreadSanitizer = true;
#else
constexpr bool kUnderThreadSanitizer = false;
#endif
#else
constexpr bool kUnderThreadSanitizer = false;
#endif

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using corvala::sim::kFrameDeadline;
using corvala::sim::kHelloDeadline;
using corvala::sim::kMaxPanels;

struct SilentCrowd {
  std::string name;
  int connections;
};

class SilentConnections : public EndpointTest, public ::testing::WithParamInterface<SilentCrowd> {};

TEST_P(SilentConnections, NeitherKeepAPanelOutNorStay) {
  OpenLikeTheConsole();
  std::vector<PanelConnection> silent;
  std::string error;
  for (int i = 0; i < GetParam().connections; ++i) {
    silent.push_back(ConnectPanelEndpoint(OwnEndpoint(), error));
    ASSERT_TRUE(silent.back()) << error;
    // Every other one starts a frame and never finishes it.
    if (i % 2 == 1) {
      ASSERT_TRUE(SendAll(silent.back(), std::vector<std::uint8_t>{0x09, 0x00}));
    }
  }

  PanelClient client;
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(client.Connect(OwnEndpoint(), error)) << error;
  ASSERT_TRUE(client.WaitForRack(3s)) << client.Error();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);

  // Past the deadline for Hello every silent one is gone; the panel stays.
  EXPECT_TRUE(Eventually(
      [&] {
        return std::all_of(silent.begin(), silent.end(),
                           [](const PanelConnection& c) { return c.PeerClosed(); });
      },
      kHelloDeadline + 2s));
  client.WaitUntil([](const PanelRack&) { return false; }, 200ms);
  EXPECT_TRUE(client.Connected()) << client.Error();
}

INSTANTIATE_TEST_SUITE_P(Panel, SilentConnections,
                         ::testing::Values(SilentCrowd{"AsManyAsPanels", 16},
                                           SilentCrowd{"TwoHundred", 200}),
                         RowName());

TEST_F(EndpointTest, AFrameStartedMustBeFinishedInTime) {
  OpenLikeTheConsole();
  std::string error;
  PanelConnection connection = ConnectPanelEndpoint(OwnEndpoint(), error);
  ASSERT_TRUE(connection) << error;
  ASSERT_TRUE(SendAll(connection, EncodeRequest(PanelHello{})));
  const auto press = EncodeRequest(PanelPressSwitch{1, 0, 3, CORVALA_SWITCH_PRESSED});
  ASSERT_TRUE(SendAll(connection, std::span(press.data(), 5)));  // and never the rest
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(Eventually([&] { return connection.PeerClosed(); }, kFrameDeadline + 2s));
  EXPECT_GE(std::chrono::steady_clock::now() - start, kFrameDeadline - 200ms);
}

TEST_F(EndpointTest, AFloodingPanelWaitsInItsSocketWhileAnotherIsServed) {
  // The flooder reads nothing for a while on purpose: on a loaded machine longer than the
  // endpoint keeps a panel that stopped reading.
  CorvalaSim_SetPanelPatience(600000);
  OpenLikeTheConsole();
  CorvalaSim_WaitIdle();
  const int eventsBefore = events.load();
  std::string error;
  PanelConnection flooder = ConnectPanelEndpoint(OwnEndpoint(), error);
  ASSERT_TRUE(flooder) << error;
  PanelClient reader;
  ASSERT_TRUE(reader.Connect(OwnEndpoint(), error)) << error;
  ASSERT_TRUE(reader.WaitForRack(3s)) << reader.Error();

  // A write still in flight is the thread's that gave it (on Windows it is cancelled when
  // that thread ends), so the flooding thread stays until the replies have been read.
  std::atomic<bool> stop{false}, flooding{true};
  std::atomic<std::uint32_t> sent{0};
  std::promise<void> repliesRead;
  std::thread flood([&, read = repliesRead.get_future()] {
    FloodPresses(flooder, stop, sent);
    flooding.store(false);
    read.wait();
  });
  struct Joiner {
    std::promise<void>& read;
    std::thread& thread;
    ~Joiner() {
      read.set_value();
      thread.join();
    }
  } joiner{repliesRead, flood};
  // The console goes on for 2 s, and the reading panel keeps seeing it.
  for (int i = 1; i <= 20; ++i) {
    std::this_thread::sleep_for(100ms);
    ASSERT_EQ(Corvala_LED_Set_std(HandleOf(0), 9, i % 2 == 1), API_RESULT_OK);
    const std::uint8_t lit = i % 2 == 1 ? 1 : 0;
    EXPECT_TRUE(
        reader.WaitUntil([&](const PanelRack& r) { return r.states[0].leds[9] == lit; }, 1s))
        << "change " << i << " did not reach the reading panel";
  }
  stop.store(true);
  ASSERT_TRUE(Eventually([&] { return !flooding.load(); }));
  ASSERT_GT(sent.load(), 0u);

  // The flooder was held back, not dropped: it gets the replies to what was read, and every
  // press answered OK reached the console's callback.
  EXPECT_FALSE(flooder.PeerClosed());
  PanelFrameReader frames(kMaxServerPayload);
  std::uint32_t answered = 0, answeredOk = 0, lastRequest = 0;
  auto lastReply = Clock::now();
  std::uint8_t buffer[65536];
  for (;;) {
    // Updates keep coming (the analog inputs drift); replies stop once all are in.
    if (answered == sent.load() || Clock::now() - lastReply > 1s) break;
    std::size_t got = 0;
    const PanelIo io = flooder.Read(buffer, got);
    if (io == PanelIo::WouldBlock) {
      WaitForPanelConnection(flooder, true, false, 100ms);
      continue;  // quiet: every reply is in
    }
    if (io != PanelIo::Done) break;
    frames.Feed(std::span(buffer, got));
    while (auto payload = frames.Next()) {
      const auto message = DecodeServerMessage(*payload);
      ASSERT_TRUE(message.has_value());
      if (const auto* reply = std::get_if<PanelReply>(&*message)) {
        ++answered;
        lastReply = Clock::now();
        if (reply->code == API_RESULT_OK) ++answeredOk;
        EXPECT_EQ(reply->request, lastRequest + 1) << "replies in order, none left out";
        lastRequest = reply->request;
      }
    }
  }
  EXPECT_GT(answered, 0u);
  EXPECT_EQ(answered, sent.load()) << "every request sent was read and answered";
  CorvalaSim_WaitIdle();
  EXPECT_EQ(events.load() - eventsBefore, static_cast<int>(answeredOk));
}

// --- panels that write and never read --------------------------------------------------

// Floods over a connection from a thread of its own until told to stop or the connection
// breaks, and not before: on Windows a write still in flight is cancelled when the thread that
// gave it ends, and the connection breaks with it.
class Flood {
 public:
  // Says Hello first unless hello is false (said already).
  Flood(PanelConnection& connection, bool hello)
      : thread_([this, &connection, hello] {
          if (!hello || SendAll(connection, EncodeRequest(PanelHello{})))
            PressWithoutReading(connection, stop_, sent_);
          flooding_.store(false);
        }) {}
  ~Flood() {
    stop_.store(true);
    thread_.join();
  }
  Flood(const Flood&) = delete;
  Flood& operator=(const Flood&) = delete;
  // False once it stopped; before the end only when its connection broke.
  bool Flooding() const { return flooding_.load(); }
  std::uint32_t Sent() const { return sent_.load(); }

 private:
  std::atomic<bool> stop_{false}, flooding_{true};
  std::atomic<std::uint32_t> sent_{0};
  std::thread thread_;  // last: started once the rest is made
};

// Boards big enough that the rack sent after a Hello fills the transport's buffers many times
// over, with switches 1..32 to press; the library opened on them.
bool OpenBigSwitchBoards() {
  BOARDCAPS caps{};
  SetChannels(caps, ChannelKind::Led, 65536, 0, 65535);
  SetChannels(caps, ChannelKind::SevenSegment, 65536, 0, 65535);
  SetChannels(caps, ChannelKind::Switch, 32, 1, 32);
  const std::vector<std::string> names = {"0B1G00", "0B1G01", "0B1G02", "0B1G03"};
  std::vector<CorvalaSimBoard> rack;
  for (std::size_t i = 0; i < names.size(); ++i)
    rack.push_back({names[i].c_str(), static_cast<CorvalaHandle>(i + 1), caps, 0});
  return CorvalaSim_DefineRack(rack.data(), rack.size()) == 0 &&
         Corvala_OpenControllers_std() == API_RESULT_OK;
}

struct WriteOnly {
  const char* name;
  bool bigRack;  // the rack sent after Hello alone holds back its requests, which stay unread
};

class WriteOnlyPanels : public EndpointTest, public ::testing::WithParamInterface<WriteOnly> {};

TEST_P(WriteOnlyPanels, AreTakenForPanelsThatStoppedReadingAndDropped) {
  if (GetParam().bigRack) {
    ASSERT_TRUE(OpenBigSwitchBoards());
  } else {
    OpenLikeTheConsole();
  }
  std::string error;
  PanelConnection flooder = ConnectPanelEndpoint(OwnEndpoint(), error);
  ASSERT_TRUE(flooder) << error;
  if (GetParam().bigRack) {
    // Its requests start once the rack is on its way: not one of them is read with the Hello.
    ASSERT_TRUE(SendAll(flooder, EncodeRequest(PanelHello{})));
    ASSERT_TRUE(WaitForPanelConnection(flooder, true, false, 10s));
  }
  {
    Flood flood(flooder, !GetParam().bigRack);
    // Generous: what counts is that the endpoint closes it, not when.
    EXPECT_TRUE(Eventually([&] { return !flood.Flooding(); }, 30s))
        << "a panel that writes and never reads was kept; it sent " << flood.Sent();
  }
  EXPECT_TRUE(flooder.PeerClosed());
  flooder.Close();

  PanelClient client;
  ASSERT_TRUE(client.Connect(OwnEndpoint(), error)) << error;
  EXPECT_TRUE(client.WaitForRack(10s)) << client.Error();
}

INSTANTIATE_TEST_SUITE_P(Panel, WriteOnlyPanels,
                         ::testing::Values(WriteOnly{"ItsRepliesPileUp", false},
                                           WriteOnly{"ItsRequestsWaitBehindTheRack", true}),
                         RowName());

TEST_F(EndpointTest, APanelAttachesAndStaysWhileMoreWriteOnlyPanelsThanPlacesComeAndGo) {
  OpenLikeTheConsole();
  // Each thread floods over one connection after another: a new one once the endpoint closed
  // the last (refused at Hello, or dropped).
  constexpr std::size_t kFlooders = kMaxPanels + 4;
  // Declared before the joiner, so the flooders are joined before it goes.
  const std::string endpoint = OwnEndpoint();
  std::atomic<bool> stop{false};
  std::atomic<int> closed{0};
  std::vector<std::thread> flooders;
  struct Joiner {
    std::atomic<bool>& stop;
    std::vector<std::thread>& threads;
    ~Joiner() {
      stop.store(true);
      for (std::thread& t : threads) t.join();
    }
  } joiner{stop, flooders};
  for (std::size_t i = 0; i < kFlooders; ++i) {
    flooders.emplace_back([&] {
      while (!stop.load()) {
        std::string ignored;
        PanelConnection connection = ConnectPanelEndpoint(endpoint, ignored);
        std::atomic<std::uint32_t> sent{0};
        if (connection) FloodPresses(connection, stop, sent);
        if (!stop.load()) closed.fetch_add(1);
        // The connection goes here, on the thread that wrote to it.
        std::this_thread::sleep_for(10ms);
      }
    });
  }
  // More came than there are places: some were closed.
  ASSERT_TRUE(Eventually([&] { return closed.load() >= static_cast<int>(kFlooders); }, 30s));

  // The panel a user starts tries again as the window does, until it is attached. Generous:
  // under emulation the flooders' presses reach the console slowly, and a flooder becomes one
  // that gives way only once its replies pile up.
  PanelClient client;
  const auto deadline = Clock::now() + 120s;
  bool attached = false;
  while (!attached && Clock::now() < deadline) {
    std::string error;
    attached = client.Connect(endpoint, error) && client.WaitForRack(3s);
  }
  ASSERT_TRUE(attached) << "write-only panels kept a panel out: " << client.Error();
  EXPECT_EQ(client.Call(PanelPressSwitch{0, 0, 17, CORVALA_SWITCH_PRESSED}, 120s), 0)
      << client.Error();
  EXPECT_TRUE(
      client.WaitUntil([](const PanelRack& r) { return r.states[0].switches[17] == 1; }, 120s));

  // The waits are generous: under emulation the flood's presses reach the console slowly, and
  // the panel's press waits its turn among theirs. As many again come and go; the panel, which
  // reads, keeps its place.
  const int target = closed.load() + static_cast<int>(kFlooders);
  const auto until = Clock::now() + 60s;
  while (client.Connected() && closed.load() < target && Clock::now() < until) {
    client.WaitUntil([](const PanelRack&) { return false; }, 50ms);
  }
  EXPECT_GE(closed.load(), target);
  ASSERT_TRUE(client.Connected()) << client.Error();
  EXPECT_EQ(client.Call(PanelPressSwitch{0, 0, 17, CORVALA_SWITCH_RELEASED}, 120s), 0)
      << client.Error();
  EXPECT_TRUE(
      client.WaitUntil([](const PanelRack& r) { return r.states[0].switches[17] == 0; }, 120s));
}

TEST_F(EndpointTest, TheLargestRackReachesAPanel) {
  if (kUnderThreadSanitizer) {
    // A volume test of 67 million channels: under ThreadSanitizer every access to their state
    // is checked and the rack takes minutes to arrive. The other builds run
    // it; the endpoint's threads are covered here by the other endpoint tests.
    GTEST_SKIP() << "the largest rack is too slow to move under ThreadSanitizer";
  }
  // As many boards of 65536 channels of each kind as the rack's channel limit allows.
  constexpr std::size_t kBoards = CORVALA_SIM_MAX_RACK_CHANNELS / (4 * kMaxChannelsPerKind);
  BOARDCAPS caps{};
  for (ChannelKind kind :
       {ChannelKind::Led, ChannelKind::Switch, ChannelKind::SevenSegment, ChannelKind::Dataline}) {
    SetChannels(caps, kind, 65536, 0, 65535);
  }
  std::vector<std::string> names;
  std::vector<CorvalaSimBoard> rack;
  for (std::size_t i = 0; i < kBoards + 1; ++i) names.push_back("BIG" + std::to_string(i));
  for (std::size_t i = 0; i < kBoards + 1; ++i) {
    rack.push_back({names[i].c_str(), static_cast<CorvalaHandle>(i + 1), caps, 0});
  }
  // One board more is more than the library accepts.
  EXPECT_EQ(CorvalaSim_DefineRack(rack.data(), rack.size()), CORVALA_SIM_ERR_BAD_VALUE);
  ASSERT_EQ(CorvalaSim_DefineRack(rack.data(), kBoards), 0);
  ASSERT_EQ(Corvala_OpenControllers_std(), API_RESULT_OK);
  CorvalaHandle last = 0;
  ASSERT_EQ(Corvala_Bind_std(names[kBoards - 1].c_str(), &last), API_RESULT_OK);
  ASSERT_EQ(Corvala_7Segment_Enable_std(last, 1), API_RESULT_OK);
  ASSERT_EQ(Corvala_LED_Enable_std(last, 1), API_RESULT_OK);
  ASSERT_EQ(Corvala_LED_Set_std(last, 65535, true), API_RESULT_OK);

  PanelClient client;
  std::string error;
  ASSERT_TRUE(client.Connect(OwnEndpoint(), error)) << error;
  // A deadline only: the rack took 23 s under AddressSanitizer in CI and 62 s on a loaded
  // machine here.
  ASSERT_TRUE(client.WaitForRack(180s)) << client.Error();
  ASSERT_EQ(client.Rack().boards.size(), kBoards);
  const PanelBoardState& shown = client.Rack().states[kBoards - 1];
  EXPECT_EQ(shown.leds.size(), 65536u);
  EXPECT_EQ(shown.digits.size(), 65536u);
  EXPECT_EQ(shown.leds[65535], 1);
  EXPECT_TRUE(shown.bound);

  // Changes keep coming after it.
  ASSERT_EQ(Corvala_7Segment_Display_std(last, "42", 65534), API_RESULT_OK);
  EXPECT_TRUE(client.WaitUntil(
      [&](const PanelRack& r) { return r.states[kBoards - 1].digits[65535].character == '2'; },
      10s))
      << client.Error();
}

}  // namespace
