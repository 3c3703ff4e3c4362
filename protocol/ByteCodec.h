// The protocol's bytes: little-endian integers and raw bytes into a length-prefixed frame, and
// out of a payload. Used by the message codec and the frame reader; knows no message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <utility>
#include <vector>

namespace corvala::protocol {

// Bytes of the length prefix in front of every payload.
inline constexpr std::size_t kFrameLengthBytes = 4;

// Builds one frame: the payload is appended, Finish() puts its length in front.
class ByteWriter {
 public:
  ByteWriter() : bytes_(kFrameLengthBytes) {}

  void U8(std::uint8_t v) { bytes_.push_back(v); }
  void U32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
  void U64(std::uint64_t v) {
    U32(static_cast<std::uint32_t>(v));
    U32(static_cast<std::uint32_t>(v >> 32));
  }
  void Bytes(const void* data, std::size_t size) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    bytes_.insert(bytes_.end(), p, p + size);
  }
  // Fills in the length prefix and hands over the frame.
  std::vector<std::uint8_t> Finish() {
    const auto length = static_cast<std::uint32_t>(bytes_.size() - kFrameLengthBytes);
    for (std::size_t i = 0; i < kFrameLengthBytes; ++i) {
      bytes_[i] = static_cast<std::uint8_t>(length >> (8 * i));
    }
    return std::move(bytes_);
  }

 private:
  std::vector<std::uint8_t> bytes_;
};

// Reads a payload. Any read past the end fails the reader for good and yields zeros, so a
// decoder can read its whole layout and check once at the end.
class ByteReader {
 public:
  explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::uint8_t U8() {
    if (!Have(1)) return 0;
    return bytes_[pos_++];
  }
  std::uint32_t U32() {
    if (!Have(4)) return 0;
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= std::uint32_t{bytes_[pos_++]} << (8 * i);
    return v;
  }
  std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
  std::uint64_t U64() {
    const std::uint64_t low = U32();
    return low | (std::uint64_t{U32()} << 32);
  }
  // Copies size bytes to out; false (out untouched) when fewer are left.
  bool Bytes(void* out, std::size_t size) {
    if (!Have(size)) return false;
    std::memcpy(out, bytes_.data() + pos_, size);
    pos_ += size;
    return true;
  }
  void Fail() { failed_ = true; }
  bool Ok() const { return !failed_; }
  // True when everything was read and nothing failed.
  bool AtEnd() const { return !failed_ && pos_ == bytes_.size(); }
  std::size_t Remaining() const { return bytes_.size() - pos_; }

 private:
  bool Have(std::size_t n) {
    if (failed_ || bytes_.size() - pos_ < n) {
      failed_ = true;
      return false;
    }
    return true;
  }

  std::span<const std::uint8_t> bytes_;
  std::size_t pos_ = 0;
  bool failed_ = false;
};

}  // namespace corvala::protocol
