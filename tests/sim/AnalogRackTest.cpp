// The analog input of a rack file's board, through the library's exports: it stays at the
// rack's value (scattered by its jitter) until set, and sweeps only where the rack asks.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "CorvalaAPI.h"
#include "CorvalaSim.h"
#include "SimFixture.h"
#include "TempRackFile.h"
#include "support/Environment.h"
#include "support/RowName.h"

namespace {

using namespace std::chrono_literals;

constexpr const char* kIdentifier = "0AB001";

// A rack file of one board with the given "analog" member, gone after the test.
class AnalogRackFile : public TempRackFile {
 public:
  explicit AnalogRackFile(const std::string& analog)
      : TempRackFile("analog", std::string("{\"boards\": [{\"identifier\": \"") + kIdentifier +
                                   "\", \"handle\": 5, \"analog\": " + analog + "}]}\n") {}
};

class AnalogRack : public SimTest {
 protected:
  void TearDown() override {
    UnsetEnvironment("CORVALA_SIM_RACK");
    SimTest::TearDown();
  }

  // Opens the library on a rack whose board has that analog member; the board bound, enabled.
  CorvalaHandle Open(const std::string& analog) {
    file_ = std::make_unique<AnalogRackFile>(analog);
    SetEnvironment("CORVALA_SIM_RACK", file_->Path().c_str());
    const CorvalaHandle handle = OpenAndBind(kIdentifier);
    EnableOutputs(handle);
    return handle;
  }

  // Reads in two batches with a pause between, long enough for a sweep to move on.
  static std::vector<int32_t> ReadsOverTime(CorvalaHandle handle) {
    std::vector<int32_t> values = AnalogReads(handle, 300);
    std::this_thread::sleep_for(50ms);
    const std::vector<int32_t> later = AnalogReads(handle, 300);
    values.insert(values.end(), later.begin(), later.end());
    return values;
  }

  std::unique_ptr<AnalogRackFile> file_;
};

struct SteadyRow {
  const char* name;
  const char* analog;
  int32_t low;
  int32_t high;
  std::size_t leastDistinct;  // distinct values the reads must show at least
  friend void PrintTo(const SteadyRow& row, std::ostream* os) { *os << row.name; }
};

class SteadyAnalog : public AnalogRack, public testing::WithParamInterface<SteadyRow> {};

TEST_P(SteadyAnalog, StaysAtTheRacksValueWithinItsJitter) {
  const SteadyRow& row = GetParam();
  const std::vector<int32_t> values = ReadsOverTime(Open(row.analog));
  const auto [low, high] = std::minmax_element(values.begin(), values.end());
  EXPECT_GE(*low, row.low);
  EXPECT_LE(*high, row.high);
  // Uniform noise over 25 values: 600 reads show far more than a handful of them.
  EXPECT_GE(std::set<int32_t>(values.begin(), values.end()).size(), row.leastDistinct);
}

INSTANTIATE_TEST_SUITE_P(
    SimLibrary, SteadyAnalog,
    testing::Values(SteadyRow{"NoisyMidScale", R"({"value": 512, "jitter": 12})", 500, 524, 10},
                    SteadyRow{"JitterZero", R"({"value": 512, "jitter": 0})", 512, 512, 1},
                    SteadyRow{"SweepOff", R"({"value": 300, "sweep": false})", 300, 300, 1},
                    SteadyRow{"NoValue", "{}", 0, 0, 1},
                    SteadyRow{"NoisyAtTheTop", R"({"value": 1023, "jitter": 12})", 1011, 1023, 5}),
    RowName());

TEST_F(AnalogRack, ASetValueMovesASteadyInputAndStaysThere) {
  const CorvalaHandle handle = Open(R"({"value": 512, "jitter": 12})");
  ASSERT_EQ(CorvalaSim_SetAnalog(0, 100), API_RESULT_OK);
  const std::vector<int32_t> values = ReadsOverTime(handle);
  const auto [low, high] = std::minmax_element(values.begin(), values.end());
  EXPECT_GE(*low, 88);
  EXPECT_LE(*high, 112);
}

TEST_F(AnalogRack, ASweepMovesOverTheSpanUntilSet) {
  const CorvalaHandle handle = Open(R"({"value": 200, "sweep": true})");
  const std::vector<int32_t> first = AnalogReads(handle, 1);
  std::vector<int32_t> seen = first;
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (std::set<int32_t>(seen.begin(), seen.end()).size() < 3 &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(20ms);
    seen.push_back(AnalogReads(handle, 1).front());
  }
  EXPECT_GE(std::set<int32_t>(seen.begin(), seen.end()).size(), 3u) << "the sweep does not move";
  const auto [low, high] = std::minmax_element(seen.begin(), seen.end());
  EXPECT_GE(*low, 0);
  EXPECT_LE(*high, CORVALA_SIM_ANALOG_MAX);

  ASSERT_EQ(CorvalaSim_SetAnalog(0, 700), API_RESULT_OK);
  const std::vector<int32_t> held = ReadsOverTime(handle);
  EXPECT_EQ(std::set<int32_t>(held.begin(), held.end()), std::set<int32_t>{700});
}

TEST_F(AnalogRack, ASweepThatIsNoBooleanRefusesTheOpenAndSaysWhere) {
  const AnalogRackFile file(R"({"value": 512, "sweep": "on"})");
  SetEnvironment("CORVALA_SIM_RACK", file.Path().c_str());
  ::testing::internal::CaptureStderr();
  const int32_t result = Corvala_OpenControllers_std();
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(result, CORVALA_SIM_ERR_RACK_FILE);
  EXPECT_NE(said.find(file.Path() + ":1:"), std::string::npos) << said;
  EXPECT_NE(said.find("boards[0].analog.sweep must be a boolean, not a string"), std::string::npos)
      << said;
  EXPECT_EQ(CorvalaSim_IsOpen(), 0);
}

}  // namespace
