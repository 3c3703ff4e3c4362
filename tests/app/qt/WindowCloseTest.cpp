// An operator's close, as a window manager's close button sends it: the console as a process
// of its own on an X server (run by x-session.sh), and a WM_DELETE_WINDOW client message from
// this process, another X client, while sibling threads keep every core busy. The close comes
// while a panel connection streams switch events of chattering switches into the console (the
// window drains its event log), or at a moment of the operator's (right after the window
// shows, after a board click, at the end of a burst of switch events) after which nothing else
// reaches the console: a request that the console held back anywhere, waiting for something
// else to wake it, is then never answered. One request must close the window, every time.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "CheckOutControls.h"
#include "ChildProcess.h"
#include "FormLayout.h"
#include "PanelClient.h"
#include "PanelTransport.h"

// Last: Xlib's macros (None, Status, Bool) would rename what the headers above declare.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using Clock = std::chrono::steady_clock;

// Rounds per window; each one a fresh console and one close request.
constexpr int kRounds = 12;
// Generous: a loaded machine, and a sanitizer build.
constexpr seconds kPatience{60};

const char* const kBoard = "0C1051";

// One board whose first switches chatter 16 times per change: every press the panel sends
// comes to the console as 33 switch events.
const char* const kRack = R"({
  "version": 1,
  "boards": [
    {"identifier": "0C1051", "type": "1A2B", "date": "20240901",
     "leds": {"count": 16, "first": 1},
     "switches": {"count": 16, "first": 1, "chattering": [1, 2, 3, 4], "bounces": 16},
     "analog": {"value": 512}}
  ]
})";

// BadWindow for a window that went meanwhile is an answer here, not a fault.
int IgnoreXErrors(Display*, XErrorEvent*) {
  return 0;
}

// The test's own connection to the X server.
class XConnection {
 public:
  XConnection() : display_(XOpenDisplay(nullptr)) {
    if (display_ != nullptr) XSetErrorHandler(IgnoreXErrors);
  }
  ~XConnection() {
    if (display_ != nullptr) XCloseDisplay(display_);
  }
  XConnection(const XConnection&) = delete;
  XConnection& operator=(const XConnection&) = delete;

  explicit operator bool() const { return display_ != nullptr; }

  // The top-level window of process pid titled title, once it is viewable; 0 for none.
  Window ViewableWindow(pid_t pid, const std::string& title) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count) == 0)
      return 0;
    for (unsigned i = 0; i < count && found == 0; ++i)
      if (PidOf(children[i]) == pid && TitleOf(children[i]) == title && Viewable(children[i]))
        found = children[i];
    if (children != nullptr) XFree(children);
    return found;
  }

  // False also once the window is gone.
  bool Viewable(Window window) {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display_, window, &attributes) == 0) return false;
    return attributes.map_state == IsViewable;
  }

  // What a window manager sends when the operator clicks the close button.
  void SendDeleteWindow(Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display_, window, False, NoEventMask, &event);
    XSync(display_, False);
  }

  // A real click of the first button at (x, y) in window.
  void Click(Window window, int x, int y) {
    int rootX = 0, rootY = 0;
    Window child = 0;
    XTranslateCoordinates(display_, window, DefaultRootWindow(display_), x, y, &rootX, &rootY,
                          &child);
    XTestFakeMotionEvent(display_, -1, rootX, rootY, CurrentTime);
    XTestFakeButtonEvent(display_, 1, True, CurrentTime);
    XTestFakeButtonEvent(display_, 1, False, CurrentTime);
    XSync(display_, False);
  }

  // Ctrl and a letter, pressed and released, to the window under the pointer.
  void ControlKey(KeySym letter) {
    const KeyCode control = XKeysymToKeycode(display_, XK_Control_L);
    const KeyCode key = XKeysymToKeycode(display_, letter);
    XTestFakeKeyEvent(display_, control, True, CurrentTime);
    XTestFakeKeyEvent(display_, key, True, CurrentTime);
    XTestFakeKeyEvent(display_, key, False, CurrentTime);
    XTestFakeKeyEvent(display_, control, False, CurrentTime);
    XSync(display_, False);
  }

 private:
  pid_t PidOf(Window window) {
    const Atom pidAtom = XInternAtom(display_, "_NET_WM_PID", False);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    pid_t pid = -1;
    if (XGetWindowProperty(display_, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                           &items, &after, &data) == Success &&
        data != nullptr && format == 32 && items == 1)
      pid = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
    if (data != nullptr) XFree(data);
    return pid;
  }

  std::string TitleOf(Window window) {
    char* name = nullptr;
    std::string title;
    if (XFetchName(display_, window, &name) != 0 && name != nullptr) title = name;
    if (name != nullptr) XFree(name);
    return title;
  }

  Display* display_;
};

