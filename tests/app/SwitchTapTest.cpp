// The switch events beside the event log: what a listener hears, and that the log is as
// without one.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "FormCoreOnFake.h"
#include "SwitchTap.h"

namespace {

class Heard : public SwitchListener {
 public:
  void SwitchEvent(CorvalaHandle board, std::int32_t switchNumber,
                   std::int32_t direction) override {
    events.emplace_back(board, switchNumber, direction);
  }
  std::vector<std::tuple<CorvalaHandle, std::int32_t, std::int32_t>> events;
};

TEST_F(FormCoreOnFake, ATapHearsEveryEventAndTheLogShowsWhatItShowsWithout) {
  fake_.boards = {{"00A1B2", 7, MakeCaps(0, 8, 0)}, {"00C3D4", 9, MakeCaps(0, 8, 0)}};
  TForm1Core& core = Open();
  ASSERT_NE(fake_.callback, nullptr);
  Heard heard;
  core.SwitchEvents().Add(heard);
  fake_.callback(7, 3, 1);
  fake_.callback(9, 2, 0);
  fake_.callback(42, 5, 1);  // a handle no board has: no line, but the tap hears it
  core.DrainLogNow();
  EXPECT_EQ(view_.LogLines(),
            (std::vector<std::string>{"00A1B2  SW:3  Dir:1", "00C3D4  SW:2  Dir:0"}));
  using Event = std::tuple<CorvalaHandle, std::int32_t, std::int32_t>;
  EXPECT_EQ(heard.events, (std::vector<Event>{{7, 3, 1}, {9, 2, 0}, {42, 5, 1}}));

  core.SwitchEvents().Remove(heard);
  fake_.callback(7, 4, 1);
  core.DrainLogNow();
  EXPECT_EQ(heard.events.size(), 3u);
  EXPECT_EQ(view_.LogLines().back(), "00A1B2  SW:4  Dir:1");
}

}  // namespace
