#include "search/history.h"

#include "movegen/movegen.h"
#include "position/state.h"
#include "search/state.h"

namespace {
constexpr Bitboard kCentre = (1ULL << 26) | (1ULL << 27) | (1ULL << 28) | (1ULL << 29) | (1ULL << 34) | (1ULL << 35) |
                             (1ULL << 36) | (1ULL << 37);  // d3-d6, e3-e6
}

void historyReset() {
  for (int p = kPawn; p <= kKing; p++)
    for (int c = 0; c < 2; c++) {
      preferredSquares[p][c][0] = kCentre;
      preferredSquares[p][c][1] = 0;
      for (Square s = kA1; s <= kH8; ++s) historyCount[s][p][c][0] = historyCount[s][p][c][1] = 0;
    }
}

void historyUpdate(Move move, int depth) {
  const Color side = searchBoard.sideToMove;
  const Square to = toSquare(move);
  const PieceCode piece = movingPiece(move);
  const int kind = isDrop(move) ? 1 : 0;
  const uint64_t count = historyCount[to][piece][side][kind] += uint64_t(depth);
  if (preferredSquares[piece][side][kind] & (Bitboard(1) << to)) return;
  // Push out the first weaker square; king sets receive squares but never give them up.
  for (int q = kPawn; q <= kQueen; q++)
    for (int k = 0; k < 2; k++)
      for (Bitboard b = preferredSquares[q][side][k]; b;) {
        const Square x = popLowest(b);
        if (historyCount[x][q][side][k] < count) {
          preferredSquares[q][side][k] &= ~(Bitboard(1) << x);
          preferredSquares[piece][side][kind] |= Bitboard(1) << to;
          return;
        }
      }
}

void historyAge() {
  for (Square s = kA1; s <= kH8; ++s)
    for (int p = kPawn; p <= kKing; p++)
      for (int c = 0; c < 2; c++)
        for (int k = 0; k < 2; k++) historyCount[s][p][c][k] /= 5;
}
