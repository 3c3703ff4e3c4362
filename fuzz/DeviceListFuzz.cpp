// ParseDeviceList over any bytes and any claimed size, the bytes in a heap block of exactly
// their length so that a read past them is caught.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "BoardRegistry.h"

namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "ParseDeviceList: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The first five bytes choose the claimed size: relative to the list's length (often just
  // past it), or any 32-bit value.
  if (size < 5) return 0;
  const std::uint8_t mode = data[0];
  std::uint32_t raw = 0;
  std::memcpy(&raw, data + 1, sizeof raw);
  const std::size_t length = size - 5;
  std::uint32_t claimed = raw;
  if (mode % 3 == 0) claimed = static_cast<std::uint32_t>(length + raw % 16);
  if (mode % 3 == 1)
    claimed = static_cast<std::uint32_t>(length - std::min<std::size_t>(raw % 16, length));

  const std::unique_ptr<char[]> list(new char[length]);
  if (length != 0) std::memcpy(list.get(), data + 5, length);
  const std::vector<std::string> ids =
      ParseDeviceList(std::span<const char>(list.get(), length), claimed);

  const std::size_t counted = std::min<std::size_t>(claimed, length);
  if (counted < 3) {
    if (!ids.empty()) Fail("identifiers from fewer than three bytes");
    return 0;
  }
  // Joined with NULs the identifiers are the scanned bytes again.
  std::string joined;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    if (ids[i].find('\0') != std::string::npos) Fail("NUL inside an identifier");
    if (i != 0) joined.push_back('\0');
    joined += ids[i];
  }
  if (joined != std::string(list.get(), counted - 2)) Fail("identifiers do not cover the list");
  return 0;
}
