// The board registry against the recording fake table: loading, its failures, the device-list
// parse and the switch callback.
#include "BoardRegistry.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "support/FakeDevice.h"
#include "support/RowName.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Compares every byte with a static BOARDCAPS, which as a static object is zero-initialized
// including its padding.
bool IsZero(const BOARDCAPS& caps) {
  static const BOARDCAPS zero{};
  return std::memcmp(&caps, &zero, sizeof caps) == 0;
}

// Installs the fake and sinks that record, in one sequence, what the window would show.
class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The sinks are, in order, clear, board line, log line, error and a fifth left empty; all but
    // the log line go into one sequence, so the order of clearing, listing and errors can be
    // checked together.
    AttachRegistry(FakeDevice::Table(),
                   BoardSinks{[this] { shown.push_back("clear"); },
                              [this](const std::string& l) { shown.push_back("board " + l); },
                              [this](const std::string& l) { log.push_back(l); },
                              [this](const std::string& m) { shown.push_back("error " + m); },
                              {}});
  }
  // Releasing after each test keeps one test's boards from reaching the next one's callback.
  void TearDown() override { ReleaseRegistry(); }

  // Boards are kept in the order they are added, which is the order the fake's device list gives
  // them.
  void AddBoard(std::string id, CorvalaHandle handle, BOARDCAPS caps) {
    FakeBoard b;
    b.id = std::move(id);
    b.handle = handle;
    b.caps = caps;
    fake.boards.push_back(b);
  }

  // The board-list lines, in order.
  std::vector<std::string> BoardLines() const {
    std::vector<std::string> lines;
    // rfind at position 0 is a prefix test; substr(6) strips the six characters of "board ".
    for (const std::string& s : shown)
      if (s.rfind("board ", 0) == 0) lines.push_back(s.substr(6));
    return lines;
  }

  // A failed load must leave all four lists empty, not just the identifiers.
  void ExpectRegistryEmpty() const {
    EXPECT_THAT(Registry().BoardIds, IsEmpty());
    EXPECT_THAT(Registry().BoardHandles, IsEmpty());
    EXPECT_THAT(Registry().CapsList, IsEmpty());
    EXPECT_THAT(Registry().CardList, IsEmpty());
  }

  FakeDevice fake;
  std::vector<std::string> shown;
  std::vector<std::string> log;
};

TEST_F(RegistryTest, OneBoardIsListedAndEnabledWithTheFiveCallsInOrder) {
  const BOARDCAPS caps = MakeCaps(64, 128, 16, 4, "1A2B", "2024-03-1");
  AddBoard("00A1B2", 7, caps);

  LoadBoards();

  // The list is read twice: first a size query with a null buffer, then into a buffer of that
  // size, here 8 bytes: six for 00A1B2, its NUL and the closing NUL.
  EXPECT_THAT(
      fake.Calls(),
      ElementsAre("OpenControllers", "GetDeviceList null 0 null", "GetDeviceList buffer 8 null",
                  "Bind 00A1B2", "GetBoardInfo 7", "Switch_Enable_Callback 7 1", "LED_Enable 7 1",
                  "7Segment_Enable 7 1", "Analog_Enable 7 1", "Brightness_Enable 7 1"));
  EXPECT_THAT(shown, ElementsAre("clear", "board 00A1B2 64 LEDs/128 switches/16 7Seg"));
  // The registry hands the library its own SwitchCallback, which the later tests call directly.
  EXPECT_EQ(fake.callback, &SwitchCallback);

  const BoardRegistryLists& reg = Registry();
  EXPECT_THAT(reg.BoardIds, ElementsAre("00A1B2"));
  EXPECT_THAT(reg.BoardHandles, ElementsAre(7u));
  ASSERT_EQ(reg.CapsList.size(), 1u);
  EXPECT_EQ(std::memcmp(&reg.CapsList[0], &caps, sizeof caps), 0);
  ASSERT_EQ(reg.CardList.size(), 1u);
  EXPECT_EQ(reg.CardList[0].CardID, "00A1B2");
  EXPECT_EQ(std::memcmp(&reg.CardList[0].caps, &caps, sizeof caps), 0);
  EXPECT_EQ(reg.CardList[0].ModuleType, 0);
}

