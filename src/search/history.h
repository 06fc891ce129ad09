// The move history table of the default style: counters of quiet best moves
// and, from them, the preferred target squares that the quiet-move generator
// emits first. Every search thread keeps its own.
#pragma once

#include <cstdint>

#include "movegen/movegen.h"
#include "position/types.h"

struct MoveHistory {
  uint64_t count[2][2][7][64];  // [colour][0 board move, 1 drop][piece][to]
  PreferredSquares preferred;
};

void historyReset(MoveHistory& history);                                     // as a new game begins
void historyUpdate(MoveHistory& history, Color side, Move move, int depth);  // a quiet best move of side
void historyAge(MoveHistory& history);
