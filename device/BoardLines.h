// The lines the board registry writes: a board's line in the board list and a switch event's
// line in the event log. The console's operators and scripts read them, so their text is fixed.
#pragma once

#include <cstdint>
#include <string>

#include "CorvalaAPI.h"

// "<id> <LEDs> LEDs/<switches> switches/<digits> 7Seg": the counts of caps, in decimal.
std::string BoardLine(const std::string& id, const BOARDCAPS& caps);

// "<id>  SW:<switchNumber>  Dir:<direction>", in decimal, two blanks before each field.
std::string SwitchEventLine(const std::string& id, std::int32_t switchNumber,
                            std::int32_t direction);
