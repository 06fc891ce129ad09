/*
 * Answers rule questions in two ways. Legality and mate are settled by generating the pseudo-legal
 * moves, making each on the board and keeping those that leave the mover's king unattacked. The
 * pseudo-legal test instead checks a single move word against the board without generating the
 * full list, so it must accept the same moves as the generators and change along with them.
 */
#include "movegen/legal.h"

#include "movegen/exchange.h"
#include "movegen/movegen.h"
#include "position/attacks.h"

int generateLegalMoves(Board& board, Move* out, const PreferredSquares& preferred, int* bestCaptureGain) {
  Move list[kMaxMoves];
  const int captures = generateCaptures(board, list);
  // Sorting must come before the quiet moves are generated: orderCaptures stops at the end mark in
  // list[captures], which generateQuiet then overwrites. The gain is taken before the legality
  // filter below.
  orderCaptures(board, list, bestCaptureGain);
  const int quiet = generateQuiet(board, list + captures, preferred);
  const int total = captures + quiet + generateUnderPromotions(board, list + captures + quiet);
  // Kept from before the loop, since the test after makeMove concerns the side that has just
  // moved.
  const Color mover = board.sideToMove;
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
  // The whole word is compared, so a promotion matches only with the right promotion piece.
  for (int i = 0; i < count; i++)
    if (legal[i] == move) return true;
  return false;
}

bool isUnblockableCheck(const Board& board) {
  const Color side = board.sideToMove;
  const Square k = board.kingSquare[side];
  const Bitboard checkers = attackersOf(board, k) & board.colorBoard[otherColor(side)];
  // One interposed piece cannot close two lines, and a knight or an adjacent checker leaves no
  // square between. A rook on e1 checking a king on e8 can be blocked; on e7 it cannot.
  if (popCount(checkers) >= 2) return true;
  return (checkers & (knightAttacks[k] | kingAttacks[k])) != 0;
}

bool isMate(Board& board) {
  if (!isInCheck(board, board.sideToMove)) return false;
  Move legal[kMaxMoves];
  if (generateLegalMoves(board, legal)) return false;
  // Unless crazyhouse is 1, having no legal move is not enough: a check from a distance could
  // still be met by dropping a piece that reaches the hand later.
  return isUnblockableCheck(board) || board.crazyhouse == 1;
}

namespace {

bool isPseudoLegalPawnMove(const Board& b, Color side, Square from, Square to, PieceCode promotion) {
  const Bitboard toMask = squareMask[to], occ = occupied(b);
  const bool lastRank = toMask & (side == kWhite ? kRank8 : kRank1);
  // A promotion piece is required on the last rank and forbidden elsewhere, as the generators
  // build their words.
  if (lastRank ? (promotion < kRook || promotion > kQueen) : promotion != 0) return false;
  const int forward = side == kWhite ? 1 : -1;
  if (to == from + forward) return !(occ & toMask);
  if (to == from + 2 * forward)
    return rankOf(from) == (side == kWhite ? 1 : 6) && !(occ & (toMask | squareMask[from + forward]));
  if (!(pawnAttacks(side, from) & toMask)) return false;
  // The en passant square counts only off the last rank, matching the otherRanks mask in
  // generateCaptures.
  return (b.colorBoard[otherColor(side)] & toMask) || (to == b.epSquare && !lastRank);
}

}  // namespace

bool isPseudoLegalMove(const Board& b, Move move) {
  if (!isMove(move)) return false;
  const Color side = b.sideToMove;
  const Square from = fromSquare(move), to = toSquare(move);
  const PieceCode piece = movingPiece(move), promotion = promotionPiece(move);
  // The range test comes first because squareMask is indexed with the target right after it.
  if (to > 63 || piece < kPawn || (b.colorBoard[side] & squareMask[to])) return false;
  if (from == kDropFrom)
    return piece <= kQueen && promotion == 0 && b.holdings[side][piece] > 0 && !b.squares[to] &&
           (piece != kPawn || (squareMask[to] & kRanks2To7));
  // The code in squares carries no colour, so ownership needs its own test.
  if (from > 63 || b.squares[from] != piece || !(b.colorBoard[side] & squareMask[from])) return false;
  if (piece == kPawn) return isPseudoLegalPawnMove(b, side, from, to, promotion);
  if (promotion) return false;
  // Files are 8 squares apart, so 16 is the king's two-file castling step. castlingMoves adds at
  // most two words and no end mark, so castles[2] is enough.
  if (piece == kKing && (to == from + 16 || to == from - 16)) {
    Move castles[2];
    Move* cursor = castles;
    castlingMoves(b, cursor, side);
    for (Move* m = castles; m < cursor; m++)
      if (*m == move) return true;
    return false;
  }
  return (pieceAttacks(b, piece, from) & squareMask[to]) != 0;
}