// Waits until done holds; false when it did not within kPatience.
template <class Done>
bool Eventually(Done done) {
  const auto deadline = Clock::now() + kPatience;
  while (!done()) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(milliseconds(20));
  }
  return true;
}

// A panel attached to the console's library, pressing and releasing its chattering switches
// as fast as the library takes them, until stopped or the console goes.
class SwitchStream {
 public:
  explicit SwitchStream(pid_t console) : thread_([this, console] { Run(console); }) {}
  ~SwitchStream() {
    stop_ = true;
    thread_.join();
  }
  SwitchStream(const SwitchStream&) = delete;
  SwitchStream& operator=(const SwitchStream&) = delete;

  // Presses the console has taken so far.
  int Presses() const { return presses_; }

 private:
  void Run(pid_t console) {
    PanelClient client;
    std::string error;
    const auto deadline = Clock::now() + kPatience;
    while (!stop_ && !client.Connect(PanelEndpointOf(static_cast<std::uint32_t>(console)), error)) {
      if (Clock::now() > deadline) return;
      std::this_thread::sleep_for(milliseconds(20));
    }
    if (stop_ || !client.WaitForRack(kPatience)) return;
    for (std::int32_t round = 0; !stop_; ++round) {
      // A burst without waiting, then one request waited for, so that little is ever unsent.
      for (int i = 0; i < 8; ++i) {
        const std::int32_t number = 1 + (round + i) % 4;
        if (!client.Send(PanelPressSwitch{0, 0, number, CORVALA_SWITCH_PRESSED}) ||
            !client.Send(PanelPressSwitch{0, 0, number, CORVALA_SWITCH_RELEASED}))
          return;
      }
      if (!client.Call(PanelPressSwitch{0, 0, 1, CORVALA_SWITCH_RELEASED}, seconds(10))) return;
      presses_ += 8;
    }
  }

  std::atomic<bool> stop_{false};
  std::atomic<int> presses_{0};
  std::thread thread_;
};

// Threads that keep every core busy while they live.
class BusySiblings {
 public:
  BusySiblings() {
    const unsigned n = std::max(2u, std::thread::hardware_concurrency());
    for (unsigned i = 0; i < n; ++i)
      threads_.emplace_back([this] {
        while (!stop_) spin_.fetch_add(1, std::memory_order_relaxed);
      });
  }
  ~BusySiblings() {
    stop_ = true;
    for (std::thread& t : threads_) t.join();
  }
  BusySiblings(const BusySiblings&) = delete;
  BusySiblings& operator=(const BusySiblings&) = delete;

 private:
  std::atomic<bool> stop_{false};
  std::atomic<unsigned long> spin_{0};
  std::vector<std::thread> threads_;
};

