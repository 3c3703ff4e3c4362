// The panel protocol: what the simulated library's endpoint and corvala-panel say to each
// other over a local stream socket. Plain C++, shared by both sides; either includes this.
//
// Framing: every message is one frame, a 4-byte little-endian payload length followed by
// the payload; the payload's first byte is its PanelMessageType. A length of 0 or above the
// receiver's limit (kMaxRequestPayload at the library, kMaxServerPayload at the panel) is
// a protocol fault. Each message's fields, in wire order, are its field list in PanelFields.h.
//
// Conversation:
//   panel -> library  Hello        the protocol's magic and version (kPanelProtocolVersion)
//   library -> panel  Snapshot     the rack's boards: identifier, handle, record and controls
//                                  (once, after Hello); their states (with the controls'
//                                  positions) follow in Updates, which together name every
//                                  board before anything else is sent
//   library -> panel  Update       boards whose state changed (coalesced, at most ~60/s), as
//                                  many frames as it takes to keep each below
//                                  kUpdateFramePayload
//   panel -> library  PressSwitch  a switch of a board pressed or released
//   panel -> library  SetAnalog    a board's analog value
//   panel -> library  SetUnplugged a board's cable pulled or plugged back
//   panel -> library  TurnEncoder  an encoder turned by detents at a rate
//   panel -> library  SetPosition  a selector or toggle moved to a position
//   library -> panel  Reply        to each request by its number: 0 or CORVALA_SIM_ERR_*
//
// A message carries at most CORVALA_SIM_MAX_BOARDS boards, at most kMaxChannelsPerKind channels
// of one kind on a board and identifiers of at most CORVALA_SIM_MAX_IDENTIFIER characters.
//
// A Hello of another version is refused: the library closes the connection (and says so on its
// standard error); a panel closed on before any rack says it may speak another version.
//
// Everything received is untrusted: decoding checks every length, count and value, and a
// receiver that gets anything malformed, oversized or out of range closes the connection.
#pragma once

#include "PanelCodec.h"        // messages to frames and back
#include "PanelFrameReader.h"  // the byte stream cut into payloads
#include "PanelMessages.h"     // limits, message types, what each message holds
#include "PanelRackChecks.h"   // requests and updates against the rack they address
