// What a panel shows of a faulty rack (examples/faulty-panel.json): a dead LED stays dark
// while the library reports it on.
#include <gtest/gtest.h>

#include <cstdlib>

#include "EndpointFixture.h"
#include "PanelClient.h"

namespace {

using namespace std::chrono_literals;

TEST_F(EndpointTest, ADeadLedIsDarkOnThePanelWhileTheLibraryReportsItOn) {
  setenv("CORVALA_SIM_RACK", CORVALA_EXAMPLES_DIR "/faulty-panel.json", 1);
  OpenLikeTheConsole();
  PanelClient client;
  std::string error;
  ASSERT_TRUE(client.Connect(OwnEndpoint(), error)) << error;
  ASSERT_TRUE(client.WaitForRack(3s));

  // LEDs 1..16, LED 6 dead: index 5 of the panel's list.
  ASSERT_EQ(Corvala_LED_Set_std(23, 5, true), API_RESULT_OK);
  ASSERT_EQ(Corvala_LED_Set_std(23, 6, true), API_RESULT_OK);
  ASSERT_EQ(Corvala_LED_Set_std(23, 7, true), API_RESULT_OK);
  EXPECT_TRUE(client.WaitUntil(
      [](const PanelRack& r) {
        const auto& leds = r.states[0].leds;
        return leds[4] == 1 && leds[6] == 1;
      },
      3s));
  EXPECT_EQ(client.Rack().states[0].leds[5], 0);
  int on = -1;
  ASSERT_EQ(CorvalaSim_GetLed(0, 6, &on), 0);
  EXPECT_EQ(on, 1);
}

}  // namespace
