// The window as a screen reader on Linux reads it: the console started as its own process on
// an X server with Qt's accessibility bridge on, and its tree walked over AT-SPI. Run by
// atspi-session.sh, which gives it the X server and the session bus.
#include <gtest/gtest.h>

#include <atspi/atspi.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/AccessibleNames.h"

extern char** environ;

namespace {

using accessible::NameRow;
using designer::Kind;

const char* AtspiRoleOf(Kind kind) {
  switch (kind) {
    case Kind::List:
      return "list";
    case Kind::Memo:
    case Kind::Edit:
      return "text";
    case Kind::Button:
      return "push button";
    case Kind::Label:
      return "label";
  }
  return "";
}

// One reference to an accessible object, given back when it goes.
class Node {
 public:
  explicit Node(AtspiAccessible* object) : object_(object) {}
  ~Node() {
    if (object_ != nullptr) g_object_unref(object_);
  }
  Node(Node&& other) noexcept : object_(other.object_) { other.object_ = nullptr; }
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;
  Node& operator=(Node&&) = delete;

  explicit operator bool() const { return object_ != nullptr; }
  AtspiAccessible* Get() const { return object_; }
  int ChildCount() const { return atspi_accessible_get_child_count(object_, nullptr); }
  Node Child(int i) const { return Node(atspi_accessible_get_child_at_index(object_, i, nullptr)); }
  std::string Name() const { return Owned(atspi_accessible_get_name(object_, nullptr)); }
  std::string Role() const { return Owned(atspi_accessible_get_role_name(object_, nullptr)); }
  std::string Description() const {
    return Owned(atspi_accessible_get_description(object_, nullptr));
  }
  // The first object below this one (this one not included) with that name; empty for none.
  Node Find(const std::string& name) const {
    for (int i = 0; i < ChildCount(); ++i) {
      Node child = Child(i);
      if (!child) continue;
      if (child.Name() == name) return child;
      if (Node below = child.Find(name)) return below;
    }
    return Node(nullptr);
  }

 private:
  static std::string Owned(gchar* text) {
    std::string s = text != nullptr ? text : "";
    g_free(text);
    return s;
  }
  AtspiAccessible* object_;
};

// The console (or another of the programs), started on the simulated boards with the
// accessibility bridge on, and ended with the test.
class ConsoleProcess {
 public:
  explicit ConsoleProcess(const char* program = CORVALA_CONSOLE) {
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    setenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1", 1);
    char* argv[] = {const_cast<char*>(program), nullptr};
    if (posix_spawn(&pid_, program, nullptr, nullptr, argv, environ) != 0) pid_ = -1;
  }
  ~ConsoleProcess() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  ConsoleProcess(const ConsoleProcess&) = delete;
  ConsoleProcess& operator=(const ConsoleProcess&) = delete;
  bool Started() const { return pid_ > 0; }
  // What became of it, for a failure's message.
  std::string State() {
    int status = 0;
    if (pid_ <= 0) return "not started";
    if (waitpid(pid_, &status, WNOHANG) != pid_) return "still running";
    pid_ = -1;
    if (WIFEXITED(status)) return "exited with status " + std::to_string(WEXITSTATUS(status));
    return "ended by signal " + std::to_string(WTERMSIG(status));
  }

