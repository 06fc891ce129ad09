#include "movegen/legal.h"

#include "eval/exchange.h"
#include "front/state.h"
#include "movegen/attacks.h"
#include "movegen/movegen.h"

int generateLegalMoves(Board& board, Move* out) {
  Move list[kMaxMoves];
  const int captures = generateCaptures(board, list);
  orderCaptures(board, list);
  const int quiet = generateQuiet(board, list + captures);
  const int total = captures + quiet + generateUnderPromotions(board, list + captures + quiet);
  const int mover = board.sideToMove;
  int legal = 0;
  for (int i = 0; i < total; i++) {
    makeMove(board, list[i]);
    if (!isInCheck(board, mover)) out[legal++] = list[i];
    unmakeMove(board);
  }
  return legal;
}

bool isLegalMove(Board& board, Move move) {
  if (!isMove(move)) return false;
  Move legal[kMaxMoves];
  const int count = generateLegalMoves(board, legal);
  for (int i = 0; i < count; i++)
    if (legal[i] == move) return true;
  return false;
}

bool isUnblockableCheck(const Board& board) {
  const int side = board.sideToMove, k = board.kingSquare[side];
  const Bitboard checkers = attackersOf(board, k) & board.colorBoard[otherColor(side)];
  if (popCount(checkers) >= 2) return true;
  return (checkers & (knightAttacks[k] | kingAttacks[k])) != 0;
}

bool isMate(Board& board) {
  if (!isInCheck(board, board.sideToMove)) return false;
  Move legal[kMaxMoves];
  if (generateLegalMoves(board, legal)) return false;
  return isUnblockableCheck(board) || crazyhouseMode == 1;
}
