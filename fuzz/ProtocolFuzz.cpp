// Both directions of the panel protocol over any payload: what decodes encodes back to the
// very same frame (the encoding is canonical), and what does not decode is refused quietly.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <variant>
#include <vector>

#include "PanelProtocol.h"

namespace {

// Prints which property broke and aborts, so the fuzzer keeps the input as a crash.
[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "panel protocol: %s\n", what);
  std::abort();
}

// Prefixes the payload with its length as four bytes, lowest first. A 5-byte payload becomes 05 00
// 00 00 and then the payload, which is exactly what a canonical encoder must give back.
std::vector<std::uint8_t> Framed(std::span<const std::uint8_t> payload) {
  std::vector<std::uint8_t> frame(4);
  const auto n = static_cast<std::uint32_t>(payload.size());
  for (std::size_t i = 0; i < 4; ++i) frame[i] = static_cast<std::uint8_t>(n >> (8 * i));
  frame.insert(frame.end(), payload.begin(), payload.end());
  return frame;
}

// std::visit needs an overload for every alternative, so this visitor sends each kind of server
// message to its own encoder.
std::vector<std::uint8_t> Encode(const PanelServerMessage& message) {
  struct Visitor {
    std::vector<std::uint8_t> operator()(const PanelRack& m) const { return EncodeSnapshot(m); }
    std::vector<std::uint8_t> operator()(const PanelUpdate& m) const { return EncodeUpdate(m); }
    std::vector<std::uint8_t> operator()(const PanelReply& m) const { return EncodeReply(m); }
  };
  return std::visit(Visitor{}, message);
}

// Boards built from the bytes (channel counts, then every value), sent as update frames of a
// small bound: decoded and put together again they are the same boards, in the same order.
void UpdateFramesRoundTrip(std::span<const std::uint8_t> bytes) {
  // next() yields 0 once the bytes run out, so even a short input builds a complete update with
  // zero counts and values.
  std::size_t at = 0;
  auto next = [&]() -> std::uint8_t { return at < bytes.size() ? bytes[at++] : 0; };
  PanelUpdate update;
  // A version whose bytes all differ, varied by input size, so that a frame which drops or
  // reorders version bytes fails the final comparison.
  update.stateVersion = 0x0102030405060708ull ^ bytes.size();
  // Zero to five boards, with small channel counts, keep frames near the bound so that splitting
  // is exercised.
  const std::size_t boards = next() % 6;
  for (std::size_t b = 0; b < boards; ++b) {
    PanelBoardState s;
    s.leds.resize(next() % 40);
    s.switches.resize(next() % 40);
    s.digits.resize(next() % 20);
    s.datalines.resize(next() % 20);
    s.controls.resize(next() % 5);
    for (auto& v : s.controls) v = static_cast<std::int32_t>(next()) - 128;
    for (auto& v : s.leds) v = next() & 1;
    for (auto& v : s.switches) v = next() & 1;
    for (auto& d : s.digits) d = {static_cast<char>(next()), (next() & 1) != 0};
    for (auto& v : s.datalines) v = next() & 1;
    s.brightness = static_cast<std::int32_t>(next()) - 128;
    s.analog = next();
    s.enabled = next() & CORVALA_SIM_ENABLED_ALL;
    s.bound = (next() & 1) != 0;
    s.unplugged = (next() & 1) != 0;
    // Board indexes (0..7) may repeat and need not ascend; the frames must still keep this exact
    // order.
    update.boards.emplace_back(next() % 8, std::move(s));
  }
  // Bound is an even number from 16 to 526.
  const std::size_t bound = 16 + next() * 2;
  PanelUpdate again;
  for (const auto& frame : EncodeUpdateFrames(update, bound)) {
    // Each frame carries its 4-byte length prefix, which is skipped before decoding.
    const auto message = DecodeServerMessage(std::span(frame).subspan(4));
    const auto* part = message ? std::get_if<PanelUpdate>(&*message) : nullptr;
    if (part == nullptr) Fail("an update frame does not decode");
    // A single board cannot be split, so only frames holding two or more boards must stay within
    // the bound.
    if (part->boards.size() > 1 && frame.size() - 4 > bound) Fail("frame past its bound");
    // An update with no boards must therefore encode to no frames at all. For that reason the
    // version is compared only when boards exist.
    if (part->boards.empty()) Fail("an update frame without boards");
    again.stateVersion = part->stateVersion;
    again.boards.insert(again.boards.end(), part->boards.begin(), part->boards.end());
  }
  if (again.boards != update.boards) Fail("update frames do not give back the boards");
  if (!update.boards.empty() && again.stateVersion != update.stateVersion) Fail("state version");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> payload(data, size);
  // The update round trip runs on every input, separately from the decoding checks below.
  UpdateFramesRoundTrip(payload);
  const std::vector<std::uint8_t> frame = Framed(payload);

  // A request that decodes must re-encode to the framed input byte for byte.
  if (const auto request = DecodeRequest(payload)) {
    if (EncodeRequest(*request) != frame) Fail("request does not encode back to its bytes");
  }
  if (const auto message = DecodeServerMessage(payload)) {
    const std::vector<std::uint8_t> again = Encode(*message);
    if (again != frame) Fail("server message does not encode back to its bytes");
    // An update applies to a rack exactly when every index is a board whose shape it fits.
    if (const auto* rack = std::get_if<PanelRack>(&*message)) {
      // Sets every board i of the rack to its own current state, with the next version. This must
      // be accepted and must leave the states untouched.
      PanelRack copy = *rack;
      PanelUpdate update;
      update.stateVersion = rack->stateVersion + 1;
      for (std::size_t i = 0; i < rack->states.size(); ++i) {
        update.boards.emplace_back(static_cast<std::uint32_t>(i), rack->states[i]);
      }
      if (!ApplyPanelUpdate(copy, update)) Fail("a rack's own states do not apply to it");
      if (copy.states != rack->states) Fail("applying its own states changed the rack");
    }
  }
  return 0;
}
