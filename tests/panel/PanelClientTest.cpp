// The panel's client over the real endpoint: replies nobody waits for are not kept, and a
// console that holds its requests back never holds up the caller of Send (the window's thread).
#include <atomic>
#include <thread>

#include "EndpointFixture.h"
#include "PanelClient.h"
#include "PanelEndpoint.h"
#include "PanelProtocol.h"

namespace {

using namespace std::chrono_literals;
using corvala::sim::kSwitchEventBound;

PanelPressSwitch Press(int i) {
  return {0, 0, 5, i % 2 == 0 ? CORVALA_SWITCH_PRESSED : CORVALA_SWITCH_RELEASED};
}

class PanelClientTest : public EndpointTest {
 protected:
  void SetUp() override {
    EndpointTest::SetUp();
    delivered.store(0);
    held.store(false);
    OpenLikeTheConsole();
    Corvala_Switch_Enable_Callback_std(HandleOf(0), 1, &PanelClientTest::Deliver);
    std::string error;
    ASSERT_TRUE(client_.Connect(OwnEndpoint(), error)) << error;
    ASSERT_TRUE(client_.WaitForRack(3s)) << client_.Error();
  }
  void TearDown() override {
    held.store(false);
    EndpointTest::TearDown();
  }

  // The console stops taking switch events: more than kSwitchEventBound of them queue up, and
  // the endpoint reads no more requests from its panels until they are delivered.
  void HoldTheConsole() {
    held.store(true);
    for (std::size_t i = 0; i <= kSwitchEventBound; ++i) {
      ASSERT_EQ(CorvalaSim_EmitSwitch(HandleOf(0), 7, static_cast<int32_t>(i % 2)), 0);
    }
  }

  static bool CORVALA_CALL Deliver(CorvalaHandle, int32_t, int32_t) {
    while (held.load()) std::this_thread::sleep_for(1ms);
    delivered.fetch_add(1);
    return true;
  }

  static inline std::atomic<bool> held{false};
  static inline std::atomic<int> delivered{0};

  PanelClient client_;
};

TEST_F(PanelClientTest, KeepsNoRepliesNobodyWaitsFor) {
  // The window sends and does not wait; the state that follows shows the outcome.
  for (int i = 0; i < 500; ++i) ASSERT_TRUE(client_.Send(Press(i))) << client_.Error();
  // Answered after the 500 (replies come in order), so all their replies have been read.
  EXPECT_EQ(client_.Call(PanelSetAnalog{0, 0, 99}, 5s), 0) << client_.Error();
  EXPECT_EQ(client_.RepliesHeld(), 0u);
}

TEST_F(PanelClientTest, SendsWithoutWaitingWhileTheConsoleHoldsRequestsBack) {
  HoldTheConsole();
  // Far more than the socket holds while nobody reads it.
  constexpr int kRequests = 2000;
  for (int i = 0; i < kRequests; ++i) {
    ASSERT_TRUE(client_.Send(Press(i))) << "request " << i << ": " << client_.Error();
  }
  held.store(false);
  // Everything sent reaches the console once it takes requests again.
  const int expected = static_cast<int>(kSwitchEventBound) + 1 + kRequests;
  EXPECT_TRUE(
      client_.WaitUntil([&](const PanelRack&) { return delivered.load() == expected; }, 30s))
      << delivered.load() << " of " << expected << " delivered: " << client_.Error();
  EXPECT_TRUE(client_.Connected());
}

TEST_F(PanelClientTest, LeavesAConsoleThatNeverTakesItsRequests) {
  HoldTheConsole();
  int accepted = 0;
  while (accepted < 1'000'000 && client_.Send(Press(accepted))) ++accepted;
  EXPECT_FALSE(client_.Connected());
  EXPECT_EQ(client_.Error(), "the console is not taking requests");
  // Kept, not refused at once: the limit holds thousands of requests.
  EXPECT_GE(accepted * EncodeRequest(Press(0)).size(), PanelClient::kMaxUnsent);
}

}  // namespace
