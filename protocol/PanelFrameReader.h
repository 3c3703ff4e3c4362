// Cuts the byte stream of a connection into frame payloads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// Feed it what the socket gave; take frames until Next() returns nullopt; Failed() says the
// stream broke the framing (a length of 0 or above maxPayload: close it).
class PanelFrameReader {
 public:
  explicit PanelFrameReader(std::size_t maxPayload) : maxPayload_(maxPayload) {}

  void Feed(std::span<const std::uint8_t> bytes);
  // The next complete payload, if one is buffered and the stream is sound.
  std::optional<std::vector<std::uint8_t>> Next();
  bool Failed() const { return failed_; }
  // Bytes received but not yet taken as a frame.
  std::size_t Buffered() const { return buffer_.size() - start_; }
  // True when Next() would give a frame or fail now.
  bool HasFrame() const;

 private:
  // The length prefix at start_; needs Buffered() >= 4.
  std::uint32_t PendingLength() const;

  std::size_t maxPayload_;
  std::vector<std::uint8_t> buffer_;
  std::size_t start_ = 0;
  bool failed_ = false;
};
