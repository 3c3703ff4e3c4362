// What the sanitizers are told to leave alone in the libraries under Qt, for the Qt test
// programs that make widgets (corvala_qt_test_suppressions). The runtimes look these functions
// up in the program itself, so they are linked as an object, never from an archive, and
// exported.

// Under LeakSanitizer: fontconfig keeps caches it never frees for as long as the process
// lives; none of ours.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}

// Under ThreadSanitizer: Qt's own libraries are not instrumented, so TSan cannot see the
// locks inside them. Allocations that Qt makes on one thread and frees on its own worker
// threads (image conversion, font loading) would then look unordered; ignore the memory
// calls made from inside Qt. Our code's accesses are still checked.
extern "C" __attribute__((visibility("default"))) const char* __tsan_default_suppressions() {
  return "called_from_lib:libQt6Gui.so.6\n"
         "called_from_lib:libQt6Core.so.6\n"
         "called_from_lib:libQt6Widgets.so.6\n"
         // GLib (Qt's event dispatcher underneath) is not instrumented either: its allocator's
         // own locking is invisible, so memory it hands between Qt's threads looks raced.
         "race:libglib-2.0.so.0\n";
}
