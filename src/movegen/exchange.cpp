#include "movegen/exchange.h"

#include <algorithm>

#include "position/attacks.h"

namespace {

// The rook, bishop or queen standing directly behind `from` on the line
// through `to`: the first piece past `from` on that ray, if it slides along
// the line. Squares grow along a ray that leads away from a lower square.
inline Bitboard xrayBehind(const Board& b, Square from, Square to) {
  const Bitboard beyond = rayBeyond[to][from] & occupied(b);
  if (!beyond) return 0;
  const Square first = from > to ? lowestSquare(beyond) : highestSquare(beyond);
  return squareMask[first] & (b.pieceBoard[kQueen] | b.pieceBoard[lineType[from][to]]);
}

inline int leastValuableAttacker(const Board& b, Bitboard attackers, Color side) {
  attackers &= b.colorBoard[side];
  for (PieceCode piece : {kPawn, kKnight, kBishop, kRook, kQueen})
    if (Bitboard set = attackers & b.pieceBoard[piece]) return lowestSquare(set);
  return -1;
}

}  // namespace

int staticExchange(const Board& b, Color color, Move move) {
  const int32_t* pieceValue = b.values->piece;
  const Square from = fromSquare(move), to = toSquare(move);
  const Color enemy = otherColor(color);
  // A dropped piece leaves no square behind it and uncovers no slider.
  const bool drop = isDrop(move);
  // Nothing can recapture: no enemy piece attacks the target (the counts
  // include the king, which the exchange leaves out, so this errs only
  // towards the full exchange) and none stands behind the capturer.
  const Bitboard behind = drop ? 0 : xrayBehind(b, from, to);
  if (b.attackCount[enemy][to] == 0 && !(behind & b.colorBoard[enemy])) return pieceValue[b.squares[to]];
  int gain[33];
  gain[0] = pieceValue[b.squares[to]];
  int next = pieceValue[movingPiece(move)];
  int sign = -1, n = 1;
  // A pawn's push does not attack its target, so the mover is taken out rather than toggled.
  Bitboard attackers = (attackersOf(b, to) & ~(drop ? 0 : squareMask[from])) | behind;
  for (Color side = color; attackers && n < 32;) {
    side = otherColor(side);
    const int found = leastValuableAttacker(b, attackers, side);
    if (found < 0) break;
    const Square w = Square(found);
    gain[n] = gain[n - 1] + sign * next;
    n++;
    next = pieceValue[b.squares[w]];
    attackers ^= squareMask[w];
    sign = -sign;
    attackers |= xrayBehind(b, w, to);
  }
  for (int j = n - 1; j >= 1; j--)
    gain[j - 1] = (j % 2 == 0) ? std::max(gain[j - 1], gain[j]) : std::min(gain[j - 1], gain[j]);
  return gain[0];
}

Move* orderCaptures(const Board& b, Move* list, int* bestGain) {
  const int32_t* pieceValue = b.values->piece;
  int scores[kMaxMoves];
  int count = 0;
  for (; isMove(list[count]); count++) {
    const Move m = list[count];
    const int score = b.squares[toSquare(m)] ? staticExchange(b, b.sideToMove, m) : pieceValue[kKnight];
    // Insertion keeps equal scores in generation order.
    int i = count;
    for (; i > 0 && scores[i - 1] < score; i--) {
      scores[i] = scores[i - 1];
      list[i] = list[i - 1];
    }
    scores[i] = score;
    list[i] = m;
  }
  if (bestGain) *bestGain = count && scores[0] > 0 ? scores[0] : 0;
  int good = 0;
  while (good < count && scores[good] >= 20) good++;
  return list + good;
}
