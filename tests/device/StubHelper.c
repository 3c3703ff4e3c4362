/* The DLL the needy stand-in imports (Windows only). */
__declspec(dllexport) int StubHelper_Answer(void);

int StubHelper_Answer(void) {
  return 101;
}
