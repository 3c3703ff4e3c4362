// The simulated library's panel endpoint over its real transport, on every platform: what
// panels may do and what gets them dropped, coalescing, a panel that stops reading.
#include <algorithm>
#include <fstream>

#include "EndpointFixture.h"
#include "PanelClient.h"
#include "PanelProtocol.h"
#include "support/RowName.h"

namespace {

using namespace std::chrono_literals;

void SendBytes(PanelConnection& connection, const std::vector<std::uint8_t>& bytes) {
  ASSERT_TRUE(SendAll(connection, bytes));
}

TEST_F(EndpointTest, PanelRequestsReachTheBoardsAndComeBackAsState) {
  OpenLikeTheConsole();
  PanelClient client;
  std::string error;
  ASSERT_TRUE(client.Connect(OwnEndpoint(), error)) << error;
  ASSERT_TRUE(client.WaitForRack(3s));

  const int before = events.load();
  EXPECT_EQ(client.Call(PanelPressSwitch{0, 0, 17, CORVALA_SWITCH_PRESSED}, 3s), 0);
  ASSERT_TRUE(Eventually([&] { return events.load() == before + 1; }));
  EXPECT_EQ(lastHandle.load(), HandleOf(0));
  EXPECT_EQ(lastSwitch.load(), 17);
  EXPECT_EQ(lastDirection.load(), CORVALA_SWITCH_PRESSED);
  EXPECT_TRUE(
      client.WaitUntil([](const PanelRack& r) { return r.states[0].switches[17] == 1; }, 3s));
  EXPECT_EQ(client.Call(PanelPressSwitch{0, 0, 17, CORVALA_SWITCH_RELEASED}, 3s), 0);
  ASSERT_TRUE(Eventually([&] { return events.load() == before + 2; }));
  EXPECT_EQ(lastDirection.load(), CORVALA_SWITCH_RELEASED);

  EXPECT_EQ(client.Call(PanelSetAnalog{0, 0, 321}, 3s), 0);
  std::int32_t value = -1;
  EXPECT_EQ(Corvala_Analog_GetValue_std(HandleOf(0), 0, &value), API_RESULT_OK);
  EXPECT_EQ(value, 321);

  // The console's outputs show in the panel.
  ASSERT_EQ(Corvala_LED_Set_std(HandleOf(0), 5, true), API_RESULT_OK);
  ASSERT_EQ(Corvala_7Segment_Display_std(HandleOf(0), "1.5", 0), API_RESULT_OK);
  EXPECT_TRUE(client.WaitUntil(
      [](const PanelRack& r) {
        const PanelBoardState& s = r.states[0];
        return s.leds[5] == 1 && s.digits[0] == PanelDigit{'1', true} &&
               s.digits[1].character == '5' && s.analog == 321;
      },
      3s));
}

TEST_F(EndpointTest, AnUnpluggedBoardAnswersWithACodeAndSendsNoEvents) {
  OpenLikeTheConsole();
  PanelClient client;
  std::string error;
  ASSERT_TRUE(client.Connect(OwnEndpoint(), error)) << error;
  ASSERT_TRUE(client.WaitForRack(3s));

  EXPECT_EQ(client.Call(PanelSetUnplugged{0, 0, true}, 3s), 0);
  EXPECT_TRUE(client.WaitUntil([](const PanelRack& r) { return r.states[0].unplugged; }, 3s));
  std::int32_t value = -1;
  EXPECT_EQ(Corvala_Analog_GetValue_std(HandleOf(0), 0, &value), CORVALA_SIM_ERR_UNPLUGGED);
  EXPECT_EQ(value, -1);
  const int before = events.load();
  EXPECT_EQ(client.Call(PanelPressSwitch{0, 0, 3, CORVALA_SWITCH_PRESSED}, 3s),
            CORVALA_SIM_ERR_UNPLUGGED);
  CorvalaSim_WaitIdle();
  EXPECT_EQ(events.load(), before);

  EXPECT_EQ(client.Call(PanelSetUnplugged{0, 0, false}, 3s), 0);
  EXPECT_EQ(Corvala_Analog_GetValue_std(HandleOf(0), 0, &value), API_RESULT_OK);
  EXPECT_EQ(client.Call(PanelPressSwitch{0, 0, 3, CORVALA_SWITCH_PRESSED}, 3s), 0);
  EXPECT_TRUE(Eventually([&] { return events.load() == before + 1; }));
}

// --- hostile panels ---------------------------------------------------------------------

struct Hostile {
  std::string name;
  bool helloFirst;  // say a proper Hello before the bytes
  std::vector<std::uint8_t> bytes;
};

std::vector<std::uint8_t> Frame(const std::vector<std::uint8_t>& payload) {
  // Sized once: GCC 12 at -O3 misreads an insert behind a 4-byte vector as out of bounds.
  std::vector<std::uint8_t> f(4 + payload.size());
  const auto n = static_cast<std::uint32_t>(payload.size());
  for (int i = 0; i < 4; ++i)
    f[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(n >> (8 * i));
  std::copy(payload.begin(), payload.end(), f.begin() + 4);
  return f;
}

std::vector<std::uint8_t> Hostile_Header(std::uint32_t length) {
  return {static_cast<std::uint8_t>(length), static_cast<std::uint8_t>(length >> 8),
          static_cast<std::uint8_t>(length >> 16), static_cast<std::uint8_t>(length >> 24)};
}

class HostilePanels : public EndpointTest, public ::testing::WithParamInterface<Hostile> {};

TEST_P(HostilePanels, AreDroppedAndChangeNothing) {
  OpenLikeTheConsole();
  const std::uint64_t versionBefore = CorvalaSim_StateVersion();
  const int eventsBefore = events.load();
  std::string error;
  PanelConnection connection = ConnectPanelEndpoint(OwnEndpoint(), error);
  ASSERT_TRUE(connection) << error;
  if (GetParam().helloFirst) SendBytes(connection, EncodeRequest(PanelHello{}));
  SendBytes(connection, GetParam().bytes);
  EXPECT_TRUE(ClosedByPeer(connection)) << "the endpoint kept a hostile panel";
  connection.Close();

  CorvalaSim_WaitIdle();
  EXPECT_EQ(events.load(), eventsBefore);
  EXPECT_EQ(CorvalaSim_StateVersion(), versionBefore);
  // The endpoint still serves others.
  PanelClient client;
  ASSERT_TRUE(client.Connect(OwnEndpoint(), error)) << error;
  EXPECT_TRUE(client.WaitForRack(3s)) << client.Error();
}

std::vector<std::uint8_t> Press(std::uint32_t board, std::int32_t sw, std::int32_t direction) {
  return EncodeRequest(PanelPressSwitch{1, board, sw, direction});
}

INSTANTIATE_TEST_SUITE_P(
    Panel, HostilePanels,
    ::testing::Values(
        Hostile{"RequestBeforeHello", false, Press(0, 3, 1)},
        Hostile{"BadMagic", false, Frame({1, 'X', 'V', 'P', 'N', 1, 0, 0, 0})},
        Hostile{"OtherVersion", false, Frame({1, 'C', 'V', 'P', 'N', 9, 0, 0, 0})},
        Hostile{"ZeroLengthFrame", false, Hostile_Header(0)},
        Hostile{"HugeLengthFrame", false, Hostile_Header(0xFFFFFFFFu)},
        Hostile{"JustOverTheLimit", true, Hostile_Header(kMaxRequestPayload + 1)},
        Hostile{"Garbage", false, {0xDE, 0xAD, 0xBE, 0xEF, 0x00, 0x11, 0x22, 0x33, 0x44}},
        Hostile{"UnknownType", true, Frame({0x42, 0, 0, 0, 0})},
        Hostile{"SecondHello", true, EncodeRequest(PanelHello{})},
        Hostile{"TrailingByte", true,
                Frame({16, 1, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 1, 0, 0, 0, 0})},
        Hostile{"SwitchPastLast", true, Press(0, 128, 1)},
        Hostile{"SwitchBelowFirst", true, Press(1, 0, 1)},  // board 1's switches are 1..32
        Hostile{"DirectionTwo", true, Press(0, 3, 2)},
        Hostile{"BoardPastRack", true, Press(4, 3, 1)},
        Hostile{"AnalogPastRange", true, EncodeRequest(PanelSetAnalog{1, 0, 1024})},
        Hostile{"AnalogOnBoardWithout", true, EncodeRequest(PanelSetAnalog{1, 1, 10})},
        Hostile{"UnplugFlagTwo", true, Frame({18, 1, 0, 0, 0, 0, 0, 0, 0, 2})},
        // The default rack's boards have no controls.
        Hostile{"TurnOfNoControl", true, EncodeRequest(PanelTurnEncoder{1, 0, 0, 1, 10})},
        Hostile{"PositionOfNoControl", true, EncodeRequest(PanelSetPosition{1, 0, 0, 1})}),
    RowName());

// --- the library closed and opened again --------------------------------------------------

// What a panel of the first open does while the console closes and opens its library again:
// it keeps its end of the connection, read up to the close or never read at all.
struct Leftover {
  const char* name;
  bool hello;  // attached (it said Hello) or a connection that stayed silent
};

class ReopenedLibrary : public EndpointTest, public ::testing::WithParamInterface<Leftover> {};

TEST_P(ReopenedLibrary, ServesAgainWhileAPanelOfBeforeStillHoldsItsEnd) {
  OpenLikeTheConsole();
  std::string error;
  PanelConnection old = ConnectPanelEndpoint(OwnEndpoint(), error);
  ASSERT_TRUE(old) << error;
  if (GetParam().hello) SendBytes(old, EncodeRequest(PanelHello{}));
  // Served, or at least taken, before the close.
  PanelClient before;
  ASSERT_TRUE(before.Connect(OwnEndpoint(), error)) << error;
  ASSERT_TRUE(before.WaitForRack(3s)) << before.Error();
  Corvala_CloseControllers_std();
  EXPECT_FALSE(before.WaitUntil([](const PanelRack&) { return false; }, 3s));

  ::testing::internal::CaptureStderr();
  OpenLikeTheConsole();
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(said, "");
  PanelClient after;
  ASSERT_TRUE(after.Connect(OwnEndpoint(), error)) << error;
  EXPECT_TRUE(after.WaitForRack(3s)) << after.Error();
  // The panel of before learns that its console went.
  EXPECT_TRUE(ClosedByPeer(old));
}

INSTANTIATE_TEST_SUITE_P(Panel, ReopenedLibrary,
                         ::testing::Values(Leftover{"Attached", true}, Leftover{"Silent", false}),
                         RowName());

// --- slow panels and coalescing -----------------------------------------------------------

TEST_F(EndpointTest, ChangesAreCoalescedToAboutSixtyASecond) {
  OpenLikeTheConsole();
  PanelClient client;
  std::string error;
  ASSERT_TRUE(client.Connect(OwnEndpoint(), error)) << error;
  ASSERT_TRUE(client.WaitForRack(3s));
  const std::uint64_t before = client.Changes();
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 20000; ++i) Corvala_LED_Set_std(HandleOf(0), i % 64, (i / 64) % 2 == 0);
  Corvala_LED_Set_std(HandleOf(0), 63, true);
  ASSERT_TRUE(client.WaitUntil([](const PanelRack& r) { return r.states[0].leds[63] == 1; }, 3s));
  client.WaitUntil([](const PanelRack&) { return false; }, 100ms);  // let the last one in
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - start);
  const std::uint64_t updates = client.Changes() - before;
  EXPECT_GE(updates, 1u);
  // At most one update per publish interval (plus the one in flight at each end).
  EXPECT_LE(updates, static_cast<std::uint64_t>(elapsed.count() / 16 + 2))
      << elapsed.count() << " ms";
}

