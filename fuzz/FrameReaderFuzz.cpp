// The frame reader fed any stream in any chunks: it gives the frames a plain reading of the
// framing gives, whatever the chunking, and fails exactly where that reading fails.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <vector>

#include "PanelFrameReader.h"

namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "PanelFrameReader: %s\n", what);
  std::abort();
}

struct Reading {
  std::vector<std::vector<std::uint8_t>> frames;
  bool failed = false;
};

// The whole stream at once: length, payload, length, payload ... until a bad length or the end.
Reading Model(std::span<const std::uint8_t> stream, std::size_t limit) {
  Reading r;
  std::size_t at = 0;
  while (stream.size() - at >= 4) {
    const std::uint32_t length = std::uint32_t{stream[at]} | std::uint32_t{stream[at + 1]} << 8 |
                                 std::uint32_t{stream[at + 2]} << 16 |
                                 std::uint32_t{stream[at + 3]} << 24;
    if (length == 0 || length > limit) {
      r.failed = true;
      break;
    }
    if (stream.size() - at - 4 < length) break;
    r.frames.emplace_back(stream.begin() + static_cast<std::ptrdiff_t>(at + 4),
                          stream.begin() + static_cast<std::ptrdiff_t>(at + 4 + length));
    at += 4 + length;
  }
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Byte 0: the payload limit (small, so that lengths reach it); byte 1: the chunking seed;
  // the rest: the stream.
  if (size < 2) return 0;
  const std::size_t limit = 1 + data[0] % 64 * 4;
  std::uint32_t seed = data[1];
  const std::span<const std::uint8_t> stream(data + 2, size - 2);
  const Reading expected = Model(stream, limit);

  PanelFrameReader reader(limit);
  Reading got;
  std::size_t at = 0;
  while (at < stream.size() || at == 0) {
    seed = seed * 1103515245u + 12345u;
    const std::size_t chunk = std::min<std::size_t>(stream.size() - at, (seed >> 16) % 23);
    reader.Feed(stream.subspan(at, chunk));
    at += chunk;
    // Frames are taken sometimes after every chunk, sometimes only later.
    if ((seed & 1u) != 0 || at == stream.size()) {
      while (auto frame = reader.Next()) got.frames.push_back(std::move(*frame));
    }
    if (stream.empty()) break;
  }
  got.failed = reader.Failed();
  if (got.failed != expected.failed)
    Fail(got.failed ? "failed on a sound stream" : "missed a fault");
  if (got.frames != expected.frames) Fail("frames differ from the stream's");
  if (!got.failed) {
    std::size_t taken = 0;
    for (const auto& f : got.frames) taken += 4 + f.size();
    if (reader.Buffered() != stream.size() - taken) Fail("buffered bytes are not the rest");
  }
  return 0;
}
