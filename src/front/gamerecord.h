// The game record: the only way moves are played on gameBoard and taken back.
#pragma once

#include "position/board.h"
#include "search/state.h"

// The search continues a game's ply arrays for up to kMaxHeight plies, so a
// game stops taking moves that far before the arrays end.
constexpr int kMaxGamePly = kMaxPly - kMaxHeight - 2;

int playMove(Board& board, Move move, int announce);  // 0 played, -1 not legal (nothing changes)
int takeBackMove(Board& board);                       // 0, or -1 when nothing is left to take back
void announceMate(int matedColor);
void stampTurnStart(Board& board);
