#include "WideText.h"

#include <windows.h>

#include <memory>

namespace {

// text in the code page to UTF-16.
std::wstring Widened(UINT codePage, const std::string& text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int n = MultiByteToWideChar(codePage, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(codePage, 0, text.data(), size, wide.data(), n);
  return wide;
}

// UTF-16 to the code page, with the conversion's flags.
std::string Narrowed(UINT codePage, DWORD flags, const std::wstring& text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int n =
      WideCharToMultiByte(codePage, flags, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(codePage, flags, text.data(), size, narrow.data(), n, nullptr, nullptr);
  return narrow;
}

}  // namespace

std::wstring FromAnsi(const std::string& text) {
  return Widened(CP_ACP, text);
}

std::string ToAnsi(const std::wstring& text) {
  // No best fit: without it "\u221E" would reach a board as "8". UTF-8 as the ANSI code page
  // takes no flags, and holds every character anyway.
  return Narrowed(CP_ACP, GetACP() == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS, text);
}

std::wstring WideFromUtf8(const std::string& text) {
  return Widened(CP_UTF8, text);
}

std::string Utf8FromWide(const std::wstring& text) {
  return Narrowed(CP_UTF8, 0, text);
}

std::string SystemErrorText(unsigned long code, const std::wstring& subject) {
  wchar_t* buffer = nullptr;
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<LPWSTR>(&buffer),
      0, nullptr);
  // The system allocated the buffer; LocalFree gives it back on every path.
  const std::unique_ptr<wchar_t, decltype(&LocalFree)> owned(buffer, &LocalFree);
  std::wstring text(buffer != nullptr ? buffer : L"", n);
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) {
    text.pop_back();
  }
  // Inserts are not filled in by FormatMessageW (their number is unknown); the subject the
  // texts of the loader's errors speak of is.
  if (const std::size_t insert = text.find(L"%1"); insert != std::wstring::npos)
    text.replace(insert, 2, subject);
  return text.empty() ? "error " + std::to_string(code) : ToAnsi(text);
}
