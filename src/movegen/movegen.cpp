/*
 * Writes the pseudo-legal moves of the side to move into the caller's list; a move may leave its
 * own king attacked, which the caller must test. The helpers append through one shared cursor, and
 * the public generators close their lists with an end mark that is not counted, so another
 * generator can continue at list + count. Captures, quiet moves and under-promotions do not
 * overlap: queen and knight promotions, even by a plain push, belong to generateCaptures, rook and
 * bishop promotions to generateUnderPromotions.
 */
#include "movegen/movegen.h"

#include "position/attacks.h"

namespace {
// A square is 8 * file + rank, both counted from 0: d3 is 3 * 8 + 2 = 26 and e6 is 4 * 8 + 5 = 37.
// The pawn shifts and castling offsets below rest on this numbering.
constexpr Bitboard kCentre = (1ULL << 26) | (1ULL << 27) | (1ULL << 28) | (1ULL << 29) | (1ULL << 34) | (1ULL << 35) |
                             (1ULL << 36) | (1ULL << 37);  // d3-d6, e3-e6

// Only kind 0, moves on the board, is filled. Kind 1, drops, stays empty, so with this preference
// every drop comes in the second quiet pass.
constexpr PreferredSquares newGamePreference() {
  PreferredSquares preferred{};
  for (Color c : kColors)
    for (int p = kPawn; p <= kKing; p++) preferred.squares[c][0][p] = kCentre;
  return preferred;
}
}  // namespace

const PreferredSquares kNewGamePreference = newGamePreference();

namespace {

inline Bitboard emptySquares(const Board& b) { return ~occupied(b); }

inline Bitboard ownPieces(const Board& b, Color color, PieceCode piece) {
  return b.pieceBoard[piece] & b.colorBoard[color];
}

// The mark goes into the slot after the last move, so the list needs room for one word more than
// the count returned.
inline int endList(Move* start, Move* cursor) {
  *cursor = asNoMove(*cursor);
  return int(cursor - start);
}

void sliderAndKnightCaptures(const Board& b, Move*& cursor, Color side, Bitboard enemy) {
  for (PieceCode piece : {kBishop, kRook, kQueen})
    for (Bitboard p = ownPieces(b, side, piece); p;) {
      const Square m = popLowest(p);
      emitMoves(cursor, m, piece, pieceAttacks(b, piece, m) & enemy);
    }
  for (Bitboard p = ownPieces(b, side, kKnight); p;) {
    const Square m = popLowest(p);
    emitMoves(cursor, m, kKnight, knightAttacks[m] & enemy);
  }
}

// One pass of the quiet moves, keeping the targets inside (pass 1) or
// outside (pass 2) the preferred squares of each piece kind.
void quietPass(const Board& b, Move*& cursor, Color side, const PreferredSquares& squares, bool preferred) {
  const Bitboard empty = emptySquares(b);
  // The second pass uses the complement of the first, so a target falls in exactly one pass and no
  // move appears twice. With the new-game preference a knight on f3 gets d4 and e5 in pass 1 and
  // g5 in pass 2.
  auto keep = [&](PieceCode piece, int kind) {
    const Bitboard pref = squares.squares[side][kind][piece];
    return preferred ? pref : ~pref;
  };
  for (PieceCode piece : {kBishop, kRook, kQueen, kKnight}) {
    const Bitboard filter = keep(piece, 0) & empty;
    for (Bitboard p = ownPieces(b, side, piece); p;) {
      const Square m = popLowest(p);
      emitMoves(cursor, m, piece, pieceAttacks(b, piece, m) & filter);
    }
  }
  const Bitboard pawns = ownPieces(b, side, kPawn);
  const Bitboard pawnFilter = keep(kPawn, 0);
  if (side == kWhite) {
    // The preference is left out of single because the double step is built from it: e2-e4 needs
    // e3 empty, not preferred. Shifting by 1 moves one rank up the file.
    const Bitboard single = (pawns << 1) & empty;
    // Rank 8 is masked out because pushes to it are promotions, which the other two generators
    // produce.
    for (Bitboard t = single & kRanks1To7 & pawnFilter; t;) {
      const Square s = popLowest(t);
      *cursor++ = makeMoveWord(s - 1, s, kPawn);
    }
    // Only a pawn from rank 2 reaches rank 4 in two steps, so the mask also checks the starting
    // rank.
    for (Bitboard t = (single << 1) & empty & kRank4 & pawnFilter; t;) {
      const Square s = popLowest(t);
      *cursor++ = makeMoveWord(s - 2, s, kPawn);
    }
  } else {
    const Bitboard single = (pawns >> 1) & empty;
    for (Bitboard t = single & kRanks2To8 & pawnFilter; t;) {
      const Square s = popLowest(t);
      *cursor++ = makeMoveWord(s + 1, s, kPawn);
    }
    for (Bitboard t = (single >> 1) & empty & kRank5 & pawnFilter; t;) {
      const Square s = popLowest(t);
      *cursor++ = makeMoveWord(s + 2, s, kPawn);
    }
  }
  // A pawn may not be dropped on the first or last rank. The holdings are only tested for being
  // nonzero, so two pawns in hand do not repeat the drops.
  if (b.holdings[side][kPawn]) emitMoves(cursor, kDropFrom, kPawn, empty & kRanks2To7 & keep(kPawn, 1));
  for (PieceCode piece : {kRook, kKnight, kBishop, kQueen})
    if (b.holdings[side][piece]) emitMoves(cursor, kDropFrom, piece, empty & keep(piece, 1));
}

}  // namespace

