/*
 * Maps a simulator's published shared-memory area read-only and checks its header, keeping at most
 * one such mapping for the whole program. MappedArea owns one mapped view for the platform and
 * hands it on only by move. FpcLink holds one MappedArea and the version read from its header,
 * with one mutex guarding both. Every FPC_ function goes through the single FpcLink that Link()
 * returns. A failed open leaves the link as it was, since the new area is moved in only after
 * every check passes.
 */
#include "FPCuser.h"

#include <mutex>
#include <utility>

#if defined(_WIN32)
#include <windows.h>

#include "WideText.h"
#else
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// One published area mapped for reading; unmapped when the object goes. Map(name) answers
// FPC_OK or the FpcResult that says why not, and never waits for the area to appear.
#if defined(_WIN32)

class MappedArea {
 public:
  MappedArea() = default;
  ~MappedArea() {
    if (view_ != nullptr) UnmapViewOfFile(view_);
  }
  MappedArea(MappedArea&& other) noexcept
      : view_(std::exchange(other.view_, nullptr)), size_(std::exchange(other.size_, 0)) {}
  // Taking the argument by value turns assignment into a swap: the view this object held ends up
  // in other and is unmapped when other goes, which is how Close and Map drop an old view.
  MappedArea& operator=(MappedArea other) noexcept {
    std::swap(view_, other.view_);
    std::swap(size_, other.size_);
    return *this;
  }

  std::int32_t Map(const char* name) {
    const HANDLE mapping = OpenFileMappingW(FILE_MAP_READ, FALSE, WideFromUtf8(name).c_str());
    if (mapping == nullptr) return FPC_ERR_NOSIM;
    void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
    // The view keeps the mapping alive on its own.
    CloseHandle(mapping);
    if (view == nullptr) return FPC_ERR_MAP;
    // Windows tells a view's size only in whole pages.
    MEMORY_BASIC_INFORMATION info{};
    // When the query fails the size stays 0, so Open rejects the area as FPC_ERR_CORRUPT and the
    // local MappedArea unmaps the view.
    const bool known = VirtualQuery(view, &info, sizeof info) == sizeof info;
    *this = MappedArea(view, known ? info.RegionSize : 0);
    return FPC_OK;
  }

  const void* Data() const { return view_; }
  std::size_t Size() const { return size_; }

 private:
  MappedArea(void* view, std::size_t size) : view_(view), size_(size) {}

  void* view_ = nullptr;
  std::size_t size_ = 0;
};

#else

class MappedArea {
 public:
  MappedArea() = default;
  ~MappedArea() {
    if (view_ != nullptr) ::munmap(view_, size_);
  }
  MappedArea(MappedArea&& other) noexcept
      : view_(std::exchange(other.view_, nullptr)), size_(std::exchange(other.size_, 0)) {}
  MappedArea& operator=(MappedArea other) noexcept {
    std::swap(view_, other.view_);
    std::swap(size_, other.size_);
    return *this;
  }

  std::int32_t Map(const char* name) {
    // O_NONBLOCK: a name that is not a plain shared-memory object must never hold us up.
    const Descriptor fd(::shm_open(name, O_RDONLY | O_NONBLOCK, 0));
    if (fd.value < 0) return FPC_ERR_NOSIM;
    struct stat st {};
    if (::fstat(fd.value, &st) != 0) return FPC_ERR_MAP;
    // Checked before mapping, so a short or empty object never reaches mmap and the header that
    // Open reads stays inside the view.
    if (st.st_size < static_cast<off_t>(sizeof(FpcLinkHeader))) return FPC_ERR_CORRUPT;
    const std::size_t size = static_cast<std::size_t>(st.st_size);
    // Returning closes the descriptor through Descriptor; the mapping stays usable without it.
    void* view = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd.value, 0);
    if (view == MAP_FAILED) return FPC_ERR_MAP;
    *this = MappedArea(view, size);
    return FPC_OK;
  }

  const void* Data() const { return view_; }
  std::size_t Size() const { return size_; }

 private:
  // The area's descriptor, needed only until it is mapped.
  struct Descriptor {
    explicit Descriptor(int fd) : value(fd) {}
    ~Descriptor() {
      if (value >= 0) ::close(value);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int value;
  };

  MappedArea(void* view, std::size_t size) : view_(view), size_(size) {}

  void* view_ = nullptr;
  std::size_t size_ = 0;
};

#endif

// The one link of the program. Its destructor closes the link at program end.
class FpcLink {
 public:
  std::int32_t Open(const char* name, std::uint32_t requiredVersion) {
    std::lock_guard lock(mutex_);
    // A second open while an area is mapped is refused rather than replacing the area in use.
    if (area_.Data() != nullptr) return FPC_ERR_OPEN;
    MappedArea area;
    if (const std::int32_t mapped = area.Map(name); mapped != FPC_OK) return mapped;
    if (area.Size() < sizeof(FpcLinkHeader)) return FPC_ERR_CORRUPT;
    const auto* header = static_cast<const FpcLinkHeader*>(area.Data());
    if (header->magic != kFpcLinkMagic) return FPC_ERR_CORRUPT;
    // For example, requiredVersion 2 refuses a header version of 1 but takes 2 or 3; 0 skips the
    // check.
    if (requiredVersion != 0 && header->version < requiredVersion) return FPC_ERR_VERSION;
    version_ = header->version;
    area_ = std::move(area);
    return FPC_OK;
  }

  void Close() {
    std::lock_guard lock(mutex_);
    // Assigning an empty area unmaps the old view through the swap in operator=; with nothing open
    // it changes nothing.
    area_ = MappedArea();
    version_ = 0;
  }

  bool IsOpen() {
    std::lock_guard lock(mutex_);
    return area_.Data() != nullptr;
  }

  std::uint32_t Version() {
    std::lock_guard lock(mutex_);
    return version_;
  }

 private:
  std::mutex mutex_;
  MappedArea area_;
  std::uint32_t version_ = 0;
};

FpcLink& Link() {
  // Built on the first call and destroyed at program exit, when its MappedArea unmaps any area
  // still held.
  static FpcLink link;
  return link;
}

}  // namespace

bool FPC_OpenArea(const char* name, std::uint32_t requiredVersion, std::int32_t* result) {
  // A null name fails as FPC_ERR_NOSIM without touching the link.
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
