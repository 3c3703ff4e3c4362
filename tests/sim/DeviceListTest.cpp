// The device list's size protocol: null buffer, exact bytes, capacities around the length.
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "SimFixture.h"
#include "support/RowName.h"

namespace {

// Buffers are filled with this byte so that any byte the library should not have written shows up.
// The default list is 29 bytes: four 6-character identifiers with their NULs make 28, plus the
// final NUL.
constexpr char kSentinel = 0x7f;
// "00A1B2\0" "00C3D4\0" "01E5F6\0" "0F0F0F\0" "\0"
const std::string kDefaultList(
    "00A1B2\0"
    "00C3D4\0"
    "01E5F6\0"
    "0F0F0F\0\0",
    29);

class DeviceListTest : public SimTest {};

TEST_F(DeviceListTest, NullBufferReportsTheLengthBothClosingNulsIncluded) {
  ASSERT_EQ(Corvala_OpenControllers_std(), API_RESULT_OK);
  // The size starts at 12345 so that the call visibly overwrites it.
  uint32_t size = 12345;
  EXPECT_EQ(Corvala_GetDeviceList_std(nullptr, &size, nullptr), API_RESULT_OK);
  EXPECT_EQ(size, kDefaultList.size());
}

TEST_F(DeviceListTest, TheConsolesSizePlusOneBufferGetsTheExactList) {
  ASSERT_EQ(Corvala_OpenControllers_std(), API_RESULT_OK);
  uint32_t size = 0;
  ASSERT_EQ(Corvala_GetDeviceList_std(nullptr, &size, nullptr), API_RESULT_OK);
  // One byte more than reported; that extra byte must stay a sentinel, so the call writes exactly
  // size bytes.
  std::vector<char> buffer(size + 1, kSentinel);
  ASSERT_EQ(Corvala_GetDeviceList_std(buffer.data(), &size, nullptr), API_RESULT_OK);
  EXPECT_EQ(size, kDefaultList.size());
  EXPECT_EQ(std::string(buffer.data(), size), kDefaultList);
  EXPECT_EQ(buffer[size], kSentinel);
}

struct CapacityCase {
  const char* name;
  // For example, -29 gives a capacity of 0, -1 gives 28, -15 gives 14, and +20 gives 49, which
  // still fits in the 64-byte array.
  int32_t capacityFromNeeded;  // capacity = needed + this
  CorvalaResult result;
};

class DeviceListCapacityTest : public DeviceListTest,
                               public ::testing::WithParamInterface<CapacityCase> {};

TEST_P(DeviceListCapacityTest, WritesOnlyWhatFitsAndReportsTheNeededSize) {
  const CapacityCase& c = GetParam();
  ASSERT_EQ(Corvala_OpenControllers_std(), API_RESULT_OK);
  const uint32_t capacity =
      static_cast<uint32_t>(static_cast<int32_t>(kDefaultList.size()) + c.capacityFromNeeded);
  std::array<char, 64> buffer;
  buffer.fill(kSentinel);
  // The size is in-out: the capacity goes in, and the needed size comes back even when the call
  // fails.
  uint32_t size = capacity;
  EXPECT_EQ(Corvala_GetDeviceList_std(buffer.data(), &size, nullptr), c.result);
  EXPECT_EQ(size, kDefaultList.size());
  if (c.result == API_RESULT_OK) {
    EXPECT_EQ(std::string(buffer.data(), size), kDefaultList);
    for (std::size_t i = size; i < buffer.size(); ++i) EXPECT_EQ(buffer[i], kSentinel) << i;
  } else {
    // A buffer that is too small gets nothing at all, not even a partial list.
    for (std::size_t i = 0; i < buffer.size(); ++i) EXPECT_EQ(buffer[i], kSentinel) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Capacities, DeviceListCapacityTest,
    ::testing::Values(CapacityCase{"ZeroCapacity", -29, CORVALA_SIM_ERR_BUFFER_TOO_SMALL},
                      CapacityCase{"OneShort", -1, CORVALA_SIM_ERR_BUFFER_TOO_SMALL},
                      CapacityCase{"HalfTheList", -15, CORVALA_SIM_ERR_BUFFER_TOO_SMALL},
                      CapacityCase{"ExactlyFitting", 0, API_RESULT_OK},
                      CapacityCase{"Roomier", 20, API_RESULT_OK}),
    RowName());

TEST_F(DeviceListTest, AnEmptyRackIsTwoNuls) {
  // A null board list with a count of 0 is accepted and defines an empty rack.
  ASSERT_EQ(CorvalaSim_DefineRack(nullptr, 0), API_RESULT_OK);
  ASSERT_EQ(Corvala_OpenControllers_std(), API_RESULT_OK);
  uint32_t size = 0;
  ASSERT_EQ(Corvala_GetDeviceList_std(nullptr, &size, nullptr), API_RESULT_OK);
  EXPECT_EQ(size, 2u);
  std::array<char, 4> buffer;
  buffer.fill(kSentinel);
  // A capacity of 1 is refused, and the needed size of 2 is written back into size, which then
  // serves as the capacity for the retry.
  size = 1;
  EXPECT_EQ(Corvala_GetDeviceList_std(buffer.data(), &size, nullptr),
            CORVALA_SIM_ERR_BUFFER_TOO_SMALL);
  EXPECT_EQ(size, 2u);
  EXPECT_EQ(buffer[0], kSentinel);
  ASSERT_EQ(Corvala_GetDeviceList_std(buffer.data(), &size, nullptr), API_RESULT_OK);
  // Exactly two NULs are written, and the third byte keeps its sentinel.
  EXPECT_EQ(std::string(buffer.data(), 3), std::string("\0\0\x7f", 3));
}

// Identifier "AB", its NUL and the closing NUL make 4 bytes, within the capacity of 8.
TEST_F(DeviceListTest, OneBoardIsItsIdentifierAndTwoNuls) {
  CorvalaSimBoard board{};
  board.identifier = "AB";
  board.handle = 7;
  ASSERT_EQ(CorvalaSim_DefineRack(&board, 1), API_RESULT_OK);
  ASSERT_EQ(Corvala_OpenControllers_std(), API_RESULT_OK);
  std::array<char, 8> buffer;
  buffer.fill(kSentinel);
  uint32_t size = buffer.size();
  ASSERT_EQ(Corvala_GetDeviceList_std(buffer.data(), &size, nullptr), API_RESULT_OK);
  EXPECT_EQ(std::string(buffer.data(), size), std::string("AB\0\0", 4));
}

TEST_F(DeviceListTest, RefusesANullSizeAndACallBeforeOpen) {
  char buffer[64];
  uint32_t size = sizeof buffer;
  // Before open, the call is refused and the size is left unchanged.
  EXPECT_EQ(Corvala_GetDeviceList_std(buffer, &size, nullptr), CORVALA_SIM_ERR_NOT_OPEN);
  EXPECT_EQ(size, sizeof buffer);
  ASSERT_EQ(Corvala_OpenControllers_std(), API_RESULT_OK);
  // After open, a null size pointer is refused whether or not a buffer is given.
  EXPECT_EQ(Corvala_GetDeviceList_std(buffer, nullptr, nullptr), CORVALA_SIM_ERR_NULL_POINTER);
  EXPECT_EQ(Corvala_GetDeviceList_std(nullptr, nullptr, nullptr), CORVALA_SIM_ERR_NULL_POINTER);
}

}  // namespace
