// What a rack makes of the messages: the blank state of a board, whether a state fits its
// board, whether a request addresses something the rack has, and updates applied to it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "PanelMessages.h"

// The state a board with these capabilities has when everything is dark and released (and
// with a board's controls, each at position 0).
PanelBoardState PanelBlankState(const BOARDCAPS& caps);
PanelBoardState PanelBlankState(const PanelBoardInfo& board);
// True when every vector of state has the length the capabilities give; with a board's
// controls, also one position per control, a selector's or toggle's among its positions.
bool PanelStateFits(const BOARDCAPS& caps, const PanelBoardState& state);
bool PanelStateFits(const PanelBoardInfo& board, const PanelBoardState& state);
// True when a board's controls name switches of its own, none twice, and have unique names.
bool PanelControlsFit(const PanelBoardInfo& board);
// The control of a board by name, else by decimal index.
std::optional<std::uint32_t> FindControl(const PanelBoardInfo& board, const std::string& control);

// Checks a decoded request against the rack it addresses: the board index exists, the
// switch is one of the board's First..Last (Count > 0), the direction is 0 or 1, an analog
// value of 0..CORVALA_SIM_ANALOG_MAX goes to a board with an analog input, a turn goes to an
// encoder (at most CORVALA_SIM_MAX_TURN_DETENTS either way, 1..kMaxDetentsPerSecond) and a
// position to a selector or toggle that has it. Hello is never valid
// after the first frame.
bool PanelRequestFitsRack(const PanelRequest& request, const std::vector<PanelBoardInfo>& boards);

// Applies an update to a rack; false (rack unchanged) when an index is out of range or a
// state does not fit its board.
bool ApplyPanelUpdate(PanelRack& rack, const PanelUpdate& update);
