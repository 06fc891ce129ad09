// The move history table: counters of quiet best moves and, from them, the
// preferred target squares that the quiet-move generator emits first.
#pragma once

#include "position/types.h"

void historyReset();
void historyUpdate(Move move, int depth);  // side: searchBoard's side to move
void historyAge();
