// Global state of the evaluation: piece values, piece-square tables and the
// weights of the evaluation terms.
#pragma once

#include <cstdint>

#include "position/types.h"

extern int32_t pieceValue[7];               // by piece code; the king's entry is 0
extern int32_t pieceSquareValue[2][7][64];  // [colour][piece code][square]
// For each colour and king square, the squares the king would not want to
// stand on: their piece-square value is more than 10 below the king's own.
extern Bitboard poorKingSquares[2][64];
extern int32_t defactor;  // scale of the piece-square tables, applied when they are built
extern int32_t nkfactor;  // weight of king danger
extern int32_t bcfactor;  // weight of board control
