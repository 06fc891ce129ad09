/*
 * Adds up search depth for quiet best moves and lets a rising square take a lower-counted one's
 * place among the preferred, so each colour's number of preferred squares stays constant between
 * resets.
 */
#include "search/history.h"

void historyReset(MoveHistory& history) {
  history.preferred = kNewGamePreference;
  for (Color c : kColors)
    for (int p = kPawn; p <= kKing; p++)
      for (Square s = kA1; s <= kH8; ++s) history.count[c][0][p][s] = history.count[c][1][p][s] = 0;
}

void historyUpdate(MoveHistory& history, Color side, Move move, int depth) {
  const Square to = toSquare(move);
  const PieceCode piece = movingPiece(move);
  const int kind = isDrop(move) ? 1 : 0;
  const uint64_t count = history.count[side][kind][piece][to] += uint64_t(depth);
  Bitboard(&preferred)[2][7] = history.preferred.squares[side];
  if (preferred[kind][piece] & (Bitboard(1) << to)) return;
  // Push out the first weaker square; king sets receive squares but never give them up.
  for (int q = kPawn; q <= kQueen; q++)
    for (int k = 0; k < 2; k++)
      for (Bitboard b = preferred[k][q]; b;) {
        const Square x = popLowest(b);
        // The first lower count found gives way, not the lowest: with 9 met before 5, a count of
        // 10 replaces the 9. Equal counts change nothing.
        if (history.count[side][k][q][x] < count) {
          preferred[k][q] &= ~(Bitboard(1) << x);
          preferred[kind][piece] |= Bitboard(1) << to;
          return;
        }
      }
}

void historyAge(MoveHistory& history) {
  // Integer division turns 12 into 2 and anything below 5 into 0; the preferred squares stay.
  for (Color c : kColors)
    for (int k = 0; k < 2; k++)
      for (int p = kPawn; p <= kKing; p++)
        for (Square s = kA1; s <= kH8; ++s) history.count[c][k][p][s] /= 5;
}
