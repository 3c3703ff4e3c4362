#include "FPCuser.h"

#include <mutex>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// The one link of the program. Its destructor closes the link at program end.
class FpcLink {
 public:
  ~FpcLink() { Close(); }

  std::int32_t Open(const char* name, std::uint32_t requiredVersion) {
    std::lock_guard lock(mutex_);
    if (area_ != nullptr) return FPC_ERR_OPEN;
#if defined(_WIN32)
    (void)name;
    (void)requiredVersion;
    return FPC_ERR_NOSIM;
#else
    // O_NONBLOCK: a name that is not a plain shared-memory object must never hold us up.
    const int fd = ::shm_open(name, O_RDONLY | O_NONBLOCK, 0);
    if (fd < 0) return FPC_ERR_NOSIM;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
      ::close(fd);
      return FPC_ERR_MAP;
    }
    if (st.st_size < static_cast<off_t>(sizeof(FpcLinkHeader))) {
      ::close(fd);
      return FPC_ERR_CORRUPT;
    }
    const std::size_t size = static_cast<std::size_t>(st.st_size);
    void* area = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
    ::close(fd);
    if (area == MAP_FAILED) return FPC_ERR_MAP;
    const auto* header = static_cast<const FpcLinkHeader*>(area);
    if (header->magic != kFpcLinkMagic) {
      ::munmap(area, size);
      return FPC_ERR_CORRUPT;
    }
    if (requiredVersion != 0 && header->version < requiredVersion) {
      ::munmap(area, size);
      return FPC_ERR_VERSION;
    }
    area_ = area;
    size_ = size;
    version_ = header->version;
    return FPC_OK;
#endif
  }

  void Close() {
    std::lock_guard lock(mutex_);
#if !defined(_WIN32)
    if (area_ != nullptr) ::munmap(area_, size_);
#endif
    area_ = nullptr;
    size_ = 0;
    version_ = 0;
  }

  bool IsOpen() {
    std::lock_guard lock(mutex_);
    return area_ != nullptr;
  }

  std::uint32_t Version() {
    std::lock_guard lock(mutex_);
    return version_;
  }

 private:
  std::mutex mutex_;
  void* area_ = nullptr;
  std::size_t size_ = 0;
  std::uint32_t version_ = 0;
};

FpcLink& Link() {
  static FpcLink link;
  return link;
}

}  // namespace

bool FPC_OpenArea(const char* name, std::uint32_t requiredVersion, std::int32_t* result) {
  const std::int32_t r = name != nullptr ? Link().Open(name, requiredVersion) : FPC_ERR_NOSIM;
  if (result != nullptr) *result = r;
  return r == FPC_OK;
}

bool FPC_Open(std::uint32_t requiredVersion, std::int32_t* result) {
  return FPC_OpenArea(kFpcLinkName, requiredVersion, result);
}

void FPC_Close() {
  Link().Close();
}

bool FPC_IsOpen() {
  return Link().IsOpen();
}

std::uint32_t FPC_SimVersion() {
  return Link().Version();
}
