// Board geometry and the precomputed attack tables, built once by the first
// engine (or tool) that asks and read-only afterwards: every engine of the
// process shares them. Slider attacks come from rotated occupancy
// copies: the squares of one line form a byte that indexes 256 entries.
#pragma once

#include "position/board.h"

extern Bitboard squareMask[64];

// Position of each square in the two diagonal orders, and the first bit of its diagonal.
extern int diagA8H1Index[64];
extern int diagA8H1Start[64];
extern int diagA1H8Index[64];
extern int diagA1H8Start[64];
constexpr int rot90Index(Square s) { return (rankOf(s) << 3) | fileOf(s); }

extern Bitboard fileAttacks[64][256];
extern Bitboard rankAttacks[64][256];
extern Bitboard diagA8H1Attacks[64][256];
extern Bitboard diagA1H8Attacks[64][256];

extern Bitboard knightAttacks[64];
extern Bitboard kingAttacks[64];
extern Bitboard rookContact[64];
extern Bitboard bishopContact[64];
extern Bitboard pawnAttackTable[2][64];

extern Bitboard pathTo[64][64];     // squares after a up to b on a shared line; b alone for a knight pair
extern Bitboard rayBeyond[64][64];  // squares past b on the ray from a through b
extern int lineType[64][64];        // 2 rank or file, 4 diagonal, 0 otherwise
extern Bitboard kingZone[2][64];    // [colour][king square]: its ring and the ring one rank ahead

void buildAttackTables();  // once in the process; later calls do nothing

inline Bitboard pawnAttacks(Color color, Square s) { return pawnAttackTable[color][s]; }

inline Bitboard fileAttacksFrom(const Board& b, Square s) {
  return fileAttacks[s][(occupied(b) >> (fileOf(s) * 8)) & 0xFF];
}
inline Bitboard rankAttacksFrom(const Board& b, Square s) {
  return rankAttacks[s][(b.occupiedRot90 >> (rankOf(s) * 8)) & 0xFF];
}
inline Bitboard diagA8H1AttacksFrom(const Board& b, Square s) {
  return diagA8H1Attacks[s][(b.occupiedDiagA8H1 >> diagA8H1Start[s]) & 0xFF];
}
inline Bitboard diagA1H8AttacksFrom(const Board& b, Square s) {
  return diagA1H8Attacks[s][(b.occupiedDiagA1H8 >> diagA1H8Start[s]) & 0xFF];
}
inline Bitboard rookAttacksFrom(const Board& b, Square s) { return rankAttacksFrom(b, s) | fileAttacksFrom(b, s); }
inline Bitboard bishopAttacksFrom(const Board& b, Square s) {
  return diagA1H8AttacksFrom(b, s) | diagA8H1AttacksFrom(b, s);
}

// Attack set of a piece of code 2..6 on s under the board's occupancy.
inline Bitboard pieceAttacks(const Board& b, PieceCode piece, Square s) {
  switch (piece) {
    case kRook: return rookAttacksFrom(b, s);
    case kKnight: return knightAttacks[s];
    case kBishop: return bishopAttacksFrom(b, s);
    case kQueen: return rookAttacksFrom(b, s) | bishopAttacksFrom(b, s);
    default: return kingAttacks[s];
  }
}

// Squares from which a piece of code 2..5 attacks s by contact.
inline Bitboard contactSquares(PieceCode piece, Square s) {
  switch (piece) {
    case kRook: return rookContact[s];
    case kKnight: return knightAttacks[s];
    case kBishop: return bishopContact[s];
    default: return kingAttacks[s];
  }
}

// Every pawn, knight, bishop, rook and queen of either colour attacking s; never a king.
inline Bitboard attackersOf(const Board& b, Square s) {
  const Bitboard pawns = b.pieceBoard[kPawn];
  const Bitboard diagonal = b.pieceBoard[kBishop] | b.pieceBoard[kQueen];
  const Bitboard straight = b.pieceBoard[kRook] | b.pieceBoard[kQueen];
  return (pawnAttacks(kBlack, s) & pawns & b.colorBoard[kWhite]) |
         (pawnAttacks(kWhite, s) & pawns & b.colorBoard[kBlack]) | (knightAttacks[s] & b.pieceBoard[kKnight]) |
         (bishopAttacksFrom(b, s) & diagonal) | (rookAttacksFrom(b, s) & straight);
}

// The attack sets of the four lines through s, under the board's occupancy.
struct LinesFrom {
  Bitboard file, rank, diagA8H1, diagA1H8;
};
inline LinesFrom linesFrom(const Board& b, Square s) {
  return {fileAttacksFrom(b, s), rankAttacksFrom(b, s), diagA8H1AttacksFrom(b, s), diagA1H8AttacksFrom(b, s)};
}

// The colour's sliders on one line through s, each reaching past s exactly as
// far as s itself sees in the direction away from the slider. Along every
// line the squares on one side of s are numbered above it and those on the
// other below, and s sees at most one piece on each side.
inline Bitboard throughLine(Square s, Bitboard sliders, Bitboard lineFromS) {
  const Bitboard below = lineFromS & (squareMask[s] - 1), above = lineFromS & ~below;
  const Bitboard fromBelow = (below & sliders) ? above : 0, fromAbove = (above & sliders) ? below : 0;
  return fromBelow | fromAbove;
}

// Squares that the colour's sliders attacking the empty square s reach past
// it on the same line; `lines` are the line attack sets from s.
inline Bitboard attacksThrough(const Board& b, const LinesFrom& lines, Color color, Square s) {
  const Bitboard own = b.colorBoard[color];
  const Bitboard straight = (b.pieceBoard[kRook] | b.pieceBoard[kQueen]) & own;
  const Bitboard diagonal = (b.pieceBoard[kBishop] | b.pieceBoard[kQueen]) & own;
  return throughLine(s, straight, lines.file) | throughLine(s, straight, lines.rank) |
         throughLine(s, diagonal, lines.diagA8H1) | throughLine(s, diagonal, lines.diagA1H8);
}

// The same for any square: empty when s is occupied, since every line attack stops on it.
inline Bitboard attacksThrough(const Board& b, Color color, Square s) {
  if (occupied(b) & squareMask[s]) return 0;
  return attacksThrough(b, linesFrom(b, s), color, s);
}
