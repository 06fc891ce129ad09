// Rule questions: legal moves (by trial make), check and mate under either
// variant's rule (crazyhouseMode).
#pragma once

#include "movegen/movegen.h"
#include "position/board.h"

// No end marker; out holds kMaxMoves words. The quiet moves come in the
// order the preferred squares give them; *bestCaptureGain, if given, becomes
// what the best capture wins (orderCaptures).
int generateLegalMoves(Board& board, Move* out, const PreferredSquares& preferred = kNewGamePreference,
                       int* bestCaptureGain = nullptr);
bool isLegalMove(Board& board, Move move);
inline int isInCheck(const Board& board, Color color) {
  return board.attackCount[otherColor(color)][board.kingSquare[color]];
}
bool isUnblockableCheck(const Board& board);  // for the side to move
bool isMate(Board& board);

// True when the move is one the generators could produce in this position
// (legal or leaving the king attacked). Moves taken from the transposition
// table are checked with it: a key collision can deliver another position's move.
bool isPseudoLegalMove(const Board& board, Move move);
