/*
 * Creates a per-process named shared-memory area that begins with the header {magic, version}, and
 * removes it when the object goes. On Windows the area is backed by the paging file and dies with
 * the last handle to it. Elsewhere it is a POSIX shared-memory object that stays after its
 * descriptor is closed, until the destructor unlinks it.
 */
#include "PublishedArea.h"

#include <cstring>

#if defined(_WIN32)
#include <windows.h>

#include "WideText.h"
#else
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

#if defined(_WIN32)

std::string PublishedArea::NameFor(const std::string& prefix) {
  return prefix + "-" + std::to_string(GetCurrentProcessId());
}

// A file mapping lives while a handle to it is open: the object holds one.
PublishedArea::PublishedArea(const std::string& prefix, std::uint32_t magic, std::uint32_t version,
                             std::size_t size)
    : name_(NameFor(prefix)) {
  HANDLE mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                      static_cast<DWORD>(size), WideFromUtf8(name_).c_str());
  if (mapping == nullptr) return;
  mapping_ = mapping;
  // An area of that name already exists: the handle is kept, but the header is not written and
  // ok() stays false.
  if (GetLastError() == ERROR_ALREADY_EXISTS) return;
  void* view = MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0);
  if (view == nullptr) return;
  const FpcLinkHeader header{magic, version};
  if (size >= sizeof header) std::memcpy(view, &header, sizeof header);
  UnmapViewOfFile(view);
  ok_ = true;
}

PublishedArea::~PublishedArea() {
  if (mapping_ != nullptr) CloseHandle(mapping_);
}

#else

std::string PublishedArea::NameFor(const std::string& prefix) {
  return prefix + "-" + std::to_string(::getpid());
}

PublishedArea::PublishedArea(const std::string& prefix, std::uint32_t magic, std::uint32_t version,
                             std::size_t size)
    : name_(NameFor(prefix)) {
  ::shm_unlink(name_.c_str());  // left over by an earlier run that did not finish
  const int fd = ::shm_open(name_.c_str(), O_CREAT | O_EXCL | O_RDWR, 0600);
  if (fd < 0) return;
  const FpcLinkHeader header{magic, version};
  // ftruncate zero-fills the object to size bytes; the header is written at offset 0 only when it
  // fits, and ok_ needs both steps to succeed.
  ok_ = ::ftruncate(fd, static_cast<off_t>(size)) == 0 &&
        (size < sizeof header ||
         ::pwrite(fd, &header, sizeof header, 0) == static_cast<ssize_t>(sizeof header));
  ::close(fd);
}

PublishedArea::~PublishedArea() {
  ::shm_unlink(name_.c_str());
}

#endif