TEST_F(RegistryTest, BoardsAreBoundListedInListOrderThenAllEnabled) {
  AddBoard("00C3D4", 3, MakeCaps(0, 32, 0));
  AddBoard("01E5F6", 9, MakeCaps(0, 0, 8));

  LoadBoards();

  // 15 bytes is two 7-byte identifiers with their NULs plus the closing NUL; every board is bound
  // and read first, and only then is each enabled with its five calls.
  EXPECT_THAT(fake.Calls(),
              ElementsAre("OpenControllers", "GetDeviceList null 0 null",
                          "GetDeviceList buffer 15 null", "Bind 00C3D4", "GetBoardInfo 3",
                          "Bind 01E5F6", "GetBoardInfo 9", "Switch_Enable_Callback 3 1",
                          "LED_Enable 3 1", "7Segment_Enable 3 1", "Analog_Enable 3 1",
                          "Brightness_Enable 3 1", "Switch_Enable_Callback 9 1", "LED_Enable 9 1",
                          "7Segment_Enable 9 1", "Analog_Enable 9 1", "Brightness_Enable 9 1"));
  EXPECT_THAT(BoardLines(),
              ElementsAre("00C3D4 0 LEDs/32 switches/0 7Seg", "01E5F6 0 LEDs/0 switches/8 7Seg"));
  // Data lines are never enabled, whatever the board's caps.
  EXPECT_THAT(fake.CallsStartingWith("Dataline"), IsEmpty());
}

TEST_F(RegistryTest, BoardsSharingAHandleEachLogEveryEventInRegistryOrder) {
  AddBoard("AAAA01", 5, MakeCaps(0, 8, 0));
  AddBoard("BBBB02", 6, MakeCaps(0, 8, 0));
  AddBoard("CCCC03", 5, MakeCaps(0, 8, 0));
  LoadBoards();
  ASSERT_NE(fake.callback, nullptr);

  // An event for handle 5 logs a line for both boards registered under it, in the order they were
  // loaded.
  EXPECT_TRUE(fake.callback(5, 17, 1));
  EXPECT_TRUE(fake.callback(6, 2, 0));
  EXPECT_TRUE(fake.callback(5, -3, 0));

  EXPECT_THAT(log,
              ElementsAre("AAAA01  SW:17  Dir:1", "CCCC03  SW:17  Dir:1", "BBBB02  SW:2  Dir:0",
                          "AAAA01  SW:-3  Dir:0", "CCCC03  SW:-3  Dir:0"));
  // The shared handle is enabled once for each board that carries it.
  EXPECT_EQ(fake.CallsStartingWith("Switch_Enable_Callback 5 1").size(), 2u);
}

TEST_F(RegistryTest, AnEventForAnUnknownHandleIsSwallowedWithTrue) {
  AddBoard("00A1B2", 7, MakeCaps(1, 1, 1));
  LoadBoards();

  // Handle 8 was never listed and handle 0 was not loaded; both are acknowledged with true and log
  // nothing.
  EXPECT_TRUE(SwitchCallback(8, 1, 1));
  EXPECT_TRUE(SwitchCallback(0, 1, 1));
  EXPECT_THAT(log, IsEmpty());
}

TEST_F(RegistryTest, ASinkThatThrowsNeverUnwindsIntoTheLibrary) {
  AddBoard("00A1B2", 7, MakeCaps(1, 1, 1));
  LoadBoards();
  BoardSinks throwing{[] {},
                      [](const std::string&) {},
                      [](const std::string&) -> void { throw std::bad_alloc(); },
                      [](const std::string&) {},
                      {}};
  // Attaching again swaps in sinks whose log line throws, so the next event reaches a sink that
  // throws std::bad_alloc.
  AttachRegistry(FakeDevice::Table(), std::move(throwing));

  bool handled = false;
  // The exception must stop in the callback, which still reports the event as handled.
  EXPECT_NO_THROW(handled = SwitchCallback(7, 1, 1));
  EXPECT_TRUE(handled);
}

TEST_F(RegistryTest, EventsBeforeAnyLoadAreSwallowed) {
  EXPECT_TRUE(SwitchCallback(0, 1, 1));
  EXPECT_THAT(log, IsEmpty());
}

