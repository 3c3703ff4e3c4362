/*
 * Buffers a stream's bytes and cuts them into length-prefixed payloads. Feed appends, HasFrame and
 * Next read the little-endian length at start_ through ByteReader, and Next moves start_ past each
 * frame it hands out. A zero or oversized length sets failed_ for good, and after that Feed and
 * Next do nothing.
 */
#include "PanelFrameReader.h"

#include "ByteCodec.h"

using corvala::protocol::kFrameLengthBytes;

void PanelFrameReader::Feed(std::span<const std::uint8_t> bytes) {
  if (failed_) return;
  // Drop what was taken before growing, so the buffer stays near one frame.
  if (start_ > 0 && start_ == buffer_.size()) {
    buffer_.clear();
    start_ = 0;
  } else if (start_ > 65536) {
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(start_));
    start_ = 0;
  }
  buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
}

std::uint32_t PanelFrameReader::PendingLength() const {
  return corvala::protocol::ByteReader(std::span(buffer_).subspan(start_, kFrameLengthBytes)).U32();
}

bool PanelFrameReader::HasFrame() const {
  if (failed_ || Buffered() < kFrameLengthBytes) return false;
  const std::uint32_t length = PendingLength();
  // A bad length also counts as ready, so the caller goes on to Next, which sets failed_. With 10
  // bytes buffered, a length of 6 is ready and a length of 7 is not.
  return length == 0 || length > maxPayload_ || Buffered() - kFrameLengthBytes >= length;
}

std::optional<std::vector<std::uint8_t>> PanelFrameReader::Next() {
  if (failed_ || Buffered() < kFrameLengthBytes) return std::nullopt;
  const std::uint32_t length = PendingLength();
  if (length == 0 || length > maxPayload_) {
    failed_ = true;
    return std::nullopt;
  }
  if (Buffered() - kFrameLengthBytes < length) return std::nullopt;
  const auto begin = buffer_.begin() + static_cast<std::ptrdiff_t>(start_ + kFrameLengthBytes);
  std::vector<std::uint8_t> payload(begin, begin + static_cast<std::ptrdiff_t>(length));
  // Only start_ moves; Feed reclaims the taken bytes before its next append.
  start_ += kFrameLengthBytes + length;
  return payload;
}
