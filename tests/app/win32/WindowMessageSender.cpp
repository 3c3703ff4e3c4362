// A second process for the window tests: sends a window of another process one message, as
// any program on the same desktop may. Arguments: the window, the message, wParam and lParam,
// each in hexadecimal. Prints what SendMessage returned; exits 0 once it was sent, 2 when the
// arguments name no window.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 5) return 2;
  const auto number = [](const char* text) {
    return static_cast<UINT_PTR>(std::strtoull(text, nullptr, 16));
  };
  HWND target = reinterpret_cast<HWND>(number(argv[1]));
  if (IsWindow(target) == FALSE) return 2;
  const LRESULT result =
      SendMessageW(target, static_cast<UINT>(number(argv[2])), static_cast<WPARAM>(number(argv[3])),
                   static_cast<LPARAM>(number(argv[4])));
  std::printf("%lld\n", static_cast<long long>(result));
  return 0;
}
