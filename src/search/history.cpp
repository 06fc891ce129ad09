#include "search/history.h"

#include "movegen/movegen.h"
#include "position/state.h"
#include "search/state.h"

namespace {
constexpr Bitboard kCentre = (1ULL << 26) | (1ULL << 27) | (1ULL << 28) | (1ULL << 29) | (1ULL << 34) | (1ULL << 35) |
                             (1ULL << 36) | (1ULL << 37);  // d3-d6, e3-e6
}

void historyReset() {
  for (Color c : kColors)
    for (int p = kPawn; p <= kKing; p++) {
      preferredSquares[c][0][p] = kCentre;
      preferredSquares[c][1][p] = 0;
      for (Square s = kA1; s <= kH8; ++s) historyCount[c][0][p][s] = historyCount[c][1][p][s] = 0;
    }
}

void historyUpdate(Move move, int depth) {
  const Color side = searchBoard.sideToMove;
  const Square to = toSquare(move);
  const PieceCode piece = movingPiece(move);
  const int kind = isDrop(move) ? 1 : 0;
  const uint64_t count = historyCount[side][kind][piece][to] += uint64_t(depth);
  if (preferredSquares[side][kind][piece] & (Bitboard(1) << to)) return;
  // Push out the first weaker square; king sets receive squares but never give them up.
  for (int q = kPawn; q <= kQueen; q++)
    for (int k = 0; k < 2; k++)
      for (Bitboard b = preferredSquares[side][k][q]; b;) {
        const Square x = popLowest(b);
        if (historyCount[side][k][q][x] < count) {
          preferredSquares[side][k][q] &= ~(Bitboard(1) << x);
          preferredSquares[side][kind][piece] |= Bitboard(1) << to;
          return;
        }
      }
}

void historyAge() {
  for (Color c : kColors)
    for (int k = 0; k < 2; k++)
      for (int p = kPawn; p <= kKing; p++)
        for (Square s = kA1; s <= kH8; ++s) historyCount[c][k][p][s] /= 5;
}
