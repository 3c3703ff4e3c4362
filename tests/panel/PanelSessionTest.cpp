// The panel's window-free session over the real endpoint, as both panels' windows drive it:
// detached until a console opens, the rack followed (new boards or new states), the cards'
// requests sent, detached when the console closes and attached again to its next rack.
#include <chrono>

#include "EndpointFixture.h"
#include "PanelSession.h"

namespace {

using namespace std::chrono_literals;

class PanelSessionTest : public EndpointTest {
 protected:
  // Pumps until the session reports want (and says what it reported last otherwise).
  PanelSessionChange PumpUntil(PanelSession& session, PanelSessionChange want) {
    PanelSessionChange last = PanelSessionChange::Nothing;
    Eventually([&] {
      const PanelSessionChange change = session.Pump();
      if (change != PanelSessionChange::Nothing) last = change;
      return change == want;
    });
    return last;
  }
};

TEST_F(PanelSessionTest, AttachesWhenAConsoleOpensAndFollowsItsRack) {
  PanelSession session("");
  EXPECT_FALSE(session.TryAttach());
  EXPECT_EQ(session.Status(), PanelSession::State::NotAttached);
  EXPECT_EQ(session.StatusText().rfind("Not attached: no console is running", 0), 0u)
      << session.StatusText();
  EXPECT_EQ(session.Pump(), PanelSessionChange::Nothing);

  OpenLikeTheConsole();
  ASSERT_TRUE(session.TryAttach()) << session.StatusText();
  EXPECT_EQ(session.StatusText(), "Attaching to the console ...");
  ASSERT_EQ(PumpUntil(session, PanelSessionChange::Boards), PanelSessionChange::Boards);
  EXPECT_TRUE(session.Attached());
  EXPECT_EQ(session.StatusText(), "Attached to the console (pid " +
                                      std::to_string(CurrentPanelProcess()) + "): 4 boards");
  EXPECT_EQ(session.Rack().boards.size(), CorvalaSim_BoardCount());

  // The console's outputs are new states of the same boards.
  ASSERT_EQ(Corvala_LED_Set_std(HandleOf(0), 5, true), API_RESULT_OK);
  ASSERT_EQ(PumpUntil(session, PanelSessionChange::States), PanelSessionChange::States);
  EXPECT_TRUE(Eventually([&] {
    session.Pump();
    return session.Rack().states[0].leds[5] == 1;
  }));

  // What the cards do reaches the console.
  const int before = events.load();
  EXPECT_EQ(session.Press(0, 17, CORVALA_SWITCH_PRESSED), PanelSessionChange::Nothing);
  EXPECT_TRUE(Eventually([&] { return events.load() == before + 1; }));
  EXPECT_EQ(lastSwitch.load(), 17);
  EXPECT_EQ(session.SetAnalog(0, 200), PanelSessionChange::Nothing);
  EXPECT_EQ(session.SetUnplugged(0, true), PanelSessionChange::Nothing);
  EXPECT_TRUE(Eventually([&] {
    session.Pump();
    return session.Rack().states[0].unplugged && session.Rack().states[0].analog == 200;
  }));
}

TEST_F(PanelSessionTest, DetachesWhenTheConsoleClosesAndAttachesToItsNextRack) {
  OpenLikeTheConsole();
  PanelSession session("");
  ASSERT_TRUE(session.TryAttach());
  ASSERT_EQ(PumpUntil(session, PanelSessionChange::Boards), PanelSessionChange::Boards);

  Corvala_CloseControllers_std();
  ASSERT_EQ(PumpUntil(session, PanelSessionChange::Detached), PanelSessionChange::Detached);
  EXPECT_FALSE(session.Attached());
  EXPECT_EQ(session.StatusText(),
            "Not attached: no console is running. Waiting for one to start (the console closed "
            "the endpoint)");
  // A press while detached changes nothing and says so.
  EXPECT_EQ(session.Press(0, 3, CORVALA_SWITCH_PRESSED), PanelSessionChange::Detached);

  // The next open has another rack: the cards are made anew.
  OpenOneBoardRack();
  ASSERT_TRUE(session.TryAttach()) << session.StatusText();
  ASSERT_EQ(PumpUntil(session, PanelSessionChange::Boards), PanelSessionChange::Boards);
  ASSERT_EQ(session.Rack().boards.size(), 1u);
  EXPECT_EQ(session.Rack().boards[0].identifier, "00CAFE");
  EXPECT_EQ(session.StatusText(),
            "Attached to the console (pid " + std::to_string(CurrentPanelProcess()) + "): 1 board");
}

TEST_F(PanelSessionTest, AGivenEndpointThatIsNotServedLeavesItDetachedAndSaysWhy) {
  const std::string other = PanelEndpointOf(CurrentPanelProcess() + 4);
  PanelSession session(other);
  EXPECT_FALSE(session.TryAttach());
  const std::string text = session.StatusText();
  EXPECT_EQ(
      text.rfind("Not attached: no console is running. Waiting for one to start (" + other, 0), 0u)
      << text;
}

}  // namespace
