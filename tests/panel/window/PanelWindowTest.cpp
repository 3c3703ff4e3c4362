// The panel window over the simulated library's real endpoint, driven with real input: detached
// until a console opens, then one card per board; a switch held by the mouse or the space bar,
// the analog slider and the unplugged toggle reach the library; what the console sets lights
// the cards; the board list jumps to a card. Written once over the panel window's driver, so
// every case runs against the Qt and the Win32 window.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "CorvalaSimConstants.h"
#include "EndpointFixture.h"
#include "PanelWindowDriver.h"

using namespace panel_window_test;

namespace {

class PanelWindowOnEndpoint : public EndpointTest {
 protected:
  void TearDown() override {
    panel_->Close();
    EndpointTest::TearDown();
  }

  void Open(const std::string& endpoint) { panel_->Open(endpoint); }
  // The console first, then the panel on its endpoint, attached with every card made.
  void OpenAttached() {
    OpenLikeTheConsole();
    Open(OwnEndpoint());
    EXPECT_TRUE(panel_->RunUntil([&] {
      return panel_->Session().Attached() && panel_->CardCount() == CorvalaSim_BoardCount();
    })) << panel_->StatusText();
  }

  const PanelRack& Rack() { return panel_->Session().Rack(); }
  const BOARDCAPS& Caps(std::size_t board) { return Rack().boards[board].caps; }
  // The first board with an analog input.
  std::size_t AnalogBoard() {
    for (std::size_t b = 0; b < panel_->CardCount(); ++b)
      if (panel_->HasAnalog(b)) return b;
    ADD_FAILURE() << "no board with an analog input";
    return 0;
  }
  bool SeenEvent(int count, int number, int direction) const {
    return events.load() == count && lastSwitch.load() == number &&
           lastDirection.load() == direction;
  }
  static bool StartsWith(const std::string& text, const std::string& start) {
    return text.rfind(start, 0) == 0;
  }

