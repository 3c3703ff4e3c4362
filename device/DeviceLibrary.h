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

// Owns one loaded device library. Either all sixteen operations resolve or the library is
// released again and Table() stays empty.
class DeviceLibrary {
 public:
  DeviceLibrary() = default;
  ~DeviceLibrary();
  DeviceLibrary(const DeviceLibrary&) = delete;
  DeviceLibrary& operator=(const DeviceLibrary&) = delete;

  // Opens kDeviceLibraryFile. Linux: the board maker's library by the loader's own search
  // (LD_LIBRARY_PATH, then the system's library directories), otherwise the simulated library
  // from our private directory (CORVALA_PRIVATE_LIBRARY_DIR, relative to the executable's
  // directory) by absolute path. Windows: application and system directories, for the
  // library and the DLLs it needs. Never the current directory. On failure returns false and
  // sets Error() to a text naming the library file and the loader's reason or the missing
  // operation; on Windows a library of the other width and one whose own DLLs are missing are
  // said in so many words.
  bool Load();
  // The same for an explicit file name or path in UTF-8 (used by tests). On Windows the DLLs
  // an absolute path's library needs come from its own directory, the application's and the
  // system's.
  bool LoadFile(const std::string& file);
  // Keeps the loaded library in the process until the process ends, whatever Unload does
  // later: a thread of its own may still be winding down in its code after its close, and a
  // Windows library whose DllMain waits for such a thread would hang an unloading FreeLibrary
  // under the loader lock. False when none is loaded or the system refused.
  bool KeepLoaded();
  // Releases the library; Table() becomes empty.
  void Unload();

  bool Loaded() const { return handle_ != nullptr; }
  const DeviceTable& Table() const { return table_; }
  // In the console's 8-bit text (the ANSI code page on Windows), ready for its error box.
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
