// Under LeakSanitizer: fontconfig keeps caches it never frees for as long as the process
// lives; none of ours.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}
