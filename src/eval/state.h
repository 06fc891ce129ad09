// Global state of the evaluation: piece values, piece-square tables and the
// weights of the evaluation terms.
#pragma once

#include <cstdint>

extern int32_t pieceValue[7];             // by piece code; the king's entry is 0
extern int32_t pieceSquareValue[2][7][64];  // [colour][piece code][square]
extern int32_t defactor;  // scale of the piece-square tables, applied when they are built
extern int32_t nkfactor;  // weight of king danger
extern int32_t bcfactor;  // weight of board control
