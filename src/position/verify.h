// A consistency checker: recomputes every position-determined field of a
// Board from its squares, colour Bitboards and holdings and compares them
// with the incrementally kept ones. Used by the tests and under fuzzing.
#pragma once

#include <string>

#include "position/board.h"

// Empty when the board is consistent, else a description of the first fault.
std::string boardInconsistency(const Board& board);
