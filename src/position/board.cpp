/*
 * Sets up, copies and configures whole Board records, outside the incremental updates of make and
 * unmake. The same position is held several times over, as piece codes by square, bitboards by
 * colour and piece, and three rotated occupancies, so a reset must write them all in agreement.
 * The attack tables have to be built first, since the setup reads squareMask and the diagonal
 * indices.
 */
#include "position/board.h"

#include <cstring>

#include "position/hashkeys.h"
#include "position/makemove.h"
#include "position/placement.h"

namespace {

void setInitialBitboards(Board& b) {
  b.colorBoard[kWhite] = kRank1 | (kRank1 << 1);
  b.colorBoard[kBlack] = kRank8 | (kRank8 >> 1);
  b.pieceBoard[kEmpty] = 0;
  b.pieceBoard[kPawn] = (kRank1 << 1) | (kRank8 >> 1);
  b.pieceBoard[kRook] = squareMask[0] | squareMask[56] | squareMask[7] | squareMask[63];
  b.pieceBoard[kKnight] = squareMask[8] | squareMask[48] | squareMask[15] | squareMask[55];
  b.pieceBoard[kBishop] = squareMask[16] | squareMask[40] | squareMask[23] | squareMask[47];
  b.pieceBoard[kQueen] = squareMask[24] | squareMask[31];
  b.pieceBoard[kKing] = squareMask[32] | squareMask[39];
  b.occupiedRot90 = b.occupiedDiagA1H8 = b.occupiedDiagA8H1 = 0;
  for (Bitboard all = occupied(b); all;) {
    const Square s = popLowest(all);
    b.occupiedRot90 |= squareMask[rot90Index(s)];
    b.occupiedDiagA1H8 |= squareMask[diagA1H8Index[s]];
    b.occupiedDiagA8H1 |= squareMask[diagA8H1Index[s]];
  }
}

void setInitialSquares(Board& b) {
  constexpr PieceCode backRank[8] = {kRook, kKnight, kBishop, kQueen, kKing, kBishop, kKnight, kRook};
  std::memset(b.squares, 0, sizeof b.squares);
  for (int f = 0; f < 8; f++) {
    b.squares[makeSquare(f, 1)] = b.squares[makeSquare(f, 6)] = kPawn;
    b.squares[makeSquare(f, 0)] = b.squares[makeSquare(f, 7)] = backRank[f];
  }
}

}  // namespace

void countAttacksFromScratch(Board& b) {
  for (Square s = kA1; s <= kH8; ++s) {
    // attackersOf leaves kings out, so they are added here; king moves are symmetric, so the ring
    // around s finds them.
    const Bitboard attackers = (kingAttacks[s] & b.pieceBoard[kKing]) | attackersOf(b, s);
    for (Color c : kColors) b.attackCount[c][s] = int16_t(popCount(attackers & b.colorBoard[c]));
  }
}

void clearNullMoves([[maybe_unused]] Board& board) {
#ifdef TARNWICK_DEBUG
  board.nullMoveKeyDrift = 0;
#endif
}

// The attack counts need the bitboards and rotated copies in place, and the key is computed last,
// from the finished position. The variant and the values pointer are not set here.
void resetBoard(Board& b) {
  b.ply = 1;
  clearNullMoves(b);
  b.sideToMove = kWhite;
  b.positional = 0;
  std::memset(b.castleRight, 1, sizeof b.castleRight);
  b.epSquare = kNoEpSquare;
  b.promotedBoard = 0;
  setInitialBitboards(b);
  for (Color c : kColors)
    for (PieceCode p : kHandPieces) setHolding(b, c, p, 0);
  b.kingSquare[kWhite] = kE1;
  b.kingSquare[kBlack] = kE8;
  setInitialSquares(b);
  countAttacksFromScratch(b);
  b.material = 0;
  computeHashKey(b);
}

// Takes the move history and variant along, but the piece values stay shared through the pointer.
// The two boards must not be the same one, as memcpy forbids overlap.
void copyBoard(const Board& source, Board& destination) { std::memcpy(&destination, &source, sizeof(Board)); }

// Choose the variant before loadFen, which checks hand limits only when makeCrazyhouse is
// installed, and not while moves remain to be unmade by the matching routine.
void setVariant(Board& board, bool crazyhouse) {
  board.crazyhouse = crazyhouse ? 1 : 0;
  board.makeFn = crazyhouse ? makeCrazyhouse : makeBughouse;
  board.unmakeFn = crazyhouse ? unmakeCrazyhouse : unmakeBughouse;
}

// The key carries the en-passant square, so forgetting the square changes it too.
void setSideToMove(Board& board, Color color) {
  board.sideToMove = color;
  // If no square was set, the two keys cancel and the hash stays.
  board.hashKey ^= epKey[board.epSquare] ^ epKey[kNoEpSquare];
  board.epSquare = kNoEpSquare;
}