// One board of 65,536 LEDs and digits, opened and bound with its digits on, so that every
// update of it is large; nothing when any step failed.
std::optional<CorvalaHandle> OpenBigBoard() {
  BOARDCAPS caps{};
  caps.nLEDCount = 65536;
  caps.nLEDFirst = 0;
  caps.nLEDLast = 65535;
  caps.n7SegmentCount = 65536;
  caps.n7SegmentFirst = 0;
  caps.n7SegmentLast = 65535;
  CorvalaSimBoard board{"00BEEF", 0x77, caps, 0};
  CorvalaHandle handle = 0;
  if (CorvalaSim_DefineRack(&board, 1) != 0 || Corvala_OpenControllers_std() != API_RESULT_OK ||
      Corvala_Bind_std("00BEEF", &handle) != API_RESULT_OK ||
      Corvala_7Segment_Enable_std(handle, 1) != API_RESULT_OK)
    return std::nullopt;
  return handle;
}

TEST_F(EndpointTest, APanelThatStopsReadingIsDroppedWhileTheConsoleGoesOn) {
  // One big board, so that every update is large.
  const std::optional<CorvalaHandle> opened = OpenBigBoard();
  ASSERT_TRUE(opened);
  const CorvalaHandle handle = *opened;

  std::string error;
  PanelConnection stuck = ConnectPanelEndpoint(OwnEndpoint(), error);
  ASSERT_TRUE(stuck) << error;
  SendBytes(stuck, EncodeRequest(PanelHello{}));  // and then never reads

  // The peer's end shut, seen without reading what it queued for us.
  auto peerGone = [&stuck] { return stuck.PeerClosed(); };
  // Keep changing the digits until the endpoint gives up on the stuck panel.
  bool dropped = false;
  // Generous: under ThreadSanitizer on a loaded machine each publish of this board is slow.
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  for (int i = 0; !dropped && std::chrono::steady_clock::now() < deadline; ++i) {
    ASSERT_EQ(Corvala_7Segment_Display_std(handle, (i % 2) ? "12345678" : "87654321", 0),
              API_RESULT_OK);
    std::this_thread::sleep_for(2ms);
    dropped = peerGone();
  }
  EXPECT_TRUE(dropped);
  stuck.Close();

  PanelClient client;
  ASSERT_TRUE(client.Connect(OwnEndpoint(), error)) << error;
  EXPECT_TRUE(client.WaitForRack(5s)) << client.Error();
}

