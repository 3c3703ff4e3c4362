#include "DeviceLibrary.h"

#include <cstddef>
#include <iterator>
#include <type_traits>

#if defined(_WIN32)
#include <windows.h>

#include "WideText.h"
#else
#include <dlfcn.h>
#include <limits.h>
#include <link.h>
#include <unistd.h>

#include <filesystem>
#endif

namespace {

// One operation: its exported name and where its address goes in the table.
struct Entry {
  const char* name;
  void (*store)(DeviceTable&, void*);
};

template <auto Member>
void Store(DeviceTable& table, void* address) {
  using Pointer = std::remove_reference_t<decltype(table.*Member)>;
  table.*Member = reinterpret_cast<Pointer>(address);
}

constexpr Entry kEntries[] = {
#define CORVALA_ENTRY_(Name, Member, TAG) {CORVALA_EXPORT_NAME(Name), Store<&DeviceTable::Member>},
    CORVALA_OPERATIONS(CORVALA_ENTRY_)
#undef CORVALA_ENTRY_
};
static_assert(std::size(kEntries) * sizeof(void*) == sizeof(DeviceTable),
              "every operation of the table has its entry");

std::string LoadFailure(const std::string& file, const std::string& reason) {
  return "Cannot load the device library " + file + ": " + reason;
}

// Per platform: OpenByName(file, reason, opened) opens the library by its bare file name through
// the platform's own search, never the current directory, and sets opened to the file it
// found; OpenByPath(path, reason) opens exactly the file named. Both return null and set reason
// to the loader's own text on failure. FindSymbol and CloseLibrary complete the set.
#if defined(_WIN32)

// Keeps the system from showing a box of its own while a library fails to load.
class QuietErrorMode {
 public:
  QuietErrorMode() { SetThreadErrorMode(SEM_FAILCRITICALERRORS, &previous_); }
  ~QuietErrorMode() { SetThreadErrorMode(previous_, nullptr); }
  QuietErrorMode(const QuietErrorMode&) = delete;
  QuietErrorMode& operator=(const QuietErrorMode&) = delete;

 private:
  DWORD previous_ = 0;
};

// file is UTF-8; flags restrict the search (0: the system's rules for the name as given).
void* OpenLibrary(const std::string& file, DWORD flags, std::string& reason) {
  const QuietErrorMode quiet;
  HMODULE module = LoadLibraryExW(WideFromUtf8(file).c_str(), nullptr, flags);
  if (module == nullptr) reason = SystemErrorText(GetLastError());
  return reinterpret_cast<void*>(module);
}

void* OpenByName(const std::string& file, std::string& reason, std::string& opened) {
  // The application's directory and the system directories only.
  opened = file;
  return OpenLibrary(file, LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32,
                     reason);
}

void* OpenByPath(const std::string& path, std::string& reason) {
  return OpenLibrary(path, 0, reason);
}

void* FindSymbol(void* library, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void CloseLibrary(void* library) {
  FreeLibrary(static_cast<HMODULE>(library));
}

#else

void* OpenByPath(const std::string& path, std::string& reason) {
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* error = dlerror();
    reason = error ? error : "unknown loader error";
  }
  return library;
}

// The directory of the running executable, "" when it cannot be read.
std::string ExecutableDirectory() {
  char path[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return {};
  const std::string exe(path, static_cast<std::size_t>(n));
  const std::size_t slash = exe.rfind('/');
  return slash == std::string::npos ? std::string() : exe.substr(0, slash);
}

// The file the loader opened for a library loaded by its bare name: the path it found
// through its search; the name itself when the loader cannot say.
std::string OpenedFile(void* library, const std::string& name) {
  link_map* map = nullptr;
  if (dlinfo(library, RTLD_DI_LINKMAP, &map) == 0 && map != nullptr && map->l_name != nullptr &&
      map->l_name[0] != '\0')
    return map->l_name;
  return name;
}

void* OpenByName(const std::string& file, std::string& reason, std::string& opened) {
  // The board maker's library first, by the loader's own search: LD_LIBRARY_PATH, then the
  // system's library directories. Our programs carry no run path that leads to the
  // simulated library, and a bare file name never looks in the current directory.
  void* library = OpenByPath(file, reason);
  if (library != nullptr) {
    opened = OpenedFile(library, file);
    return library;
  }
  // Otherwise ours: the simulated library in its private directory, found from the
  // executable's directory (the same relative place in the build tree and once installed)
  // and opened by absolute path.
  const std::string dir = ExecutableDirectory();
  if (dir.empty()) return nullptr;
  const std::string ours = (std::filesystem::path(dir) / CORVALA_PRIVATE_LIBRARY_DIR / file)
                               .lexically_normal()
                               .string();
  std::string oursReason;
  library = OpenByPath(ours, oursReason);
  if (library != nullptr) {
    opened = ours;
    return library;
  }
  // A file that is there but does not load tells more than "not found".
  if (access(ours.c_str(), F_OK) == 0) reason = oursReason;
  return nullptr;
}

void* FindSymbol(void* library, const char* name) {
  return dlsym(library, name);
}

void CloseLibrary(void* library) {
  dlclose(library);
}

#endif

}  // namespace

bool DeviceTable::Complete() const {
#define CORVALA_IS_SET_(Name, Member, TAG) Member != nullptr&&
  return CORVALA_OPERATIONS(CORVALA_IS_SET_) true;
#undef CORVALA_IS_SET_
}

DeviceLibrary::~DeviceLibrary() {
  Unload();
}

bool DeviceLibrary::Load() {
  Unload();
  std::string reason;
  std::string opened;
  handle_ = OpenByName(kDeviceLibraryFile, reason, opened);
  if (handle_ == nullptr) {
    error_ = LoadFailure(kDeviceLibraryFile, reason);
    return false;
  }
  return Resolve(opened);
}

bool DeviceLibrary::LoadFile(const std::string& file) {
  Unload();
  std::string reason;
  handle_ = OpenByPath(file, reason);
  if (handle_ == nullptr) {
    error_ = LoadFailure(file, reason);
    return false;
  }
  return Resolve(file);
}

bool DeviceLibrary::Resolve(const std::string& file) {
  DeviceTable table{};
  for (const Entry& entry : kEntries) {
    void* address = FindSymbol(handle_, entry.name);
    if (address == nullptr) {
      error_ = "The device library " + file + " lacks the operation " + entry.name;
      CloseLibrary(handle_);
      handle_ = nullptr;
      return false;
    }
    entry.store(table, address);
  }
  table_ = table;
  file_ = file;
  error_.clear();
  return true;
}

void DeviceLibrary::Unload() {
  // The library itself stays loaded until the process ends: a thread of its own may still be
  // winding down in its code, and a Windows library whose DllMain waits for such a thread
  // would hang an explicit FreeLibrary under the loader lock. Loading it again takes the
  // same copy.
  handle_ = nullptr;
  table_ = DeviceTable{};
  file_.clear();
}