 private:
  pid_t pid_ = -1;
};

// The console's window once the registry lists it with all its controls; empty on time-out.
Node ConsoleWindow(std::chrono::seconds patience) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  while (std::chrono::steady_clock::now() < deadline) {
    Node desktop(atspi_get_desktop(0));
    for (int i = 0; desktop && i < desktop.ChildCount(); ++i) {
      Node app = desktop.Child(i);
      if (!app || app.Name() != "corvala-console" || app.ChildCount() < 1) continue;
      Node window = app.Child(0);
      if (window && window.ChildCount() >= static_cast<int>(std::size(accessible::kNames)))
        return window;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  return Node(nullptr);
}

TEST(AtspiTree, WindowsControlsHaveTheirRolesAndNamesInTableOrder) {
  ASSERT_NE(getenv("DISPLAY"), nullptr) << "run by atspi-session.sh";
  ASSERT_NE(getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr) << "run by atspi-session.sh";
  ASSERT_EQ(atspi_init(), 0);
  ConsoleProcess console;
  ASSERT_TRUE(console.Started());
  Node window = ConsoleWindow(std::chrono::seconds(30));
  ASSERT_TRUE(window) << "the console's window never appeared on the accessibility bus; the "
                         "console "
                      << console.State();
  EXPECT_EQ(window.Name(), "Nemvik Corvala Test");
  // Announced as a window, not as a filler inside one.
  EXPECT_EQ(window.Role(), "frame");

  std::vector<std::string> seen, expected;
  for (int i = 0; i < window.ChildCount(); ++i) {
    Node child = window.Child(i);
    seen.push_back(child ? child.Role() + ": " + child.Name() : "(gone)");
  }
  for (const NameRow& row : accessible::kNames)
    expected.push_back(std::string(AtspiRoleOf(row.kind)) + ": " + row.name);
  EXPECT_EQ(seen, expected);
}

// The event log as a screen reader reads it: the whole text, a line, the caret and the
// selection, over the text interface; the text put in over the editable-text interface.
TEST(AtspiTree, EventLogsTextCaretAndSelectionReadAsAReaderReadsThem) {
  ASSERT_NE(getenv("DISPLAY"), nullptr) << "run by atspi-session.sh";
  ASSERT_LE(atspi_init(), 1);  // 1: already made by the test before
  ConsoleProcess console;
  ASSERT_TRUE(console.Started());
  Node window = ConsoleWindow(std::chrono::seconds(30));
  ASSERT_TRUE(window) << "the console " << console.State();
  const auto eventLog = [&window] {
    for (int i = 0; i < window.ChildCount(); ++i) {
      Node child = window.Child(i);
      if (child && child.Name() == "event log") return child;
    }
    return Node(nullptr);
  };
  Node log = eventLog();
  ASSERT_TRUE(log);
  AtspiText* text = atspi_accessible_get_text_iface(log.Get());
  AtspiEditableText* editable = atspi_accessible_get_editable_text_iface(log.Get());
  ASSERT_NE(text, nullptr);
  ASSERT_NE(editable, nullptr);

  // What the log holds now goes; then two lines of the reader's.
  const gint before = atspi_text_get_character_count(text, nullptr);
  if (before > 0) {
    ASSERT_TRUE(atspi_editable_text_delete_text(editable, 0, before, nullptr));
  }
  const std::string lines = "SW:12  Dir:1\nSW:13  Dir:0";
  ASSERT_TRUE(atspi_editable_text_insert_text(editable, 0, lines.c_str(),
                                              static_cast<gint>(lines.size()), nullptr));
  const auto owned = [](gchar* s) {
    std::string out = s != nullptr ? s : "";
    g_free(s);
    return out;
  };
  EXPECT_EQ(atspi_text_get_character_count(text, nullptr), static_cast<gint>(lines.size()));
  EXPECT_EQ(owned(atspi_text_get_text(text, 0, -1, nullptr)), lines);

  // By line boundaries, which this bridge answers (it has no granularities).
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  AtspiTextRange* line =
      atspi_text_get_text_at_offset(text, 15, ATSPI_TEXT_BOUNDARY_LINE_START, nullptr);
  G_GNUC_END_IGNORE_DEPRECATIONS
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(std::string(line->content), "SW:13  Dir:0");
  EXPECT_EQ(line->start_offset, 13);
  g_boxed_free(ATSPI_TYPE_TEXT_RANGE, line);

  ASSERT_TRUE(atspi_text_set_caret_offset(text, 16, nullptr));
  EXPECT_EQ(atspi_text_get_caret_offset(text, nullptr), 16);
  ASSERT_TRUE(atspi_text_set_selection(text, 0, 0, 5, nullptr));
  EXPECT_EQ(atspi_text_get_n_selections(text, nullptr), 1);
  AtspiRange* selected = atspi_text_get_selection(text, 0, nullptr);
  ASSERT_NE(selected, nullptr);
  EXPECT_EQ(selected->start_offset, 0);
  EXPECT_EQ(selected->end_offset, 5);
  g_free(selected);
  g_object_unref(editable);
  g_object_unref(text);
}

// The check-out window, opened by a double-click on the first board's line: a window of the
// console's own, and its summary, walk and analog lines read with what they say, the analog
// line's changes told to a listening reader as they come.
class DescriptionChanges {
 public:
  DescriptionChanges()
      : listener_(atspi_event_listener_new(&DescriptionChanges::Heard, this, nullptr)) {
    atspi_event_listener_register(listener_, "object:property-change:accessible-description",
                                  nullptr);
  }
  ~DescriptionChanges() {
    atspi_event_listener_deregister(listener_, "object:property-change:accessible-description",
                                    nullptr);
    g_object_unref(listener_);
  }
  DescriptionChanges(const DescriptionChanges&) = delete;
  DescriptionChanges& operator=(const DescriptionChanges&) = delete;
  // Runs the bus's events until name's description was told changed twice, or patience ends.
  bool HeardTwice(const std::string& name, std::chrono::seconds patience) {
    name_ = name;
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (heard_ < 2 && std::chrono::steady_clock::now() < deadline) {
      if (!g_main_context_iteration(nullptr, FALSE))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return heard_ >= 2;
  }

 private:
  static void Heard(AtspiEvent* event, void* self) {
    auto* changes = static_cast<DescriptionChanges*>(self);
    if (event->source != nullptr) {
      gchar* name = atspi_accessible_get_name(event->source, nullptr);
      if (name != nullptr && changes->name_ == name) ++changes->heard_;
      g_free(name);
    }
    g_boxed_free(ATSPI_TYPE_EVENT, event);
  }

  AtspiEventListener* listener_;
  std::string name_;
  int heard_ = 0;
};

TEST(AtspiTree, TheCheckOutIsAWindowAndItsLinesReadWithWhatTheySay) {
  ASSERT_NE(getenv("DISPLAY"), nullptr) << "run by atspi-session.sh";
  ASSERT_LE(atspi_init(), 1);
  ConsoleProcess console;
  ASSERT_TRUE(console.Started());
  Node window = ConsoleWindow(std::chrono::seconds(30));
  ASSERT_TRUE(window) << "the console " << console.State();
  Node list = window.Find("boards");
  ASSERT_TRUE(list);
  ASSERT_GT(list.ChildCount(), 0);
  Node line = list.Child(0);
  AtspiComponent* place = atspi_accessible_get_component_iface(line.Get());
  ASSERT_NE(place, nullptr);
  AtspiRect* at = atspi_component_get_extents(place, ATSPI_COORD_TYPE_SCREEN, nullptr);
  ASSERT_NE(at, nullptr);
  const glong x = at->x + at->width / 2, y = at->y + at->height / 2;
  g_free(at);
  g_object_unref(place);
  ASSERT_TRUE(atspi_generate_mouse_event(x, y, "b1d", nullptr));

  // The check-out window comes as the application's second window.
  const auto checkOutWindow = [&window] {
    Node app(atspi_accessible_get_application(window.Get(), nullptr));
    for (int i = 0; app && i < app.ChildCount(); ++i) {
      Node child = app.Child(i);
      if (child && child.Name().rfind("Check-out: ", 0) == 0 && child.Find("status")) return child;
    }
    return Node(nullptr);
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!checkOutWindow() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  Node checkOut = checkOutWindow();
  ASSERT_TRUE(checkOut) << "no check-out window came; the console " << console.State();
  EXPECT_EQ(checkOut.Role(), "frame");

  Node summary = checkOut.Find("switch summary");
  ASSERT_TRUE(summary);
  EXPECT_EQ(summary.Description().rfind("Switches 0-127: ", 0), 0u) << summary.Description();
  Node walk = checkOut.Find("walk");
  ASSERT_TRUE(walk);
  EXPECT_EQ(walk.Description(), "No walk running.");
  // The analog input is read twenty times a second: its line changes, and says so.
  DescriptionChanges changes;
  ASSERT_TRUE(changes.HeardTwice("analog figures", std::chrono::seconds(30)));
  Node analog = checkOut.Find("analog figures");
  ASSERT_TRUE(analog);
  EXPECT_EQ(analog.Description().rfind("Analog: ", 0), 0u) << analog.Description();
}

// The panel program's window is a window to a reader too.
TEST(AtspiTree, ThePanelsWindowIsAFrame) {
  ASSERT_NE(getenv("DISPLAY"), nullptr) << "run by atspi-session.sh";
  ASSERT_LE(atspi_init(), 1);
  ConsoleProcess panel(CORVALA_PANEL);
  ASSERT_TRUE(panel.Started());
  const auto panelWindow = [] {
    Node desktop(atspi_get_desktop(0));
    for (int i = 0; desktop && i < desktop.ChildCount(); ++i) {
      Node app = desktop.Child(i);
      if (app && app.Name() == "corvala-panel" && app.ChildCount() >= 1) return app.Child(0);
    }
    return Node(nullptr);
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!panelWindow() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  Node window = panelWindow();
  ASSERT_TRUE(window) << "the panel's window never appeared; the panel " << panel.State();
  EXPECT_EQ(window.Role(), "frame");
}

}  // namespace