class WindowClose : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run by x-session.sh";
    ASSERT_TRUE(x_) << "no X server at " << std::getenv("DISPLAY");
    // The consoles' endpoints in a runtime directory of the test's own (0700), gone with it.
    ASSERT_FALSE(runtime_.Path().empty());
    setenv("XDG_RUNTIME_DIR", runtime_.Path().c_str(), 1);
    ASSERT_FALSE(scratch_.Path().empty());
    rack_ = (scratch_.Path() / "rack.json").string();
    std::ofstream(rack_) << kRack;
  }

  // A console on the rack, its window viewable; 0 when it never came.
  Window StartConsole(ChildProcess& console) {
    // For a sanitizer build, full allocation stacks: Qt's libraries keep no frame pointers,
    // so a leak that Qt's D-Bus thread leaves at exit would show only a QtCore frame, which
    // no suppression tells apart from an allocation of ours.
    std::string asan = "ASAN_OPTIONS=";
    if (const char* given = std::getenv("ASAN_OPTIONS")) asan += std::string(given) + ":";
    asan += "fast_unwind_on_malloc=0";
    const std::vector<std::string> env = {"QT_QPA_PLATFORM=xcb", "CORVALA_SIM_RACK=" + rack_,
                                          "LSAN_OPTIONS=suppressions=" + Suppressions(), asan};
    if (!console.Start(CORVALA_CONSOLE, {}, env)) return 0;
    Window window = 0;
    Eventually([&] {
      window = x_.ViewableWindow(console.Pid(), kForm1Design.caption);
      return window != 0;
    });
    return window;
  }

  // A real click on the board list's first line, which selects that board.
  void ClickFirstBoard(Window window) {
    const ControlDesign* list = OnlyControlOf(ControlRole::BoardList);
    ASSERT_NE(list, nullptr);
    x_.Click(window, list->left + 20, list->top + 6);
  }

  // The first board selected, then a real click on Test LED Speed (its interval as the window
  // starts): the LED timer ticks, as a panel attached meanwhile sees by the board's LEDs
  // changing. The panel goes again.
  void StartLedTimer(ChildProcess& console, Window window) {
    ClickFirstBoard(window);
    const ControlDesign* button = FindControlDesign("Button10");
    ASSERT_NE(button, nullptr);
    PanelClient panel;
    std::string error;
    ASSERT_TRUE(Eventually([&] {
      return panel.Connect(PanelEndpointOf(static_cast<std::uint32_t>(console.Pid())), error);
    })) << error;
    ASSERT_TRUE(panel.WaitForRack(kPatience)) << panel.Error();
    x_.Click(window, button->left + button->width / 2, button->top + button->height / 2);
    // Two updates of the rack after the click: the timer has ticked twice.
    const std::uint64_t before = panel.Changes();
    ASSERT_TRUE(
        panel.WaitUntil([&](const PanelRack&) { return panel.Changes() >= before + 2; }, kPatience))
        << "the LED timer did not tick: " << panel.Error();
  }

  // The board list's first line, then its key: the check-out of that board, viewable; 0 when it
  // never opened.
  Window OpenCheckOut(ChildProcess& console, Window window) {
    ClickFirstBoard(window);
    const std::string title = CheckOutTitle(kBoard);
    Window checkOut = 0;
    Eventually([&] {
      x_.ControlKey(XK_k);
      for (int i = 0; i < 25 && checkOut == 0; ++i) {
        checkOut = x_.ViewableWindow(console.Pid(), title);
        if (checkOut == 0) std::this_thread::sleep_for(milliseconds(20));
      }
      return checkOut != 0;
    });
    return checkOut;
  }

  // For a console built with LeakSanitizer: what fontconfig and D-Bus (libdbus and Qt's D-Bus
  // thread) keep for as long as the process lives, none of ours.
  std::string Suppressions() {
    const std::string file = (scratch_.Path() / "lsan.supp").string();
    std::ofstream(file) << "leak:libfontconfig.so\nleak:libdbus-1.so\nleak:libQt6DBus.so\n";
    return file;
  }

  XConnection x_;
  ScratchDirectory runtime_;
  ScratchDirectory scratch_;
  std::string rack_;
};

TEST_F(WindowClose, OneCloseRequestEndsTheConsoleWhileSwitchEventsStream) {
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    ChildProcess console;
    const Window window = StartConsole(console);
    ASSERT_NE(window, 0u) << "the console's window never showed; stderr: " << console.Err();
    // Every other round with a board selected, its details shown.
    if (round % 2 == 1) ClickFirstBoard(window);
    {
      SwitchStream stream(console.Pid());
      ASSERT_TRUE(Eventually([&] { return stream.Presses() > 0; })) << "no switch event went in";
      BusySiblings busy;
      x_.SendDeleteWindow(window);
      const std::optional<int> status = console.Wait(kPatience);
      ASSERT_EQ(status, 0) << "one close request did not end the console; stderr: "
                           << console.Err();
    }
    EXPECT_FALSE(x_.Viewable(window));
  }
}

