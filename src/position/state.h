// Global state of the position subsystem: the game's Board, the hash key
// tables, the one random generator and the values the balances count in.
#pragma once

#include "position/board.h"
#include "position/game.h"

extern Board gameBoard;  // follows the game
extern GameClock gameClock;

extern HashKey pieceSquareKey[2][7][64];
extern HashKey holdingKey[2][7][17];
extern HashKey epKey[66];
extern HashKey castleKey[2][2];  // [colour][0 queenside, 1 kingside]

extern uint32_t randomState;

// The values the Board's material and piece-square balances count in; the
// evaluation builds them at start-up.
extern int32_t pieceValue[7];               // by piece code; the king's entry is 0
extern int32_t pieceSquareValue[2][7][64];  // [colour][piece code][square]