  std::unique_ptr<PanelWindowDriver> panel_ = MakePanelWindowDriver();
};

TEST_F(PanelWindowOnEndpoint, IsNotAttachedUntilAConsoleStartsThenAttachesAndDetachesAgain) {
  Open("");
  EXPECT_TRUE(StartsWith(panel_->StatusText(), "Not attached: no console is running"))
      << panel_->StatusText();
  EXPECT_EQ(panel_->CardCount(), 0u);
  EXPECT_FALSE(panel_->BoardListEnabled());
  panel_->RunFor(2 * PanelSession::kRetryMs);
  EXPECT_FALSE(panel_->Session().Attached());

  // The retry timer finds the console once it serves its endpoint.
  OpenLikeTheConsole();
  ASSERT_TRUE(panel_->RunUntil([&] { return panel_->CardCount() == CorvalaSim_BoardCount(); }))
      << panel_->StatusText();
  EXPECT_EQ(panel_->StatusText(), panel_->Session().StatusText());
  EXPECT_EQ(panel_->StatusText(), "Attached to the console (pid " +
                                      std::to_string(CurrentPanelProcess()) + "): 4 boards");
  // The board list: one line per board, in the rack's order.
  const std::vector<std::string> lines = panel_->BoardListLines();
  ASSERT_EQ(lines.size(), CorvalaSim_BoardCount());
  for (std::size_t b = 0; b < lines.size(); ++b)
    EXPECT_EQ(lines[b], PanelBoardListEntry(Rack().boards[b]));
  EXPECT_TRUE(panel_->BoardListEnabled());

  Corvala_CloseControllers_std();
  ASSERT_TRUE(panel_->RunUntil([&] { return panel_->CardCount() == 0; }));
  EXPECT_TRUE(StartsWith(panel_->StatusText(), "Not attached: "));
  EXPECT_TRUE(panel_->BoardListLines().empty());

  // And again when the next console opens.
  OpenLikeTheConsole();
  EXPECT_TRUE(panel_->RunUntil([&] { return panel_->CardCount() == CorvalaSim_BoardCount(); }));
}

TEST_F(PanelWindowOnEndpoint, MouseDownPressesAndMouseUpReleasesTheSameSwitchWhereverReleased) {
  OpenAttached();
  ASSERT_GT(panel_->ChannelRect(0, PanelCardKind::Switches, 17).width, 0);
  const int number = Caps(0).nSwitchFirst + 17;
  const int before = events.load();
  panel_->MouseDown(0, 17);
  ASSERT_TRUE(panel_->RunUntil([&] { return SeenEvent(before + 1, number, 1); }))
      << lastSwitch.load() << " " << lastDirection.load();
  EXPECT_EQ(lastHandle.load(), HandleOf(0));
  EXPECT_EQ(panel_->FocusedSwitch(), std::make_pair(0, 17));
  EXPECT_TRUE(panel_->HasFocus(PanelControl::kSwitches, 0));

  // Released over another button: the one pressed is released, and nothing else is sent.
  panel_->MouseUp(0, 3);
  ASSERT_TRUE(panel_->RunUntil([&] { return SeenEvent(before + 2, number, 0); }))
      << lastSwitch.load() << " " << lastDirection.load();
  panel_->RunFor(100);
  EXPECT_EQ(events.load(), before + 2);

  // Between buttons, and outside every button, a press sends nothing.
  panel_->ClickBesideSwitch(0);
  panel_->ClickOffTheButtons();
  panel_->RunFor(100);
  EXPECT_EQ(events.load(), before + 2);
}

TEST_F(PanelWindowOnEndpoint, SpaceOnTheFocusedSwitchPressesItUntilReleasedAndArrowsMoveTheFocus) {
  OpenAttached();
  panel_->Focus(PanelControl::kSwitches, 0);
  ASSERT_EQ(panel_->FocusedSwitch(), std::make_pair(0, 0));
  panel_->KeyDown(PanelKey::kRight);
  panel_->KeyDown(PanelKey::kRight);
  panel_->KeyUp(PanelKey::kRight);
  ASSERT_EQ(panel_->FocusedSwitch(), std::make_pair(0, 2));

  const int number = Caps(0).nSwitchFirst + 2;
  const int before = events.load();
  panel_->KeyDown(PanelKey::kSpace);
  ASSERT_TRUE(panel_->RunUntil([&] { return SeenEvent(before + 1, number, 1); }));
  // The key's repeats while held send nothing more.
  panel_->KeyDown(PanelKey::kSpace, true);
  panel_->KeyDown(PanelKey::kSpace, true);
  panel_->RunFor(100);
  EXPECT_EQ(events.load(), before + 1);
  panel_->KeyUp(PanelKey::kSpace);
  EXPECT_TRUE(panel_->RunUntil([&] { return SeenEvent(before + 2, number, 0); }));

  // Down a row: as many switches on as the card's row holds.
  const PanelRect first = panel_->ChannelRect(0, PanelCardKind::Switches, 0);
  int perRow = 0;
  for (std::size_t i = 0; i < Rack().states[0].switches.size(); ++i)
    if (panel_->ChannelRect(0, PanelCardKind::Switches, i).top == first.top) ++perRow;
  panel_->KeyDown(PanelKey::kDown);
  EXPECT_EQ(panel_->FocusedSwitch(), std::make_pair(0, 2 + perRow));
}

TEST_F(PanelWindowOnEndpoint, TheFocusLeavingWhileSpaceIsHeldReleasesTheSwitch) {
  OpenAttached();
  panel_->Focus(PanelControl::kSwitches, 0);
  const int number = Caps(0).nSwitchFirst;
  const int before = events.load();
  panel_->KeyDown(PanelKey::kSpace);
  ASSERT_TRUE(panel_->RunUntil([&] { return SeenEvent(before + 1, number, 1); }));
  panel_->Focus(PanelControl::kBoardList);
  EXPECT_TRUE(panel_->RunUntil([&] { return SeenEvent(before + 2, number, 0); }));
}

TEST_F(PanelWindowOnEndpoint, TheSliderSendsTheAnalogValueAndFollowsTheConsole) {
  OpenAttached();
  const std::size_t board = AnalogBoard();
  panel_->Focus(PanelControl::kAnalog, board);
  panel_->KeyDown(PanelKey::kEnd);
  panel_->KeyUp(PanelKey::kEnd);
  ASSERT_TRUE(panel_->RunUntil([&] {
    return Rack().states[board].analog == CORVALA_SIM_ANALOG_MAX;
  })) << Rack().states[board].analog;
  std::int32_t value = -1;
  ASSERT_EQ(CorvalaSim_GetAnalog(board, &value), 0);
  EXPECT_EQ(value, CORVALA_SIM_ANALOG_MAX);
  panel_->KeyDown(PanelKey::kLeft);
  ASSERT_TRUE(
      panel_->RunUntil([&] { return Rack().states[board].analog == CORVALA_SIM_ANALOG_MAX - 1; }));

  // A value set elsewhere moves the slider, and sends nothing back.
  ASSERT_EQ(CorvalaSim_SetAnalog(board, 200), 0);
  EXPECT_TRUE(panel_->RunUntil([&] { return panel_->AnalogPosition(board) == 200; }))
      << panel_->AnalogPosition(board);
  panel_->RunFor(100);
  EXPECT_EQ(Rack().states[board].analog, 200);
}

TEST_F(PanelWindowOnEndpoint, TheUnpluggedToggleUnplugsAndPlugsTheBoard) {
  OpenAttached();
  panel_->ClickUnplugged(1);
  ASSERT_TRUE(panel_->RunUntil([&] { return Rack().states[1].unplugged; }));
  EXPECT_TRUE(panel_->UnpluggedChecked(1));
  EXPECT_FALSE(Rack().states[0].unplugged);

  // Space on the focused toggle, as on any check box.
  panel_->Focus(PanelControl::kUnplugged, 1);
  panel_->KeyDown(PanelKey::kSpace);
  panel_->KeyUp(PanelKey::kSpace);
  ASSERT_TRUE(panel_->RunUntil([&] { return !Rack().states[1].unplugged; }));
  EXPECT_FALSE(panel_->UnpluggedChecked(1));
}

TEST_F(PanelWindowOnEndpoint, WhatTheConsoleSetsLightsTheLampAndTheDigit) {
  OpenAttached();
  const CorvalaHandle handle = HandleOf(0);
  const PanelColor lit = PanelLampColor(PanelCardKind::Leds);
  const PanelColor dark = PanelDarkColor(lit);
  const std::size_t lamp = static_cast<std::size_t>(12 - Caps(0).nLEDFirst);
  EXPECT_EQ(panel_->ColourAt(0, PanelCardKind::Leds, lamp), dark);

  ASSERT_EQ(Corvala_LED_Set_std(handle, 12, true), API_RESULT_OK);
  EXPECT_TRUE(
      panel_->RunUntil([&] { return panel_->ColourAt(0, PanelCardKind::Leds, lamp) == lit; }));
  EXPECT_EQ(panel_->ColourAt(0, PanelCardKind::Leds, lamp + 1), dark);

  // "1" lights segments b and c of the first digit, at the board's brightness.
  ASSERT_EQ(Corvala_Brightness_Set_std(handle, 15), API_RESULT_OK);
  ASSERT_EQ(Corvala_7Segment_Display_std(handle, "1", Caps(0).n7SegmentFirst), API_RESULT_OK);
  auto segment = [&](int s) { return panel_->ColourAt(0, PanelCardKind::Digits, 0, s); };
  const PanelColor on = PanelSegmentColor(15);
  EXPECT_TRUE(panel_->RunUntil([&] { return segment(1) == on && segment(2) == on; }));
  EXPECT_NE(segment(0), on);
  EXPECT_NE(segment(6), on);

  // Dimmed: the same segments in the lower level's colour.
  ASSERT_EQ(Corvala_Brightness_Set_std(handle, 0), API_RESULT_OK);
  const PanelColor dim = PanelSegmentColor(0);
  EXPECT_TRUE(panel_->RunUntil([&] { return segment(1) == dim; }));
}

// Every digit showing "8." at the lowest brightness: each lights inside its glyph and nowhere
// around it, and a lit segment stands out from an unlit one as the colours promise.
TEST_F(PanelWindowOnEndpoint, DigitsLightInsideTheirGlyphsAndReadAtTheLowestBrightness) {
  OpenAttached();
  const CorvalaHandle handle = HandleOf(0);
  const std::size_t count = Rack().states[0].digits.size();
  ASSERT_GT(count, 1u);
  std::string eights;
  for (std::size_t i = 0; i < count; ++i) eights += "8.";
  ASSERT_EQ(Corvala_Brightness_Set_std(handle, 0), API_RESULT_OK);
  ASSERT_EQ(Corvala_7Segment_Display_std(handle, eights.c_str(), Caps(0).n7SegmentFirst),
            API_RESULT_OK);
  const PanelColor dim = PanelSegmentColor(0);
  ASSERT_TRUE(panel_->RunUntil([&] {
    return panel_->ColourAt(0, PanelCardKind::Digits, count - 1, 7) == dim &&
           panel_->ColourAt(0, PanelCardKind::Digits, count - 1, 3) == dim;
  }));
  auto litLike = [&](PanelColor c) {
    const int dr = c.red - dim.red, dg = c.green - dim.green, db = c.blue - dim.blue;
    return dr * dr + dg * dg + db * db < 40 * 40;
  };
  // Around a glyph as far as the gap to the next cell, which its own glyph starts after.
  const int gap = panel_->ChannelRect(0, PanelCardKind::Digits, 1).left -
                  panel_->ChannelRect(0, PanelCardKind::Digits, 0).left -
                  panel_->GlyphRect(0, 0).width;
  ASSERT_GT(gap, 0);
  for (std::size_t i = 0; i < count; ++i) {
    const PanelRect glyph = panel_->GlyphRect(0, i);
    ASSERT_GT(glyph.width, 0) << i;
    const PanelPixels around = panel_->Grab(
        0, PanelCardKind::Digits,
        {glyph.left - gap, glyph.top - gap, glyph.width + 2 * gap, glyph.height + 2 * gap});
    int inside = 0, outside = 0;
    for (int y = around.area.top; y < around.area.Bottom(); ++y)
      for (int x = around.area.left; x < around.area.Right(); ++x) {
        if (!litLike(around.At(x, y))) continue;
        (glyph.Contains(x, y) ? inside : outside)++;
        if (!glyph.Contains(x, y) && outside == 1)
          ADD_FAILURE() << "digit " << i << " lit at (" << x << ", " << y << ") outside its glyph";
      }
    EXPECT_GT(inside, 0) << i;
    EXPECT_EQ(outside, 0) << i;
  }

  // "1." lights b, c and the point: against the unlit a, as painted.
  ASSERT_EQ(Corvala_7Segment_Display_std(handle, "1.", Caps(0).n7SegmentFirst), API_RESULT_OK);
  auto segment = [&](int s) { return panel_->ColourAt(0, PanelCardKind::Digits, 0, s); };
  ASSERT_TRUE(panel_->RunUntil([&] { return segment(0) != dim && segment(1) == dim; }));
  EXPECT_GE(PanelContrast(segment(1), segment(0)), kPanelSegmentContrast);
  EXPECT_GE(PanelContrast(segment(7), segment(0)), kPanelSegmentContrast);
}

// A window put off the screen (by -geometry, a remembered place, a screen since unplugged)
// comes back wholly onto one; one put on the screen stays where it was put.
TEST_F(PanelWindowOnEndpoint, AWindowPutOffTheScreenIsMovedOntoIt) {
  const std::vector<PanelRect> screens = panel_->Screens();
  ASSERT_FALSE(screens.empty());
  const PanelRect primary = screens.front();
  auto onAScreen = [&](const PanelRect& frame) {
    return std::any_of(screens.begin(), screens.end(), [&](const PanelRect& screen) {
      return frame.left >= screen.left && frame.top >= screen.top &&
             frame.Right() <= screen.Right() && frame.Bottom() <= screen.Bottom();
    });
  };
  const struct {
    const char* name;
    int left, top;
  } kPlaces[] = {
      {"past the right edge", primary.Right() - 100, primary.top},
      {"above and left", primary.left - 400, primary.top - 300},
      {"on no screen", primary.Right() + 5000, primary.Bottom() + 5000},
  };
  for (const auto& place : kPlaces) {
    panel_->OpenAt("", place.left, place.top);
    EXPECT_TRUE(panel_->RunUntil([&] { return onAScreen(panel_->Frame()); })) << place.name;
    const PanelRect frame = panel_->Frame();
    EXPECT_GT(frame.width, 0) << place.name;
    EXPECT_GT(frame.height, 0) << place.name;
    panel_->Close();
  }
  // Where it fits, it stays.
  panel_->OpenAt("", primary.left + 10, primary.top + 10);
  panel_->RunFor(50);
  const PanelRect kept = panel_->Frame();
  EXPECT_TRUE(onAScreen(kept));
  if (kept.Right() < primary.Right() && kept.Bottom() < primary.Bottom()) {
    EXPECT_EQ(kept.left, primary.left + 10);
    EXPECT_EQ(kept.top, primary.top + 10);
  }
}

TEST_F(PanelWindowOnEndpoint, TheBoardListScrollsTheChosenCardToTheTop) {
  OpenAttached();
  // Short enough that the last card starts below the view.
  panel_->Resize(600, 300);
  const std::size_t last = panel_->CardCount() - 1;
  ASSERT_TRUE(panel_->RunUntil([&] { return panel_->MostScroll() > 0; }));
  ASSERT_EQ(panel_->ScrollPosition(), 0);
  ASSERT_GT(panel_->CardTop(last), panel_->ViewHeight());
  panel_->Focus(PanelControl::kBoardList);
  for (std::size_t i = 0; i <= last; ++i) panel_->KeyDown(PanelKey::kDown);
  ASSERT_EQ(panel_->BoardListChoice(), static_cast<int>(last));
  EXPECT_GT(panel_->ScrollPosition(), 0);
  EXPECT_GE(panel_->CardTop(last), 0);
  EXPECT_LT(panel_->CardTop(last), panel_->ViewHeight());
  // The card's top at the top of the view with the margin the first card has above it, or the
  // view scrolled as far as it goes.
  const int position = panel_->ScrollPosition();
  const int margin = panel_->CardTop(0) + position;
  EXPECT_EQ(position, std::min(panel_->CardTop(last) + position - margin, panel_->MostScroll()));

  // Back to the first: at the top again.
  panel_->KeyDown(PanelKey::kHome);
  EXPECT_EQ(panel_->ScrollPosition(), 0);
  EXPECT_GT(panel_->CardTop(0), 0);
}

// --- a board's controls ---------------------------------------------------------------------

using Event = RecordedEvents::Event;
constexpr std::int32_t kPressed = CORVALA_SWITCH_PRESSED;
constexpr std::int32_t kReleased = CORVALA_SWITCH_RELEASED;
// The controls of tests/panel/data/controls-rack.json's first board.
constexpr std::size_t kHdg = 0, kAlt = 1, kMode = 2, kGear = 3;

class PanelWindowControls : public PanelWindowOnEndpoint {
 protected:
  void SetUp() override {
    PanelWindowOnEndpoint::SetUp();
    OpenControlsRack();
    Open(OwnEndpoint());
    ASSERT_TRUE(panel_->RunUntil([&] { return panel_->Session().Attached(); }))
        << panel_->StatusText();
  }
  // The window shows a control where the library has it.
  bool Shows(std::size_t control, const std::string& value) {
    return panel_->RunUntil([&] { return panel_->ControlValue(0, control) == value; });
  }
  static std::int32_t PositionOf(std::size_t control) {
    CorvalaSimControl c{};
    EXPECT_EQ(CorvalaSim_GetControl(0, control, &c), 0);
    return c.position;
  }
};

TEST_F(PanelWindowControls, TheWheelTurnsAKnobAndTheConsoleGetsItsQuadrature) {
  ASSERT_TRUE(Shows(kHdg, "0 detents"));
  panel_->WheelOnControl(0, kHdg, 120);
  ASSERT_TRUE(Shows(kHdg, "1 detent"));
  EXPECT_EQ(RecordedEvents::Take(),
            (std::vector<Event>{{1, kPressed}, {2, kPressed}, {1, kReleased}, {2, kReleased}}));
  // Half notches add up; back two notches is two detents the other way.
  panel_->WheelOnControl(0, kHdg, -120);
  panel_->WheelOnControl(0, kHdg, -60);
  panel_->WheelOnControl(0, kHdg, -60);
  ASSERT_TRUE(Shows(kHdg, "-1 detent"));
  EXPECT_EQ(PositionOf(kHdg), -1);
  EXPECT_EQ(RecordedEvents::Take().size(), 8u);
}

TEST_F(PanelWindowControls, TheKeysTurnKnobsAndStepSelectorsAndToggles) {
  panel_->FocusControl(0, kAlt);
  ASSERT_TRUE(panel_->ControlHasFocus(0, kAlt));
  panel_->KeyDown(PanelKey::kRight);
  ASSERT_TRUE(Shows(kAlt, "1 detent"));
  panel_->KeyDown(PanelKey::kPageUp);
  ASSERT_TRUE(Shows(kAlt, "11 detents"));
  EXPECT_EQ(RecordedEvents::Take().size(), 2u * 11u);  // two transitions a detent

  panel_->FocusControl(0, kMode);
  panel_->KeyDown(PanelKey::kEnd);
  ASSERT_TRUE(Shows(kMode, "position 4 (switch 9)"));

  panel_->KeyDown(PanelKey::kLeft);
  ASSERT_TRUE(Shows(kMode, "position 3 (switch 8)"));
  EXPECT_EQ(RecordedEvents::Take(),
            (std::vector<Event>{{5, kReleased}, {9, kPressed}, {9, kReleased}, {8, kPressed}}));

  panel_->FocusControl(0, kGear);
  panel_->KeyDown(PanelKey::kUp);
  ASSERT_TRUE(Shows(kGear, "first"));
  // Nothing above the first: the key asks for nothing. A step goes from where the window shows
  // the control, so each is waited for.
  panel_->KeyDown(PanelKey::kUp);
  panel_->KeyDown(PanelKey::kDown);
  ASSERT_TRUE(Shows(kGear, "middle"));
  panel_->KeyDown(PanelKey::kDown);
  ASSERT_TRUE(Shows(kGear, "second"));
  EXPECT_EQ(RecordedEvents::Take(),
            (std::vector<Event>{{10, kPressed}, {10, kReleased}, {11, kPressed}}));
}

TEST_F(PanelWindowControls, AClickOnAPositionMovesTheSelectorOrToggleThere) {
  panel_->ClickControlPosition(0, kMode, 2);
  ASSERT_TRUE(Shows(kMode, "position 2 (switch 7)"));
  EXPECT_TRUE(panel_->ControlHasFocus(0, kMode));
  EXPECT_EQ(RecordedEvents::Take(), (std::vector<Event>{{5, kReleased}, {7, kPressed}}));
  panel_->ClickControlPosition(0, kGear, 2);
  ASSERT_TRUE(Shows(kGear, "second"));
  EXPECT_EQ(RecordedEvents::Take(), (std::vector<Event>{{11, kPressed}}));
  // Where it is already: nothing is sent.
  panel_->ClickControlPosition(0, kGear, 2);
  panel_->RunFor(100);
  EXPECT_EQ(RecordedEvents::Take(), std::vector<Event>{});
}

TEST_F(PanelWindowControls, TheSpinTurnsAKnobForASecondAtTheRateChosen) {
  panel_->Spin(0, kHdg, 8, false);
  ASSERT_TRUE(
      panel_->RunUntil([&] { return panel_->ControlValue(0, kHdg) == "-8 detents"; }, 10000));
  EXPECT_EQ(PositionOf(kHdg), -8);
  const std::vector<Event> turned = RecordedEvents::Take();
  ASSERT_EQ(turned.size(), 8u * 4u);
  // Counter-clockwise: B leads.
  EXPECT_EQ(turned.front(), (Event{2, kPressed}));
}

}  // namespace
