// Hash keys: tables drawn from a fixed seed, so that keys are the same in
// every run (the learn file stores them), and the initial position's key.
#pragma once

#include "position/board.h"

void generateKeyTables();

// Regenerates the tables, reseeds the generator from the time and sets the
// key of the initial position (a sum of piece keys, then the castling keys).
void computeHashKey(Board& board);

// The key a board with no pieces, no castling rights and empty hands would
// have if it were reached by moves from the initial position.
HashKey emptyBoardKey();

// The key of any position from scratch, equal to the key make and unmake
// keep for the same position reached by moves.
HashKey keyFromScratch(const Board& board);

// The part of the board's key that its hands give.
HashKey handsKey(const Board& board);
