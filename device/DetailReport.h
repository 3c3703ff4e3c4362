// The detail report of one board: its type line, date and the four channel groups.
#pragma once

#include <string>
#include <vector>

#include "data.h"

// The 18 lines shown for a board. Throws ConvertError (IntText.h) when the type text does
// not convert; then nothing is returned.
std::vector<std::string> BuildDetailReport(const TlistCards& card);