// Appends pushes, double steps and captures that land on target, all carrying the same promotion
// piece. En passant is not covered, as captures need an enemy piece on the square.
void pawnMoves(const Board& b, Move*& cursor, Color color, Bitboard target, PieceCode promotion) {
  const Bitboard pawns = ownPieces(b, color, kPawn);
  const Bitboard empty = emptySquares(b);
  // Both square fields are left zero here, so emit can OR in the origin in the low byte and the
  // target 8 bits up.
  const Move base = makeMoveWord(kA1, kA1, kPawn, promotion);
  auto emit = [&](Bitboard targets, int fromOffset) {
    while (targets) {
      const Square t = popLowest(targets);
      *cursor++ = Move(base | uint32_t(t + fromOffset) | uint32_t(t) << 8);
    }
  };
  if (color == kWhite) {
    const Bitboard single = (pawns << 1) & empty;
    emit(single & target, -1);
    emit((single << 1) & empty & kRank4 & target, -2);
    const Bitboard enemy = b.colorBoard[kBlack] & target;
    // The offset leads from the target back to the origin: a pawn on e4 (35) takes on d5 (28), and
    // 28 + 7 = 35. The file masks drop pawns that have no neighbouring file on that side.
    emit(((pawns & kNotFileA) >> 7) & enemy, +7);
    emit(((pawns & kNotFileH) << 9) & enemy, -9);
  } else {
    const Bitboard single = (pawns >> 1) & empty;
    emit(single & target, +1);
    emit((single >> 1) & empty & kRank5 & target, +2);
    const Bitboard enemy = b.colorBoard[kWhite] & target;
    emit(((pawns & kNotFileA) >> 9) & enemy, +9);
    emit(((pawns & kNotFileH) << 7) & enemy, -7);
  }
}

// Unlike pawnMoves, this does not check for an enemy piece, so target can include the empty en
// passant square. The caller must pass only capturable squares and leave out the last rank, as the
// words carry no promotion.
void pawnCaptures(const Board& b, Move*& cursor, Color color, Bitboard target) {
  const Bitboard pawns = ownPieces(b, color, kPawn);
  auto emit = [&](Bitboard targets, int fromOffset) {
    while (targets) {
      const Square t = popLowest(targets);
      *cursor++ = makeMoveWord(t + fromOffset, t, kPawn);
    }
  };
  if (color == kWhite) {
    emit(((pawns & kNotFileA) >> 7) & target, +7);
    emit(((pawns & kNotFileH) << 9) & target, -9);
  } else {
    emit(((pawns & kNotFileA) >> 9) & target, +9);
    emit(((pawns & kNotFileH) << 7) & target, -7);
  }
}

void castlingMoves(const Board& b, Move*& cursor, Color side) {
  const Color enemy = otherColor(side);
  const int16_t* attacked = b.attackCount[enemy];
  // Castling out of check is not allowed.
  if (attacked[b.kingSquare[side]]) return;
  const Bitboard occ = occupied(b);
  const Square e = side == kWhite ? kE1 : kE8;  // the rights are only kept while the king is at home
  const Square b1 = e - 24, c1 = e - 16, d1 = e - 8, f1 = e + 8, g1 = e + 16;
  // The king may neither cross nor reach an attacked square. The rook itself is not looked for;
  // castleRight has to vouch for it.
  if (b.castleRight[side][1] && !(occ & (squareMask[f1] | squareMask[g1])) && !attacked[f1] && !attacked[g1])
    *cursor++ = makeMoveWord(e, g1, kKing);
  // b1 must be empty for the rook to pass, but may be attacked, since the king never crosses it.
  if (b.castleRight[side][0] && !(occ & (squareMask[d1] | squareMask[c1] | squareMask[b1])) && !attacked[d1] &&
      !attacked[c1])
    *cursor++ = makeMoveWord(e, c1, kKing);
}

int generateCaptures(const Board& b, Move* list) {
  Move* cursor = list;
  const Color side = b.sideToMove;
  const Bitboard enemy = b.colorBoard[otherColor(side)];
  sliderAndKnightCaptures(b, cursor, side, enemy);
  const Bitboard lastRank = side == kWhite ? kRank8 : kRank1;
  const Bitboard otherRanks = side == kWhite ? kRanks1To7 : kRanks2To8;
  // The no-square value is kept from being used as an index into squareMask.
  const Bitboard ep = b.epSquare != kNoEpSquare ? squareMask[b.epSquare] : 0;
  pawnMoves(b, cursor, side, lastRank, kQueen);
  // Captures on the last rank are left out here because the pawnMoves calls around this one
  // already give them as promotions.
  pawnCaptures(b, cursor, side, (enemy | ep) & otherRanks);
  pawnMoves(b, cursor, side, lastRank, kKnight);
  const Square k = b.kingSquare[side];
  emitMoves(cursor, k, kKing, kingAttacks[k] & enemy);
  return endList(list, cursor);
}

int generateQuiet(const Board& b, Move* list, const PreferredSquares& preferred) {
  Move* cursor = list;
  const Color side = b.sideToMove;
  quietPass(b, cursor, side, preferred, true);
  quietPass(b, cursor, side, preferred, false);
  // King steps and castling follow both passes, whatever the preferred squares say.
  const Square k = b.kingSquare[side];
  emitMoves(cursor, k, kKing, kingAttacks[k] & emptySquares(b));
  castlingMoves(b, cursor, side);
  return endList(list, cursor);
}

// Covers pushes and captures alike; without this list a caller would miss legal moves, as
// generateLegalMoves needs all three.
int generateUnderPromotions(const Board& b, Move* list) {
  Move* cursor = list;
  const Color side = b.sideToMove;
  const Bitboard lastRank = side == kWhite ? kRank8 : kRank1;
  pawnMoves(b, cursor, side, lastRank, kRook);
  pawnMoves(b, cursor, side, lastRank, kBishop);
  return endList(list, cursor);
}
