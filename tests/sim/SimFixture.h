// A fixture that starts and ends every test on a freshly reset simulated library.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "CorvalaAPI.h"
#include "CorvalaSim.h"

// Rack indices and handles of the default rack.
inline constexpr std::size_t kFullBoard = 0;    // 00A1B2, everything, analog
inline constexpr std::size_t kSwitchBoard = 1;  // 00C3D4, switches 1..32
inline constexpr std::size_t kDigitBoard = 2;   // 01E5F6, digits 1..8, analog
inline constexpr std::size_t kMixedBoard = 3;   // 0F0F0F, LEDs 1..32, digits 0..3
inline constexpr CorvalaHandle kFullHandle = 0x1001;
inline constexpr CorvalaHandle kSwitchHandle = 0x1002;
inline constexpr CorvalaHandle kDigitHandle = 0x1003;
inline constexpr CorvalaHandle kMixedHandle = 0x1004;

class SimTest : public ::testing::Test {
 protected:
  void SetUp() override { CorvalaSim_Reset(); }
  void TearDown() override { CorvalaSim_Reset(); }

  // Opens the library and binds the board; fails the test when either fails.
  static CorvalaHandle OpenAndBind(const char* identifier) {
    if (CorvalaSim_IsOpen() == 0) {
      EXPECT_EQ(Corvala_OpenControllers_std(), API_RESULT_OK);
    }
    CorvalaHandle handle = 0;
    EXPECT_EQ(Corvala_Bind_std(identifier, &handle), API_RESULT_OK) << identifier;
    return handle;
  }

  // As the console does after binding: the four feature enables.
  static void EnableOutputs(CorvalaHandle handle) {
    ASSERT_EQ(Corvala_LED_Enable_std(handle, 1), API_RESULT_OK);
    ASSERT_EQ(Corvala_7Segment_Enable_std(handle, 1), API_RESULT_OK);
    ASSERT_EQ(Corvala_Analog_Enable_std(handle, 1), API_RESULT_OK);
    ASSERT_EQ(Corvala_Brightness_Enable_std(handle, 1), API_RESULT_OK);
  }

  // count reads of the board's analog input 0, each expected to succeed.
  static std::vector<int32_t> AnalogReads(CorvalaHandle handle, int count) {
    std::vector<int32_t> values;
    for (int i = 0; i < count; ++i) {
      int32_t value = -1;
      EXPECT_EQ(Corvala_Analog_GetValue_std(handle, 0, &value), API_RESULT_OK);
      values.push_back(value);
    }
    return values;
  }

  static int Led(std::size_t board, int32_t led) {
    int on = -1;
    EXPECT_EQ(CorvalaSim_GetLed(board, led, &on), API_RESULT_OK);
    return on;
  }
};
