/*
 * Answers the loader tests' questions with each platform's own calls: the Win32 module functions
 * on Windows, and dlopen, dladdr and /proc/self/exe elsewhere. The probes use no-load or
 * unchanged-refcount modes, so asking whether a library is mapped never loads it or changes how
 * long it stays.
 */
#include "LoaderFacts.h"

#include "DeviceLibrary.h"

#if defined(_WIN32)
#include <windows.h>

#include "WideText.h"
#else
#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#endif

#if defined(_WIN32)

std::string MissingLibraryReason(const std::string&) {
  // The system's own text, in the language it runs in.
  return SystemErrorText(ERROR_MOD_NOT_FOUND);
}

std::string MissingLibraryPath() {
  return std::string("C:\\nonexistent\\") + kDeviceLibraryFile;
}

bool LibraryIsMapped(const std::string& path) {
  return GetModuleHandleW(WideFromUtf8(path).c_str()) != nullptr;
}

bool KeepMapped(const std::string& file) {
  HMODULE module = nullptr;
  // The pin flag keeps the module loaded until the process ends, whatever FreeLibrary calls
  // follow.
  return GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_PIN, WideFromUtf8(file).c_str(), &module);
}

std::string FileOf(const void* address) {
  HMODULE module = nullptr;
  if (!GetModuleHandleExW(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          static_cast<LPCWSTR>(address), &module)) {
    return {};
  }
  wchar_t path[MAX_PATH];
  const DWORD n = GetModuleFileNameW(module, path, MAX_PATH);
  // A count of MAX_PATH means the path was cut short, so an empty string is returned, as for an
  // unknown address.
  return n == 0 || n == MAX_PATH ? std::string() : Utf8FromWide(std::wstring(path, n));
}

std::string ExecutableDirectory() {
  wchar_t path[MAX_PATH];
  const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  const std::string exe = Utf8FromWide(std::wstring(path, n));
  return exe.substr(0, exe.rfind('\\'));
}

char PathSeparator() {
  return '\\';
}

#else

std::string MissingLibraryReason(const std::string& file) {
  return file + ": cannot open shared object file: No such file or directory";
}

std::string MissingLibraryPath() {
  return std::string("/nonexistent/") + kDeviceLibraryFile;
}

bool LibraryIsMapped(const std::string& path) {
  // RTLD_NOLOAD returns a handle only for a library already mapped, and the dlclose gives back the
  // reference that call took.
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (library != nullptr) dlclose(library);
  return library != nullptr;
}

bool KeepMapped(const std::string& file) {
  // The reference taken here is never given back.
  return dlopen(file.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE) != nullptr;
}

std::string FileOf(const void* address) {
  Dl_info info{};
  // realpath turns the name the loader recorded into an absolute one; when it fails, the recorded
  // name is returned as is.
  if (dladdr(address, &info) == 0 || info.dli_fname == nullptr) return {};
  char resolved[PATH_MAX];
  return realpath(info.dli_fname, resolved) ? resolved : info.dli_fname;
}

std::string ExecutableDirectory() {
  char path[PATH_MAX];
  // readlink does not NUL-terminate, so only its n bytes are used; on failure exe is empty, and
  // "/opt/t/tests" gives "/opt/t".
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  std::string exe(path, n > 0 ? static_cast<std::size_t>(n) : 0);
  return exe.substr(0, exe.rfind('/'));
}

char PathSeparator() {
  return '/';
}

#endif
