// The evaluation of the strong playing style.
#pragma once

#include "position/board.h"

// Score in hundredths of a pawn for the side to move.
int strongEval(const Board& board);
