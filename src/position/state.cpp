/*
 * Gives the shared position globals their storage; the key and value tables start zeroed.
 */
#include "position/state.h"

Board gameBoard;
GameClock gameClock;

HashKey pieceSquareKey[2][7][64];
HashKey holdingKey[2][7][17];
HashKey epKey[66];
HashKey castleKey[2][2];

uint32_t randomState;

int32_t pieceValue[7];
int32_t pieceSquareValue[2][7][64];
