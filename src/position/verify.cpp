/*
 * Rebuilds from the squares, colour boards and holdings what a Board keeps incrementally, and
 * returns text for the first difference or an empty string. Occupancy is checked first because the
 * attack and balance checks both build on the squares and colour boards it has compared. In
 * TARNWICK_DEBUG builds checkedMake tests the move, makes it and runs the whole check on the
 * result, while checkedUnmake tests only the ply before it calls the board's own unmake function.
 */
#include "position/verify.h"

#include <cassert>
#include <cstdio>

#include "position/attacks.h"
#include "position/hashkeys.h"

namespace {

std::string describe(const char* what) { return what; }

std::string describe(const char* what, Square square) {
  char text[96];
  // Square 12, for example, has file 1 and rank 4, so the text ends in "at b5".
  std::snprintf(text, sizeof text, "%s at %c%c", what, 'a' + fileOf(square), '1' + rankOf(square));
  return text;
}

std::string occupancyFault(const Board& b) {
  if (b.colorBoard[kWhite] & b.colorBoard[kBlack]) return describe("a square in both colour boards");
  Bitboard pieces[7] = {}, rot90 = 0, a1h8 = 0, a8h1 = 0;
  int kings[2] = {-1, -1};
  for (Square s = kA1; s <= kH8; ++s) {
    const int piece = b.squares[s];
    const bool inColor = (occupied(b) >> s) & 1;
    // Must come before the code indexes the seven-entry array below, which a value outside 0 to 6
    // would overrun.
    if (piece < kEmpty || piece > kKing) return describe("bad piece code", s);
    if ((piece != kEmpty) != inColor) return describe("squares and colour boards disagree", s);
    if (piece == kEmpty) continue;
    pieces[piece] |= squareMask[s];
    rot90 |= squareMask[rot90Index(s)];
    a1h8 |= squareMask[diagA1H8Index[s]];
    a8h1 |= squareMask[diagA8H1Index[s]];
    if (piece == kKing) kings[colorOn(b, s)] = s;
  }
  // Empty squares were skipped above, so pieces[kEmpty] is still 0 and the board's own entry for
  // kEmpty must be 0 too.
  for (int p = kEmpty; p <= kKing; p++)
    if (pieces[p] != b.pieceBoard[p]) return describe("piece board differs for a piece code");
  if (rot90 != b.occupiedRot90 || a1h8 != b.occupiedDiagA1H8 || a8h1 != b.occupiedDiagA8H1)
    return describe("a rotated occupancy copy differs");
  if (kings[kWhite] != b.kingSquare[kWhite] || kings[kBlack] != b.kingSquare[kBlack])
    return describe("king square differs");
  return "";
}

std::string attackFault(const Board& b) {
  for (Square s = kA1; s <= kH8; ++s) {
    // King attacks are joined in here, so the kept counts must include them: a square attacked by
    // White's king and one white rook holds 2.
    const Bitboard attackers = (kingAttacks[s] & b.pieceBoard[kKing]) | attackersOf(b, s);
    for (Color c : kColors)
      if (b.attackCount[c][s] != popCount(attackers & b.colorBoard[c]))
        return describe(c == kWhite ? "white attack count differs" : "black attack count differs", s);
  }
  return "";
}

// The key a Board would have if every move on its stack had kept it fully.
HashKey keyAsMade(const Board& b) {
#ifdef TARNWICK_DEBUG
  return b.hashKey ^ b.nullMoveKeyDrift;
#else
  return b.hashKey;
#endif
}

std::string balanceFault(const Board& b) {
  int positional = 0;
  for (Square s = kA1; s <= kH8; ++s)
    if (b.squares[s]) {
      const Color c = colorOn(b, s);
      // White's table values add and Black's subtract, so 30 for a white piece and 20 for a black
      // one leave 10.
      positional += (c == kWhite ? 1 : -1) * b.values->square[c][b.squares[s]][s];
    }
  if (positional != b.positional) return describe("piece-square balance differs");
  for (Color c : kColors)
    for (int p = kPawn; p <= kQueen; p++)
      if (b.holdings[c][p] < 0 || b.holdings[c][p] > kMaxHolding) return describe("holdings count out of range");
  if (b.epSquare != kNoEpSquare && (b.epSquare < 0 || b.epSquare > 63)) return describe("bad en-passant value");
  if (keyFromScratch(b) != keyAsMade(b)) return describe("hash key differs from its value from scratch");
  return "";
}

}  // namespace

std::string boardInconsistency(const Board& board) {
  std::string fault = occupancyFault(board);
  if (fault.empty()) fault = attackFault(board);
  if (fault.empty()) fault = balanceFault(board);
  return fault;
}

#ifdef TARNWICK_DEBUG
namespace {

// The piece the move takes from the board or the hand is there, and the
// to-square holds no piece of the side to move.
bool moveFitsBoard(const Board& b, Move move) {
  const Color side = b.sideToMove;
  const Square to = toSquare(move);
  const PieceCode piece = movingPiece(move);
  const bool ownTarget = b.squares[to] != kEmpty && colorOn(b, to) == side;
  // Answered before the from-square is used, since a drop's is 64, one past the last board square.
  if (isDrop(move)) return b.holdings[side][piece] > 0 && b.squares[to] == kEmpty;
  const Square from = fromSquare(move);
  return from < 64 && b.squares[from] == piece && colorOn(b, from) == side && !ownTarget;
}

}  // namespace

int checkedMake(Board& board, Move move) {
  // The to-square is tested first because moveFitsBoard indexes the board with it.
  assert(isMove(move) && toSquare(move) < 64);
  // The highest ply accepted is 1198, so the next one, 1199, still fits an array of kMaxPly
  // entries.
  assert(board.ply >= 1 && board.ply < kMaxPly - 1);
  assert(moveFitsBoard(board, move));
  const int result = board.makeFn(board, move);
  assert(boardInconsistency(board).empty());
  return result;
}

void checkedUnmake(Board& board) {
  assert(board.ply > 1);
  board.unmakeFn(board);
}
#endif
