// What the sanitizers are told to leave alone in the libraries under Qt, for every Qt test
// program (corvala_qt_test_suppressions). The runtimes look these functions up in the program
// itself, so they are linked as an object, never from an archive, and exported.

// Under LeakSanitizer: fontconfig keeps caches it never frees for as long as the process
// lives; none of ours.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}
