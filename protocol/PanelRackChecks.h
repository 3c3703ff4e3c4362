// What a rack makes of the messages: the blank state of a board, whether a state fits its
// board, whether a request addresses something the rack has, and updates applied to it.
#pragma once

#include <vector>

#include "PanelMessages.h"

// The state a board with these capabilities has when everything is dark and released.
PanelBoardState PanelBlankState(const BOARDCAPS& caps);
// True when every vector of state has the length the capabilities give.
bool PanelStateFits(const BOARDCAPS& caps, const PanelBoardState& state);

// Checks a decoded request against the rack it addresses: the board index exists, the
// switch is one of the board's First..Last (Count > 0), the direction is 0 or 1, an analog
// value of 0..CORVALA_SIM_ANALOG_MAX goes to a board with an analog input. Hello is never valid
// after the first frame.
bool PanelRequestFitsRack(const PanelRequest& request, const std::vector<PanelBoardInfo>& boards);

// Applies an update to a rack; false (rack unchanged) when an index is out of range or a
// state does not fit its board.
bool ApplyPanelUpdate(PanelRack& rack, const PanelUpdate& update);
