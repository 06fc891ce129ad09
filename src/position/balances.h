// The values a Board's material and piece-square balances count in: a
// piece's value by its code (the king's is 0), and each colour's
// piece-square tables. Each engine builds its own (eval/values.h) and its
// boards point to them; a command that changes a value changes them.
#pragma once

#include <cstdint>

struct PieceValues {
  int32_t piece[7];          // by piece code
  int32_t square[2][7][64];  // [colour][piece code][square]
};
