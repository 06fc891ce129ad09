// Move-tree counting for engine developers: the number of leaves of the
// legal-move tree under the board's make and unmake.
#pragma once

#include <cstdint>

#include "position/board.h"

// The number of legal moves of the side to move, counted without making
// them (pins, checks and king safety from the attack counts).
int countLegalMoves(Board& board);

uint64_t perft(Board& board, int depth);

// "tarnwick perft DEPTH [VARIANT] [FEN]"; argv[0] is "perft". Returns the exit status.
int runPerft(int argc, char** argv);
