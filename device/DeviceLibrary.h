// Loads the device library at run time and resolves its sixteen operations into one table.
#pragma once

#include <string>

#include "CorvalaAPI.h"

// The library's operations. The core calls the library only through such a table, so tests
// can hand it a recording fake or the table loaded from the simulated library.
struct DeviceTable {
#define CORVALA_TABLE_MEMBER_(Name, Member, TAG) Corvala_##Name##_t Member = nullptr;
  CORVALA_OPERATIONS(CORVALA_TABLE_MEMBER_)
#undef CORVALA_TABLE_MEMBER_

  // True when every operation is set, as a loaded library's table always is.
  bool Complete() const;
};

// The platform's file name of the device library.
#if defined(_WIN32)
inline constexpr const char* kDeviceLibraryFile = "CorvalaAPI.dll";
#else
inline constexpr const char* kDeviceLibraryFile = "libCorvalaAPI.so";
#endif

// Holds one loaded device library. Either all sixteen operations resolve or the library is
// released again and Table() stays empty. A library whose operations resolved is never
// unloaded: it stays in the process until the process ends.
class DeviceLibrary {
 public:
  DeviceLibrary() = default;
  ~DeviceLibrary();
  DeviceLibrary(const DeviceLibrary&) = delete;
  DeviceLibrary& operator=(const DeviceLibrary&) = delete;

  // Opens kDeviceLibraryFile. Linux: the board maker's library by the loader's own search
  // (LD_LIBRARY_PATH, then the system's library directories), otherwise the simulated library
  // from our private directory (CORVALA_PRIVATE_LIBRARY_DIR, relative to the executable's
  // directory) by absolute path. Windows: application and system directories. Never the
  // current directory. On failure returns false and sets Error() to a text naming the library
  // file and the loader's reason or the missing operation.
  bool Load();
  // The same for an explicit file name or path in UTF-8 (used by tests).
  bool LoadFile(const std::string& file);
  // Lets go of the library: Table() becomes empty, the library itself stays loaded.
  void Unload();

  bool Loaded() const { return handle_ != nullptr; }
  const DeviceTable& Table() const { return table_; }
  const std::string& Error() const { return error_; }
  // The file loaded: the path the loader found or was given; empty when none is loaded.
  const std::string& File() const { return file_; }

 private:
  // Looks up all sixteen operations in the opened library; on a miss releases it.
  bool Resolve(const std::string& file);

  void* handle_ = nullptr;
  DeviceTable table_{};
  std::string error_;
  std::string file_;
};
