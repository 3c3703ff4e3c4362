/*
 * Converts text between UTF-8 and UTF-16 and turns system error codes into UTF-8 messages. Each
 * conversion calls the API twice: first without a buffer to learn the length, then into a string
 * of exactly that size.
 */
#include "WideText.h"

#include <windows.h>

#include <memory>

std::wstring WideFromUtf8(const std::string& text) {
  // Empty input returns at once, because these functions fail on a zero length.
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  // Passing the size instead of -1 keeps embedded nulls and puts no terminator in the result.
  const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), n);
  return wide;
}

std::string Utf8FromWide(const std::wstring& text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), size, narrow.data(), n, nullptr, nullptr);
  return narrow;
}

std::string SystemErrorText(unsigned long code) {
  wchar_t* buffer = nullptr;
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<LPWSTR>(&buffer),
      0, nullptr);
  // The system allocated the buffer; LocalFree gives it back on every path.
  const std::unique_ptr<wchar_t, decltype(&LocalFree)> owned(buffer, &LocalFree);
  // n is 0 when the system has no text for the code, so text is empty then.
  std::wstring text(buffer != nullptr ? buffer : L"", n);
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) {
    text.pop_back();
  }
  return text.empty() ? "error " + std::to_string(code) : Utf8FromWide(text);
}
