// What the tests of two consoles at once check on either platform, once both are running.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <sstream>
#include <string>
#include <tuple>

#include "PanelClient.h"
#include "PanelCommands.h"

// Two consoles run, the first with LED 7 of its board 0 lit: each endpoint speaks for its own
// console, and the command line picks the newer one unless told which.
inline void ExpectEachConsoleServedAndTheNewestChosen(const std::string& firstPath,
                                                      std::uint32_t firstPid,
                                                      const std::string& secondPath,
                                                      std::uint32_t secondPid) {
  using namespace std::chrono_literals;
  for (const auto& [path, pid, lit] :
       {std::tuple{firstPath, firstPid, 1}, std::tuple{secondPath, secondPid, 0}}) {
    PanelClient client;
    std::string error;
    ASSERT_TRUE(client.Connect(path, error)) << error;
    ASSERT_TRUE(client.WaitForRack(5s)) << client.Error();
    EXPECT_EQ(client.Rack().processId, pid);
    EXPECT_EQ(client.Rack().states[0].leds[7], lit);
  }
  std::ostringstream out, err;
  PanelOptions newest;
  newest.list = true;
  EXPECT_EQ(RunPanelCommand(newest, out, err), 0) << err.str();
  EXPECT_EQ(out.str().rfind("console " + std::to_string(secondPid) + ",", 0), 0u) << out.str();
  PanelOptions chosen = newest;
  chosen.endpoint = firstPath;
  out.str("");
  EXPECT_EQ(RunPanelCommand(chosen, out, err), 0) << err.str();
  EXPECT_NE(out.str().find("leds 0..63 lit 7\n"), std::string::npos) << out.str();
}
