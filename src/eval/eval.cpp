#include "eval/eval.h"

#include <algorithm>
#include <cstdio>

#include "eval/lanes.h"
#include "eval/weights.h"
#include "movegen/legal.h"
#include "position/attacks.h"
#include "position/board.h"

namespace {

constexpr int kFirstControlFile = 2;  // board control counts files c to g
constexpr int kLastControlFile = 6;

// Bughouse hands are scored unless the partner sits (no pieces will come)
// or has told us to go on.
bool handsMatter(const Board& b, const EvalContext& context) {
  return !b.crazyhouse && !context.hands->partnerSitting && !context.hands->partnerSaidGo;
}

// Value of the rook, knight and pawn types the colour holds none of in hand.
int missingTypesValue(const Board& b, Color color) {
  const int32_t* hand = b.holdings[color];
  int value = 0;
  for (PieceCode piece : {kRook, kKnight, kPawn})
    if (!hand[piece]) value += b.values->piece[piece];
  return value;
}

}  // namespace

// Whole files, eight squares at a time; a lane's sum stays far inside 16 bits.
int controlScore(const Board& b, const EvalContext& context) {
  FileLanes balance = {};
  for (int file = kFirstControlFile; file <= kLastControlFile; file++)
    balance += fileLanes(b.attackCount[kWhite], file) - fileLanes(b.attackCount[kBlack], file);
  return laneSum(balance) * context.weights->bcfactor;
}

// Each scored square first adds a quarter of the running total, so the
// ascending scan order is part of the result. A square with enemy - own = d
// scores d + 1 + (1 if empty); that also gives the single point of an empty,
// once-defended square that the king would not want to stand on. Each of the
// zone's files has its conditions worked out for its eight squares at once;
// only the scored squares then run the ordered sum, in one pass.
int kingDanger(const Board& b, Color color, const EvalContext& context) {
  const int16_t* own = b.attackCount[color];
  const int16_t* enemy = b.attackCount[otherColor(color)];
  const ZoneLanes& zone = context.zones->lanes[color][b.kingSquare[color]];
  const Bitboard empties = ~occupied(b);
  Bitboard scoredSquares = 0;
  FileLanes relief = {};
  for (int i = 0; i < zone.files; i++) {
    const int file = zone.firstFile + i;
    const FileLanes e = fileLanes(enemy, file), o = fileLanes(own, file), d = e - o;
    const FileLanes empty = rankLanes(empties, file);
    const FileLanes scored = ((d >= 0) & zone.zone[i]) | ((d == -1) & empty & zone.poor[i]);
    scoredSquares |= Bitboard(laneBits(scored)) << (8 * file);
    relief += o & ((e == 0) & (o > 1) & empty & zone.zone[i]);
  }
  int total = 0;  // never negative
  while (scoredSquares) {
    const Square s = popLowest(scoredSquares);
    total += (total >> 2) + enemy[s] - own[s] + 1 + int((empties >> s) & 1);
  }
  return std::max(total - laneSum(relief), 0) * context.weights->nkfactor;
}

int handMultiplier(const Board& b, Color color) {
  const int32_t* hand = b.holdings[color];
  int inHand = 0;
  for (int piece = kPawn; piece <= kQueen; piece++) inHand += hand[piece] * b.values->piece[piece];
  return std::min(inHand / 80 + 2, 12);
}

int handPenalty(const Board& b, const EvalContext& context) {
  if (!handsMatter(b, context)) return 0;
  return missingTypesValue(b, kBlack) - missingTypesValue(b, kWhite);
}

int missingHandValue(const Board& b, const EvalContext& context) {
  if (!handsMatter(b, context)) return 0;
  return missingTypesValue(b, otherColor(b.sideToMove));
}

int eval(const Board& b, const EvalContext& context) {
  const int whiteView = b.material + b.positional + controlScore(b, context) +
                        handMultiplier(b, kWhite) * kingDanger(b, kBlack, context) -
                        handMultiplier(b, kBlack) * kingDanger(b, kWhite, context) + handPenalty(b, context);
  return b.sideToMove == kWhite ? whiteView : -whiteView;
}

void evalBreakdown(Board& b, Color engineColor, char* buffer, const EvalContext& context) {
  if (isMate(b)) {
    std::snprintf(buffer, kEvalBreakdownSize, "#");
    return;
  }
  const int sign = engineColor == kBlack ? -1 : 1;
  const int whiteKing = -handMultiplier(b, kBlack) * kingDanger(b, kWhite, context);
  const int blackKing = handMultiplier(b, kWhite) * kingDanger(b, kBlack, context);
  std::snprintf(buffer, kEvalBreakdownSize, "(M: %+i D: %+i C: %+i KW: %+i KB: %+i )", sign * b.material,
                sign * b.positional, sign * controlScore(b, context), sign * whiteKing, sign * blackKing);
}

int moveCreatesThreat(const Board& b, Square to, int moverBestCapture) {
  const int ply = b.ply;
  if (b.history[ply - 1].captured) return 1;
  const Color defender = b.sideToMove, mover = otherColor(defender);
  const int16_t* defence = b.attackCount[defender];
  const int16_t* offence = b.attackCount[mover];
  if (defence[to] > offence[to]) return 0;
  if (b.squares[to] == kQueen && defence[to]) return 0;
  const int worthMore = moverBestCapture + 20;
  const int movedValue = b.values->piece[b.squares[to]];
  for (Bitboard targets = b.newAttacks[ply] & b.colorBoard[defender]; targets;) {
    const Square u = popLowest(targets);
    const int value = b.values->piece[b.squares[u]];
    if (defence[u] == 0 && offence[u] == 1 && value > worthMore) return 1;
    if (value > worthMore + movedValue) return 1;
  }
  return 0;
}

int moveAnswersThreat(const Board& b, Square from, Square to) {
  const int ply = b.ply;
  const Color defender = b.sideToMove, mover = otherColor(defender);
  const int16_t* defence = b.attackCount[defender];
  const int16_t* offence = b.attackCount[mover];
  const Bitboard threatened = b.newAttacks[ply - 1];
  // A dropped piece came from the hand, so it cannot be the piece that was threatened.
  if (from != kDropFrom && ((threatened >> from) & 1) && defence[from] - offence[from] >= defence[to] - offence[to])
    return 1;
  Bitboard guarded = threatened & b.newAttacks[ply] & b.colorBoard[mover];
  if (!guarded || defence[to]) return 0;
  const int movedValue = b.values->piece[movingPiece(b.moveHistory[ply - 1])];
  while (guarded) {
    const Square u = popLowest(guarded);
    if (offence[u] == 1 && defence[u] == 1 && b.values->piece[b.squares[u]] + 20 < movedValue) return 1;
  }
  return 0;
}

int recaptureExtends(const Board& b, bool moverWasInCheck) {
  const int ply = b.ply;
  if (!b.history[ply - 1].captured) return 0;
  const Square square = toSquare(b.moveHistory[ply - 1]);
  if (square != toSquare(b.moveHistory[ply - 2])) return 0;
  if (b.attackCount[otherColor(b.sideToMove)][square] == 0) return 1;
  return moverWasInCheck && b.history[ply - 2].captured ? 1 : 0;
}

int staticScoreUsable(const Board& b) {
  const int ply = b.ply;
  if (toSquare(b.moveHistory[ply - 1]) != toSquare(b.moveHistory[ply - 2])) return 1;
  return b.values->piece[b.history[ply - 2].captured] > b.values->piece[b.history[ply - 1].captured] - 50 ? 1 : 0;
}