// The first board fails at Bind and the second at GetBoardInfo; both are still listed and enabled.
TEST_F(RegistryTest, AFailedBindOrBoardInfoLeavesTheZeroFilledValues) {
  AddBoard("ID", 4, MakeCaps(9, 9, 9));
  fake.boards.back().bindFails = true;
  AddBoard("IE", 8, MakeCaps(9, 9, 9));
  fake.boards.back().infoFails = true;

  LoadBoards();

  EXPECT_THAT(BoardLines(),
              ElementsAre("ID 0 LEDs/0 switches/0 7Seg", "IE 0 LEDs/0 switches/0 7Seg"));
  const BoardRegistryLists& reg = Registry();
  // The failed Bind leaves the handle at 0, while the failed info read keeps handle 8 but leaves
  // its caps zeroed.
  EXPECT_THAT(reg.BoardHandles, ElementsAre(0u, 8u));
  ASSERT_EQ(reg.CapsList.size(), 2u);
  EXPECT_TRUE(IsZero(reg.CapsList[0]));
  EXPECT_TRUE(IsZero(reg.CapsList[1]));
  ASSERT_EQ(reg.CardList.size(), 2u);
  EXPECT_TRUE(IsZero(reg.CardList[0].caps));
  EXPECT_TRUE(IsZero(reg.CardList[1].caps));
  // Nothing is detected: both are enabled like any board, the first under handle 0.
  EXPECT_THAT(fake.CallsStartingWith("Switch_Enable_Callback"),
              ElementsAre("Switch_Enable_Callback 0 1", "Switch_Enable_Callback 8 1"));
  EXPECT_THAT(shown, ::testing::Not(::testing::Contains(::testing::StartsWith("error"))));
}

// One failure case: arrange makes one step of the fake fail, error is the text shown, calls is the
// sequence expected up to and including the failing step.
struct LoadFailure {
  const char* name;
  std::function<void(FakeDevice&)> arrange;
  std::string error;
  std::vector<std::string> calls;
};

class RegistryLoadFailure : public RegistryTest,
                            public ::testing::WithParamInterface<LoadFailure> {};

TEST_P(RegistryLoadFailure, ShowsItsTextWithTheCodeAndLeavesEverythingEmpty) {
  // A first, good load proves that the failing one empties what was there.
  AddBoard("00A1B2", 7, MakeCaps(1, 1, 1));
  LoadBoards();
  ASSERT_EQ(Registry().BoardIds.size(), 1u);
  // Clearing the records leaves only what the second, failing load does.
  shown.clear();
  fake.ClearCalls();

  GetParam().arrange(fake);
  LoadBoards();

  // Each error text carries the code exactly as returned: 3, -7 and 2147483647.
  EXPECT_THAT(shown, ElementsAre("clear", "error " + GetParam().error));
  EXPECT_EQ(fake.Calls(), GetParam().calls);
  ExpectRegistryEmpty();
}

INSTANTIATE_TEST_SUITE_P(
    Steps, RegistryLoadFailure,
    ::testing::Values(LoadFailure{"OpenControllers",
                                  [](FakeDevice& f) { f.openResult = 3; },
                                  "Error cannot connect to Nemvik cards: 3",
                                  {"OpenControllers"}},
                      LoadFailure{"ListSize",
                                  [](FakeDevice& f) { f.listSizeResult = -7; },
                                  "Error cannot initiatedevice list: -7",
                                  {"OpenControllers", "GetDeviceList null 0 null"}},
                      LoadFailure{"ListRead",
                                  [](FakeDevice& f) { f.listResult = 2147483647; },
                                  "Error cannot get device list: 2147483647",
                                  {"OpenControllers", "GetDeviceList null 0 null",
                                   "GetDeviceList buffer 8 null"}}),
    RowName());

// A table lacking any one of the sixteen operations.
struct MissingOperation {
  // clear nulls one operation in a copy of the fake's table.
  const char* name;
  void (*clear)(DeviceTable&);
};

class RegistryIncompleteTable : public RegistryTest,
                                public ::testing::WithParamInterface<MissingOperation> {};

TEST_P(RegistryIncompleteTable, CallsNothing) {
  DeviceTable partial = FakeDevice::Table();
  GetParam().clear(partial);
  // The incomplete table is attached in place of the one SetUp attached, with a clear sink only.
  AttachRegistry(partial, BoardSinks{[this] { shown.push_back("clear"); }, {}, {}, {}, {}});
  AddBoard("00A1B2", 7, MakeCaps(1, 1, 1));

  LoadBoards();

  // With any single operation missing not even OpenControllers is called, yet the list is still
  // cleared.
  EXPECT_THAT(fake.Calls(), IsEmpty());
  EXPECT_THAT(shown, ElementsAre("clear"));
  ExpectRegistryEmpty();
}