TEST_F(WindowClose, OneCloseRequestClosesTheCheckOutWhileSwitchEventsStream) {
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    ChildProcess console;
    const Window window = StartConsole(console);
    ASSERT_NE(window, 0u) << "the console's window never showed; stderr: " << console.Err();
    const Window checkOut = OpenCheckOut(console, window);
    ASSERT_NE(checkOut, 0u) << "the check-out never opened";
    {
      SwitchStream stream(console.Pid());
      ASSERT_TRUE(Eventually([&] { return stream.Presses() > 0; })) << "no switch event went in";
      BusySiblings busy;
      x_.SendDeleteWindow(checkOut);
      ASSERT_TRUE(Eventually([&] { return !x_.Viewable(checkOut); }))
          << "one close request left the check-out open";
    }
    ASSERT_TRUE(x_.Viewable(window)) << "closing the check-out closed the console";
    x_.SendDeleteWindow(window);
    EXPECT_EQ(console.Wait(kPatience), 0) << "the console did not end after its check-out closed";
  }
}

// When the one close request comes, and to which window. After it the test sends the console
// nothing more: no switch event, no click.
enum class Moment {
  RightAfterMap,    // the window has just become viewable
  AfterBoardClick,  // a board was clicked (its details shown), then the close
  EndOfLogBurst,    // switch events stream in, the close, and the stream stops
  LedsBlinking,     // a board clicked, its LED timer started (Test LED Speed), the close
};

struct CloseCase {
  const char* name;
  bool checkOut;  // the close goes to the check-out window, not to the console's
  Moment moment;
};

const CloseCase kCloseCases[] = {
    {"ConsoleRightAfterItShows", false, Moment::RightAfterMap},
    {"ConsoleAfterABoardClick", false, Moment::AfterBoardClick},
    {"ConsoleAtTheEndOfALogBurst", false, Moment::EndOfLogBurst},
    {"ConsoleWhileItsLedsBlink", false, Moment::LedsBlinking},
    {"CheckOutRightAfterItShows", true, Moment::RightAfterMap},
    {"CheckOutAtTheEndOfALogBurst", true, Moment::EndOfLogBurst},
};

class WindowCloseAt : public WindowClose, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(WindowCloseAt, OneRequestWithNothingAfterItCloses) {
  const CloseCase& row = GetParam();
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    ChildProcess console;
    const Window window = StartConsole(console);
    ASSERT_NE(window, 0u) << "the console's window never showed; stderr: " << console.Err();
    Window target = window;
    if (row.checkOut) {
      target = OpenCheckOut(console, window);
      ASSERT_NE(target, 0u) << "the check-out never opened";
    } else if (row.moment == Moment::AfterBoardClick) {
      ClickFirstBoard(window);
    } else if (row.moment == Moment::LedsBlinking) {
      ASSERT_NO_FATAL_FAILURE(StartLedTimer(console, window));
    }
    BusySiblings busy;
    if (row.moment == Moment::EndOfLogBurst) {
      SwitchStream stream(console.Pid());
      ASSERT_TRUE(Eventually([&] { return stream.Presses() > 0; })) << "no switch event went in";
      x_.SendDeleteWindow(target);
    } else {
      x_.SendDeleteWindow(target);
    }
    if (row.checkOut) {
      ASSERT_TRUE(Eventually([&] { return !x_.Viewable(target); }))
          << "one close request left the check-out open";
      ASSERT_TRUE(x_.Viewable(window)) << "closing the check-out closed the console";
      x_.SendDeleteWindow(window);
    }
    const std::optional<int> status = console.Wait(kPatience);
    ASSERT_EQ(status, 0) << "one close request did not end the console; stderr: " << console.Err();
    EXPECT_FALSE(x_.Viewable(window));
  }
}

INSTANTIATE_TEST_SUITE_P(Moments, WindowCloseAt, ::testing::ValuesIn(kCloseCases),
                         [](const ::testing::TestParamInfo<CloseCase>& p) {
                           return std::string(p.param.name);
                         });

}  // namespace
