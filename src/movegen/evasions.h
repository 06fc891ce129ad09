// Special generators for the search: contact checks, and the moves out of
// check (captures of the checker, then interpositions, drops and king steps).
#pragma once

#include "position/board.h"

int generateContactChecks(const Board& board, Move* list);
int generateEvasionCaptures(Board& board, Move* list);  // only when the side to move is in check
int generateEvasionBlocks(const Board& board, Move* list);