// CORVALA_OPERATIONS expands this macro once for each operation; each row is named after the
// member and nulls it, and the trailing comma separates the array's elements.
#define MISSING_ROW_(Name, Member, TAG) \
  MissingOperation{#Member, [](DeviceTable& t) { t.Member = nullptr; }},
const MissingOperation kMissingOperations[] = {CORVALA_OPERATIONS(MISSING_ROW_)};
#undef MISSING_ROW_
INSTANTIATE_TEST_SUITE_P(EachOperation, RegistryIncompleteTable,
                         ::testing::ValuesIn(kMissingOperations), RowName());

// A size-5 list AB, NUL, NUL, NUL parses to AB and an empty identifier, and the empty one is bound
// and listed like any other.
TEST_F(RegistryTest, AScannedRangeEndingInNulGivesAnEmptyIdentifierThatIsBoundAndListed) {
  AddBoard("AB", 3, MakeCaps(1, 2, 3));
  AddBoard("", 4, MakeCaps(2, 2, 0));
  fake.useRawList = true;
  fake.rawList = std::string("AB\0\0\0", 5);

  LoadBoards();

  EXPECT_THAT(Registry().BoardIds, ElementsAre("AB", ""));
  EXPECT_THAT(fake.CallsStartingWith("Bind"), ElementsAre("Bind AB", "Bind "));
  EXPECT_THAT(BoardLines(),
              ElementsAre("AB 1 LEDs/2 switches/3 7Seg", " 2 LEDs/2 switches/0 7Seg"));
  EXPECT_THAT(Registry().BoardHandles, ElementsAre(3u, 4u));
}

class RegistryTinyList : public RegistryTest, public ::testing::WithParamInterface<int> {};

TEST_P(RegistryTinyList, ListsNoBoardAndShowsNoError) {
  AddBoard("A", 1, MakeCaps(1, 1, 1));
  fake.useRawList = true;
  // The list is cut to 0, 1 or 2 bytes, too short to yield any identifier.
  fake.rawList = std::string("A\0\0", 3).substr(0, static_cast<std::size_t>(GetParam()));

  LoadBoards();

  // A list with no identifiers lists nothing and shows no error, and no Bind follows the read.
  EXPECT_THAT(shown, ElementsAre("clear"));
  EXPECT_THAT(fake.Calls(),
              ElementsAre("OpenControllers", "GetDeviceList null 0 null",
                          "GetDeviceList buffer " + std::to_string(GetParam()) + " null"));
  ExpectRegistryEmpty();
}

INSTANTIATE_TEST_SUITE_P(Sizes, RegistryTinyList, ::testing::Values(0, 1, 2));

TEST_F(RegistryTest, ALargerSecondSizeNeverReadsPastTheBuffer) {
  AddBoard("AB", 3, MakeCaps(1, 1, 1));
  // The second read reports 100000 bytes although the buffer holds only the 4 from the first size
  // query.
  fake.overrideSecondSize = true;
  fake.secondSize = 100000;

  LoadBoards();

  // The buffer passed is still 4 bytes, and AB is the only identifier parsed.
  EXPECT_THAT(fake.CallsStartingWith("GetDeviceList buffer"),
              ElementsAre("GetDeviceList buffer 4 null"));
  EXPECT_THAT(Registry().BoardIds, ElementsAre("AB"));
  EXPECT_THAT(BoardLines(), ElementsAre("AB 1 LEDs/1 switches/1 7Seg"));
}

// First sizes at the top of the range: a 64-bit build allocates them (zero pages, untouched)
// and lists the boards; a 32-bit one has no such block, and says so instead of wrapping the
// size + 1 of its own NUL to an empty block that the library is then told is 4 GiB.
class RegistryHugeFirstSize : public RegistryTest,
                              public ::testing::WithParamInterface<std::uint32_t> {};

TEST_P(RegistryHugeFirstSize, AllocatesTheWholeBufferOrSaysItCannot) {
  AddBoard("AB", 3, MakeCaps(1, 1, 1));
  AddBoard("CD", 4, MakeCaps(2, 2, 2));
  fake.overrideFirstSize = true;
  fake.firstSize = GetParam();
  fake.checkBlockSize = true;

  LoadBoards();

  const std::string told = std::to_string(GetParam());
  // The branch is chosen at compile time by the width of size_t: with 64 bits, 0xFFFFFFFF + 1
  // still fits.
  if constexpr (sizeof(std::size_t) > sizeof(std::uint32_t)) {
    EXPECT_THAT(fake.CallsStartingWith("GetDeviceList b"),
                ElementsAre("GetDeviceList buffer " + told + " null"));
    EXPECT_THAT(shown, ::testing::Not(::testing::Contains(::testing::StartsWith("error"))));
    EXPECT_THAT(Registry().BoardIds, ElementsAre("AB", "CD"));
  } else {
    EXPECT_THAT(fake.CallsStartingWith("GetDeviceList b"), IsEmpty());
    // The message names the size the library reported, and no buffer read is attempted.
    EXPECT_THAT(shown, ElementsAre("clear",
                                   "error Error cannot get device list: not enough "
                                   "memory for " +
                                       told + " bytes"));
    ExpectRegistryEmpty();
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, RegistryHugeFirstSize, ::testing::Values(0xFFFFFFFFu, 0xFFFFFFFEu));

// bytes is the buffer content, size the length the library would report, ids the identifiers
// expected.
struct ParseCase {
  const char* name;
  std::string bytes;
  std::uint32_t size;
  std::vector<std::string> ids;
};

class ParseDeviceListCases : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseDeviceListCases, GivesTheIdentifiers) {
  // A heap copy of exactly the list's length, so a read past it is caught by the sanitizer.
  const std::vector<char> buffer(GetParam().bytes.begin(), GetParam().bytes.end());
  EXPECT_EQ(ParseDeviceList(buffer, GetParam().size), GetParam().ids);
}

using Ids = std::vector<std::string>;

// The rows fix the rule: take the smaller of size and the buffer length, drop its last two bytes
// and split the rest at each NUL; size 5 over AB and three NULs keeps AB and one NUL, giving AB
// and an empty identifier, while sizes below 3 give none.
INSTANTIATE_TEST_SUITE_P(
    Table, ParseDeviceListCases,
    ::testing::Values(
        ParseCase{"TwoIdentifiers", std::string("AB\0CD\0\0", 7), 7, Ids{"AB", "CD"}},
        ParseCase{"OneIdentifier", std::string("AB\0\0", 4), 4, Ids{"AB"}},
        ParseCase{"RangeEndingInNul", std::string("AB\0\0\0", 5), 5, Ids{"AB", ""}},
        ParseCase{"EmptyIdentifierInside", std::string("AB\0\0CD\0\0", 8), 8, Ids{"AB", "", "CD"}},
        ParseCase{"LeadingNul", std::string("\0AB\0\0", 5), 5, Ids{"", "AB"}},
        ParseCase{"NulInRange", std::string("\0\0\0", 3), 3, Ids{"", ""}},
        ParseCase{"SizeThree", std::string("A\0\0", 3), 3, Ids{"A"}},
        ParseCase{"SizeTwo", std::string("\0\0", 2), 2, Ids{}},
        ParseCase{"SizeOne", std::string("\0", 1), 1, Ids{}},
        ParseCase{"SizeZero", std::string(), 0, Ids{}},
        ParseCase{"SizeZeroOverBytes", std::string("AB\0\0", 4), 0, Ids{}},
        ParseCase{"ClosingBytesNeverRead", std::string("ABCD", 4), 4, Ids{"AB"}},
        ParseCase{"SizeShorterThanList", std::string("AB\0CD\0\0", 7), 4, Ids{"AB"}},
        ParseCase{"SizeLargerThanBuffer", std::string("AB\0\0", 4), 100000, Ids{"AB"}},
        ParseCase{"SizeAllOnes", std::string("AB\0CD\0\0", 7), 0xFFFFFFFFu, Ids{"AB", "CD"}},
        ParseCase{"EightBitBytes", std::string("\xB5\xFF\x80\0\0", 5), 5, Ids{"\xB5\xFF\x80"}}),
    RowName());

}  // namespace
