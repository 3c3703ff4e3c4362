#include "DeviceLibrary.h"

#include <cstddef>
#include <iterator>
#include <type_traits>

#if defined(_WIN32)
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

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

// A file name (UTF-8) as the console's text: the ANSI code page on Windows, as is.
std::string TextOfName(const std::string& file) {
#if defined(_WIN32)
  return ToAnsi(WideFromUtf8(file));
#else
  return file;
#endif
}

// file is UTF-8; the text is the console's own (TextOfName).
std::string LoadFailure(const std::string& file, const std::string& reason) {
  return "Cannot load the device library " + TextOfName(file) + ": " + reason;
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

// The file a loaded module (null: the running program) was loaded from; empty when unknown.
std::wstring ModuleFile(HMODULE module) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    if (n < path.size()) {
      path.resize(n);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

// The directory of the running program, with a trailing separator; empty when unknown.
std::wstring ProgramDirectory() {
  const std::wstring path = ModuleFile(nullptr);
  const std::size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

std::wstring SystemDirectory() {
  wchar_t path[MAX_PATH];
  const UINT n = GetSystemDirectoryW(path, MAX_PATH);
  return n == 0 || n >= MAX_PATH ? std::wstring() : std::wstring(path, n) + L"\\";
}

bool FileExists(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The machine a Windows image was built for (IMAGE_FILE_MACHINE_*), read from its headers; 0
// when the file is not an image or cannot be read.
unsigned ImageMachine(const std::wstring& path) {
  std::ifstream file(std::filesystem::path(path), std::ios::binary);
  unsigned char dos[64] = {};
  if (!file.read(reinterpret_cast<char*>(dos), sizeof dos) || dos[0] != 'M' || dos[1] != 'Z')
    return 0;
  const std::uint32_t peOffset =
      dos[0x3C] | dos[0x3D] << 8 | dos[0x3E] << 16 | static_cast<std::uint32_t>(dos[0x3F]) << 24;
  unsigned char pe[6] = {};
  if (!file.seekg(peOffset) || !file.read(reinterpret_cast<char*>(pe), sizeof pe) ||
      std::memcmp(pe, "PE\0\0", 4) != 0)
    return 0;
  return pe[4] | pe[5] << 8;
}

// How an operator tells the two consoles apart: the width and the zip it comes in.
const char* MachineWidth(unsigned machine) {
  switch (machine) {
    case IMAGE_FILE_MACHINE_I386:
      return "32-bit (x86)";
    case IMAGE_FILE_MACHINE_AMD64:
      return "64-bit (x64)";
    case 0xAA64:  // IMAGE_FILE_MACHINE_ARM64
      return "64-bit (ARM64)";
    default:
      return nullptr;
  }
}

constexpr unsigned kOwnMachine =
    sizeof(void*) == 8 ? IMAGE_FILE_MACHINE_AMD64 : IMAGE_FILE_MACHINE_I386;
constexpr const char* kOtherZip = sizeof(void*) == 8 ? "windows-x86" : "windows-x64";

// The loader's refusal of the image at path (the file it would have opened; empty when none
// was found) in words that say what to do: a library of the other width, or one that is there
// while a DLL it needs is not. Otherwise the system's own text about the file.
std::string LoadRefusal(DWORD code, const std::wstring& path, const std::wstring& name) {
  if (!path.empty()) {
    if (code == ERROR_BAD_EXE_FORMAT) {
      const unsigned machine = ImageMachine(path);
      const char* width = MachineWidth(machine);
      if (width != nullptr && machine != kOwnMachine)
        return std::string("it is a ") + width + " library and this console is " +
               MachineWidth(kOwnMachine) + ": use the console of the " + kOtherZip + " zip with it";
    }
    if (code == ERROR_MOD_NOT_FOUND)
      return "the library is there, but a DLL it needs is missing (" + SystemErrorText(code, name) +
             ")";
  }
  return SystemErrorText(code, name);
}

// file is UTF-8; search restricts where the library and the DLLs it needs are looked for, and
// candidates are the files the search may open, in its order (for the words of a refusal).
void* OpenLibrary(const std::string& file, DWORD search,
                  const std::vector<std::wstring>& candidates, std::string& reason) {
  const QuietErrorMode quiet;
  const std::wstring wide = WideFromUtf8(file);
  HMODULE module = LoadLibraryExW(wide.c_str(), nullptr, search);
  if (module == nullptr) {
    const DWORD code = GetLastError();
    std::wstring found;
    for (const std::wstring& candidate : candidates) {
      if (FileExists(candidate)) {
        found = candidate;
        break;
      }
    }
    reason = LoadRefusal(code, found, wide);
  }
  return reinterpret_cast<void*>(module);
}

void* OpenByName(const std::string& file, std::string& reason, std::string& opened) {
  // The application's directory and the system directories only, for the library and for
  // every DLL it needs; never the current directory.
  const std::wstring name = WideFromUtf8(file);
  void* library =
      OpenLibrary(file, LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32,
                  {ProgramDirectory() + name, SystemDirectory() + name}, reason);
  // The file the search found, as the operator would look for it.
  const std::wstring found = library != nullptr ? ModuleFile(static_cast<HMODULE>(library)) : L"";
  opened = found.empty() ? file : Utf8FromWide(found);
  return library;
}

void* OpenByPath(const std::string& path, std::string& reason) {
  // The DLLs it needs come from its own directory, the application's and the system's. That
  // search takes only a fully qualified path; any other keeps the system's rules.
  const std::wstring wide = WideFromUtf8(path);
  const DWORD search = std::filesystem::path(wide).is_absolute()
                           ? LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR |
                                 LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32
                           : 0;
  return OpenLibrary(path, search, {wide}, reason);
}

void* FindSymbol(void* library, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void CloseLibrary(void* library) {
  FreeLibrary(static_cast<HMODULE>(library));
}

bool PinLibrary(void* library) {
  HMODULE pinned = nullptr;
  return GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                            reinterpret_cast<LPCWSTR>(library), &pinned) != FALSE;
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
  const std::string ours =
      (std::filesystem::path(dir) / CORVALA_PRIVATE_LIBRARY_DIR / file).lexically_normal().string();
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

bool PinLibrary(void* library) {
  // The file the handle stands for, opened again without loading and marked never to go.
  link_map* map = nullptr;
  if (dlinfo(library, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr || map->l_name == nullptr)
    return false;
  return dlopen(map->l_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE) != nullptr;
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
      error_ = "The device library " + TextOfName(file) + " lacks the operation " + entry.name;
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

bool DeviceLibrary::KeepLoaded() {
  return handle_ != nullptr && PinLibrary(handle_);
}

void DeviceLibrary::Unload() {
  if (handle_ != nullptr) CloseLibrary(handle_);
  handle_ = nullptr;
  table_ = DeviceTable{};
  file_.clear();
}
