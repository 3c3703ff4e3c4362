// A board's controls over the panel's connection: what the panel is told of them, and turns and
// moves it asks for answered by the library and delivered to the console's callback as the
// switch events of their contacts, in order.
#include <vector>

#include "EndpointFixture.h"
#include "PanelClient.h"
#include "PanelProtocol.h"

namespace {

using namespace std::chrono_literals;
using Event = RecordedEvents::Event;

constexpr std::int32_t kPressed = CORVALA_SWITCH_PRESSED;
constexpr std::int32_t kReleased = CORVALA_SWITCH_RELEASED;

class EndpointControls : public EndpointTest {
 protected:
  void SetUp() override {
    EndpointTest::SetUp();
    OpenControlsRack();
    std::string error;
    ASSERT_TRUE(client.Connect(OwnEndpoint(), error)) << error;
    ASSERT_TRUE(client.WaitForRack(3s)) << client.Error();
  }

  static std::vector<Event> Taken() { return RecordedEvents::Take(); }

  bool PositionsBecome(std::vector<std::int32_t> positions) {
    return client.WaitUntil([&](const PanelRack& r) { return r.states[0].controls == positions; },
                            3s);
  }

  PanelClient client;
};

TEST_F(EndpointControls, ThePanelIsToldEachBoardsControls) {
  const PanelRack& rack = client.Rack();
  ASSERT_EQ(rack.boards.size(), 2u);
  const std::vector<PanelControlInfo> expected = {
      {"HDG", CORVALA_SIM_CONTROL_ENCODER, {1, 2}, 4},
      {"ALT", CORVALA_SIM_CONTROL_ENCODER, {3, 4}, 2},
      {"MODE", CORVALA_SIM_CONTROL_SELECTOR, {5, 6, 7, 8, 9}, 0},
      {"GEAR", CORVALA_SIM_CONTROL_TOGGLE, {10, 11}, 0},
  };
  EXPECT_EQ(rack.boards[0].controls, expected);
  EXPECT_TRUE(rack.boards[1].controls.empty());
  // The positions as the library reports them.
  ASSERT_EQ(rack.states[0].controls.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    CorvalaSimControl control{};
    ASSERT_EQ(CorvalaSim_GetControl(0, i, &control), 0);
    EXPECT_EQ(rack.states[0].controls[i], control.position) << control.name;
  }
}

TEST_F(EndpointControls, ATurnComesAsTheEncodersQuadratureInOrder) {
  EXPECT_EQ(client.Call(PanelTurnEncoder{0, 0, 0, 1, kMaxDetentsPerSecond}, 3s), 0);
  EXPECT_TRUE(PositionsBecome({1, 0, 0, 1}));
  EXPECT_EQ(Taken(),
            (std::vector<Event>{{1, kPressed}, {2, kPressed}, {1, kReleased}, {2, kReleased}}));
  // Back the other way: B leads.
  EXPECT_EQ(client.Call(PanelTurnEncoder{0, 0, 0, -1, kMaxDetentsPerSecond}, 3s), 0);
  EXPECT_TRUE(PositionsBecome({0, 0, 0, 1}));
  EXPECT_EQ(Taken(),
            (std::vector<Event>{{2, kPressed}, {1, kPressed}, {2, kReleased}, {1, kReleased}}));
  // Two transitions a detent: three detents are six events, on ALT's contacts only.
  EXPECT_EQ(client.Call(PanelTurnEncoder{0, 0, 1, 3, kMaxDetentsPerSecond}, 3s), 0);
  EXPECT_TRUE(PositionsBecome({0, 3, 0, 1}));
  const std::vector<Event> alt = Taken();
  ASSERT_EQ(alt.size(), 6u);
  for (const Event& e : alt) EXPECT_TRUE(e.first == 3 || e.first == 4) << e.first;
}

TEST_F(EndpointControls, SelectorsAndTogglesMoveOpeningTheOldPositionFirst) {
  EXPECT_EQ(client.Call(PanelSetPosition{0, 0, 2, 3}, 3s), 0);
  EXPECT_TRUE(PositionsBecome({0, 0, 3, 1}));
  EXPECT_EQ(Taken(), (std::vector<Event>{{5, kReleased}, {8, kPressed}}));
  EXPECT_EQ(client.Call(PanelSetPosition{0, 0, 3, 0}, 3s), 0);
  EXPECT_TRUE(PositionsBecome({0, 0, 3, 0}));
  EXPECT_EQ(Taken(), (std::vector<Event>{{10, kPressed}}));
  EXPECT_EQ(client.Call(PanelSetPosition{0, 0, 3, 2}, 3s), 0);
  EXPECT_TRUE(PositionsBecome({0, 0, 3, 2}));
  EXPECT_EQ(Taken(), (std::vector<Event>{{10, kReleased}, {11, kPressed}}));
  // Where it is already: answered, nothing moves.
  EXPECT_EQ(client.Call(PanelSetPosition{0, 0, 3, 2}, 3s), 0);
  EXPECT_EQ(Taken(), std::vector<Event>{});
}

// The library's own refusals come back as codes; the connection stays.
TEST_F(EndpointControls, AnUnpluggedBoardsControlsAnswerWithACode) {
  ASSERT_EQ(CorvalaSim_SetUnplugged(0, 1), 0);
  EXPECT_EQ(client.Call(PanelTurnEncoder{0, 0, 0, 2, 100}, 3s), CORVALA_SIM_ERR_UNPLUGGED);
  EXPECT_EQ(client.Call(PanelSetPosition{0, 0, 2, 1}, 3s), CORVALA_SIM_ERR_UNPLUGGED);
  EXPECT_EQ(Taken(), std::vector<Event>{});
  EXPECT_TRUE(client.Connected());
}

// A panel of another protocol version is turned away, and the console's side says why.
TEST_F(EndpointTest, APanelOfAnotherVersionIsTurnedAwayWithAWarning) {
  OpenLikeTheConsole();
  std::string error;
  PanelConnection old = ConnectPanelEndpoint(OwnEndpoint(), error);
  ASSERT_TRUE(old) << error;
  ::testing::internal::CaptureStderr();
  ASSERT_TRUE(SendAll(old, EncodeRequest(PanelHello{kPanelProtocolVersion - 1})));
  EXPECT_TRUE(ClosedByPeer(old));
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("turned away a panel of protocol version " +
                      std::to_string(kPanelProtocolVersion - 1) + " (this library speaks version " +
                      std::to_string(kPanelProtocolVersion) + ")"),
            std::string::npos)
      << said;
}

}  // namespace
