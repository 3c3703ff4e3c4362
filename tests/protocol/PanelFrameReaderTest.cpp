// The frame reader: frames however the stream is cut, and lengths that break it.
#include "PanelFrameReader.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "ProtocolSamples.h"
#include "support/RowName.h"

namespace {

using protocol_samples::Payload;
using protocol_samples::PutU32;
using protocol_samples::SampleRack;

// Three requests are joined into one stream and read twice, once fed a byte at a time and once
// whole. Both ways must yield the same payloads, each without its 4-byte length prefix.
TEST(PanelFrameReader, CutsFramesFedByteByByteAndAllAtOnce) {
  std::vector<std::uint8_t> stream;
  const std::vector<PanelRequest> requests = {PanelHello{}, PanelPressSwitch{5, 0, 1, 1},
                                              PanelSetAnalog{6, 0, 3}};
  for (const auto& r : requests) {
    const auto frame = EncodeRequest(r);
    stream.insert(stream.end(), frame.begin(), frame.end());
  }
  for (const bool byteByByte : {true, false}) {
    PanelFrameReader reader(kMaxRequestPayload);
    std::vector<std::vector<std::uint8_t>> frames;
    if (byteByByte) {
      for (std::uint8_t b : stream) {
        // Next is drained after every byte, so each frame comes out as soon as its last byte is
        // in.
        reader.Feed(std::span(&b, 1));
        while (auto f = reader.Next()) frames.push_back(*f);
      }
    } else {
      reader.Feed(stream);
      while (auto f = reader.Next()) frames.push_back(*f);
    }
    ASSERT_EQ(frames.size(), requests.size());
    for (std::size_t i = 0; i < requests.size(); ++i) {
      EXPECT_EQ(frames[i], Payload(EncodeRequest(requests[i])));
    }
    EXPECT_FALSE(reader.Failed());
    // Nothing may stay buffered once the last frame is out.
    EXPECT_EQ(reader.Buffered(), 0u);
  }
}

struct BadLength {
  std::string name;
  std::uint32_t length;
  friend void PrintTo(const BadLength& row, std::ostream* os) { *os << row.name; }
};

class BadFrameLengths : public testing::TestWithParam<BadLength> {};

// Only a 4-byte length prefix is fed, with no payload behind it, so the reader must fail on the
// length alone.
TEST_P(BadFrameLengths, BreakTheStreamBeforeAnyPayloadIsBuffered) {
  PanelFrameReader reader(kMaxRequestPayload);
  std::vector<std::uint8_t> header(4);
  PutU32(header, 0, GetParam().length);
  reader.Feed(header);
  EXPECT_FALSE(reader.Next().has_value());
  EXPECT_TRUE(reader.Failed());
  const std::uint8_t more[8] = {};
  reader.Feed(more);  // ignored once failed
  EXPECT_FALSE(reader.Next().has_value());
}

// A zero length is refused along with any length above the reader's limit, from one past it up to
// the largest 32-bit value.
INSTANTIATE_TEST_SUITE_P(PanelFrameReader, BadFrameLengths,
                         testing::Values(BadLength{"Zero", 0},
                                         BadLength{"OneOverLimit", kMaxRequestPayload + 1},
                                         BadLength{"Huge", 0xFFFFFFFFu}),
                         RowName());

// A snapshot frame missing its last byte is a wait, not a failure, and feeding that byte completes
// it.
TEST(PanelFrameReader, WaitsForAPartialFrame) {
  PanelFrameReader reader(kMaxServerPayload);
  const auto frame = EncodeSnapshot(SampleRack());
  reader.Feed(std::span(frame).first(frame.size() - 1));
  EXPECT_FALSE(reader.Next().has_value());
  EXPECT_FALSE(reader.Failed());
  reader.Feed(std::span(frame).last(1));
  const auto payload = reader.Next();
  ASSERT_TRUE(payload.has_value());
  EXPECT_EQ(*payload, Payload(frame));
}

}  // namespace
