#include "DeviceLibrary.h"

#include <cstddef>
#include <iterator>
#include <type_traits>

#if defined(_WIN32)
#include <windows.h>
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

#if defined(_WIN32)

void* OpenLibrary(const char* file, bool searchApplicationDirectory, std::string& reason) {
  const DWORD flags = searchApplicationDirectory
                          ? LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32
                          : 0;
  HMODULE module = LoadLibraryExA(file, nullptr, flags);
  if (module == nullptr) reason = "Windows error " + std::to_string(GetLastError());
  return reinterpret_cast<void*>(module);
}

void* FindSymbol(void* library, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void CloseLibrary(void* library) {
  FreeLibrary(static_cast<HMODULE>(library));
}

#else

void* OpenLibrary(const char* file, std::string& reason) {
  void* library = dlopen(file, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* error = dlerror();
    reason = error ? error : "unknown loader error";
  }
  return library;
}

void* FindSymbol(void* library, const char* name) {
  return dlsym(library, name);
}

void CloseLibrary(void* library) {
  dlclose(library);
}

// The file the loader opened for a library loaded by its bare name: the path it found
// through its search; the name itself when the loader cannot say.
std::string OpenedFile(void* library, const char* name) {
  link_map* map = nullptr;
  if (dlinfo(library, RTLD_DI_LINKMAP, &map) == 0 && map != nullptr && map->l_name != nullptr &&
      map->l_name[0] != '\0')
    return map->l_name;
  return name;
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
#if defined(_WIN32)
  // Application directory and system directories only: never the current directory.
  handle_ = OpenLibrary(kDeviceLibraryFile, true, reason);
#else
  // The board maker's library first, by the loader's own search: LD_LIBRARY_PATH, then the
  // system's library directories. Our programs carry no run path that leads to the
  // simulated library, and a bare file name never looks in the current directory.
  handle_ = OpenLibrary(kDeviceLibraryFile, reason);
  if (handle_ != nullptr) return Resolve(OpenedFile(handle_, kDeviceLibraryFile));
  // Otherwise ours: the simulated library in its private directory, found from the
  // executable's directory (the same relative place in the build tree and once installed)
  // and opened by absolute path.
  const std::string dir = ExecutableDirectory();
  if (!dir.empty()) {
    const std::string ours =
        (std::filesystem::path(dir) / CORVALA_PRIVATE_LIBRARY_DIR / kDeviceLibraryFile)
            .lexically_normal()
            .string();
    std::string oursReason;
    handle_ = OpenLibrary(ours.c_str(), oursReason);
    if (handle_ != nullptr) return Resolve(ours);
    // A file that is there but does not load tells more than "not found".
    if (access(ours.c_str(), F_OK) == 0) reason = oursReason;
  }
#endif
  if (handle_ == nullptr) {
    error_ = LoadFailure(kDeviceLibraryFile, reason);
    return false;
  }
  return Resolve(kDeviceLibraryFile);
}

bool DeviceLibrary::LoadFile(const std::string& file) {
  Unload();
  std::string reason;
#if defined(_WIN32)
  handle_ = OpenLibrary(file.c_str(), false, reason);
#else
  handle_ = OpenLibrary(file.c_str(), reason);
#endif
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
  if (handle_ != nullptr) CloseLibrary(handle_);
  handle_ = nullptr;
  table_ = DeviceTable{};
  file_.clear();
}