// --- rack files at open -------------------------------------------------------------------

std::string WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path) << text;
  return path;
}

// How a panel that reads takes what a big board's changes send it.
struct SlowReader {
  const char* name;
  std::chrono::milliseconds pause;  // after its first read, nothing taken for this long
};

class SlowPanels : public EndpointTest, public ::testing::WithParamInterface<SlowReader> {};

INSTANTIATE_TEST_SUITE_P(Panel, SlowPanels,
                         ::testing::Values(
                             // Steadily, slower than the changes come.
                             SlowReader{"ReadingSlowerThanTheChanges", 0ms},
                             // Not scheduled for a second (a loaded machine), then steadily again.
                             SlowReader{"PausingForASecond", 1000ms}),
                         [](const ::testing::TestParamInfo<SlowReader>& p) {
                           return std::string(p.param.name);
                         });

TEST_P(SlowPanels, LagButAreKeptAndCatchUp) {
  // Every update of this board is about 200 KB, sixty a second: more than the panel below reads.
  const std::optional<CorvalaHandle> opened = OpenBigBoard();
  ASSERT_TRUE(opened);
  const CorvalaHandle handle = *opened;

  std::string error;
  PanelConnection slow = ConnectPanelEndpoint(OwnEndpoint(), error);
  ASSERT_TRUE(slow) << error;
  SendBytes(slow, EncodeRequest(PanelHello{}));
  PanelFrameReader frames(kMaxServerPayload);
  PanelRack rack;
  bool haveRack = false;
  // Takes at most 64 KB of what arrived (a read may give less): false once the endpoint closed
  // the connection.
  std::vector<std::uint8_t> buffer(64 * 1024);
  auto readSome = [&] {
    std::size_t taken = 0;
    while (taken < buffer.size()) {
      std::size_t got = 0;
      const PanelIo io = slow.Read(std::span(buffer.data() + taken, buffer.size() - taken), got);
      if (io == PanelIo::WouldBlock) break;
      if (io != PanelIo::Done) return false;
      taken += got;
    }
    frames.Feed(std::span(buffer.data(), taken));
    while (auto payload = frames.Next()) {
      auto message = DecodeServerMessage(*payload);
      if (!message) return false;
      if (auto* whole = std::get_if<PanelRack>(&*message)) {
        rack = std::move(*whole);
        haveRack = true;
      } else if (auto* update = std::get_if<PanelUpdate>(&*message)) {
        if (!haveRack || !ApplyPanelUpdate(rack, *update)) return false;
      }
    }
    return true;
  };
  // About 1.6 MB a second taken while the console changes the digits every 2 ms, but for the
  // pause.
  bool kept = readSome();
  const auto start = std::chrono::steady_clock::now();
  const auto until = start + 3s;
  for (int i = 1; kept && std::chrono::steady_clock::now() < until; ++i) {
    ASSERT_EQ(Corvala_7Segment_Display_std(handle, (i % 2) ? "12345678" : "87654321", 0),
              API_RESULT_OK);
    std::this_thread::sleep_for(2ms);
    if (i % 20 == 0 && std::chrono::steady_clock::now() - start >= GetParam().pause)
      kept = readSome();
  }
  ASSERT_TRUE(kept) << "a panel that reads was dropped";
  // Read at full speed, it catches up with the latest state.
  ASSERT_EQ(Corvala_7Segment_Display_std(handle, "55555555", 0), API_RESULT_OK);
  const auto caughtUp = [&] {
    return haveRack && !rack.states.empty() && rack.states[0].digits.size() > 7 &&
           rack.states[0].digits[0].character == '5' && rack.states[0].digits[7].character == '5';
  };
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (kept && !caughtUp() && std::chrono::steady_clock::now() < deadline) {
    kept = readSome() && WaitForPanelConnection(slow, true, false, 50ms);
  }
  EXPECT_TRUE(kept) << "a panel that reads was dropped";
  EXPECT_TRUE(caughtUp());
}

