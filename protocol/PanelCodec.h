// Messages to frames and payloads to messages, both by the field lists of PanelFields.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "PanelMessages.h"

// Each returns one whole frame (length prefix included). EncodeSnapshot leaves the states out.
std::vector<std::uint8_t> EncodeRequest(const PanelRequest& request);
std::vector<std::uint8_t> EncodeSnapshot(const PanelRack& rack);
std::vector<std::uint8_t> EncodeUpdate(const PanelUpdate& update);
std::vector<std::uint8_t> EncodeReply(const PanelReply& reply);

// An update as frames: consecutive boards in one frame while its payload stays within
// maxPayload (at least one board each). None for an update without boards.
std::vector<std::vector<std::uint8_t>> EncodeUpdateFrames(
    const PanelUpdate& update, std::size_t maxPayload = kUpdateFramePayload);
// What a panel gets after its Hello: the snapshot, then every board's state in updates, all in
// one byte string.
std::vector<std::uint8_t> EncodeRackFrames(const PanelRack& rack);

// Decode one payload (without its length prefix). nullopt for anything malformed: unknown
// type, short or trailing bytes, bad magic or version, counts past the limits, a state
// that does not fit its board, a board with more channels of a kind than a state carries,
// flag bytes other than 0/1, identifiers empty or with NUL.
std::optional<PanelRequest> DecodeRequest(std::span<const std::uint8_t> payload);
std::optional<PanelServerMessage> DecodeServerMessage(std::span<const std::uint8_t> payload);

// The version a Hello payload names when it has the protocol's magic, whatever the version;
// nullopt for anything else. For telling a panel of another version why it was turned away.
std::optional<std::uint32_t> PanelHelloVersion(std::span<const std::uint8_t> payload);
