// Static exchange evaluation and the ordering of capture lists.
#pragma once

#include "position/board.h"

// What the move wins for color once every exchange on its target square is
// played out: a capture, a quiet move or a drop.
int staticExchange(const Board& board, Color color, Move move);

// Sorts the run of moves (ended by a word of 0x800000 or more) best first
// and returns the position just after the last move worth 20 or more (the
// list's start if none is). *bestGain, if given, becomes the best move's
// gain, or 0 when no move gains.
Move* orderCaptures(const Board& board, Move* list, int* bestGain = nullptr);