TEST_F(EndpointTest, ARackFileGivesTheBoardsAndReportsItsClosedSwitches) {
  UseRackFile(WriteFile(runtimeDir_ + "/rack.json",
                        R"({"boards": [{"identifier": "CAFE01", "handle": 33,
                       "switches": {"count": 8, "first": 1, "closed": [3]},
                       "analog": {"value": 100}}]})"));
  const int before = events.load();
  OpenLikeTheConsole();
  ASSERT_EQ(CorvalaSim_BoardCount(), 1u);
  ASSERT_TRUE(Eventually([&] { return events.load() == before + 1; }));
  EXPECT_EQ(lastHandle.load(), 33u);
  EXPECT_EQ(lastSwitch.load(), 3);
  EXPECT_EQ(lastDirection.load(), CORVALA_SWITCH_PRESSED);

  PanelClient client;
  std::string error;
  ASSERT_TRUE(client.Connect(OwnEndpoint(), error)) << error;
  ASSERT_TRUE(client.WaitForRack(3s));
  EXPECT_EQ(client.Rack().boards[0].identifier, "CAFE01");
  EXPECT_EQ(client.Rack().states[0].switches, (std::vector<std::uint8_t>{0, 0, 1, 0, 0, 0, 0, 0}));
  std::int32_t value = -1;
  EXPECT_EQ(Corvala_Analog_GetValue_std(33, 0, &value), API_RESULT_OK);
  EXPECT_GE(value, 0);
}

TEST_F(EndpointTest, ABadRackFileFailsTheOpenAndSaysWhere) {
  const std::string path = WriteFile(runtimeDir_ + "/bad.json",
                                     "{\"boards\": [\n  {\"identifier\": \"A\", \"handle\": -1}]}");
  UseRackFile(path);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(Corvala_OpenControllers_std(), CORVALA_SIM_ERR_RACK_FILE);
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find(path + ":2:33: boards[0].handle must be from 1 to 4294967295"),
            std::string::npos)
      << said;
  EXPECT_EQ(CorvalaSim_IsOpen(), 0);
  std::string error;
  EXPECT_FALSE(ConnectPanelEndpoint(OwnEndpoint(), error));  // nothing served
}

}  // namespace
