// Global state of the position subsystem: the two Boards, the hash key
// tables and the one random generator.
#pragma once

#include "position/board.h"

extern Board gameBoard;    // follows the game
extern Board searchBoard;  // the search's whole-record copy of gameBoard

extern HashKey pieceSquareKey[2][7][64];
extern HashKey holdingKey[2][7][17];
extern HashKey epKey[66];
extern HashKey castleKey[2][2];  // [colour][0 queenside, 1 kingside]

extern uint32_t randomState;
