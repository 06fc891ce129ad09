/*
 * Fills the lookup tables behind the inline attack functions by walking the board square by
 * square. Squares count up the files, a1 = 0, a8 = 7, b1 = 8, so a step of 1 changes the rank and
 * a step of 8 the file. The builders depend on each other's results: the square masks come first,
 * the diagonal index maps feed the slider tables, and the leaper tables feed the pair tables and
 * king zones.
 */
#include "position/attacks.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>

Bitboard squareMask[64];
int diagA8H1Index[64];
int diagA8H1Start[64];
int diagA1H8Index[64];
int diagA1H8Start[64];
Bitboard fileAttacks[64][256];
Bitboard rankAttacks[64][256];
Bitboard diagA8H1Attacks[64][256];
Bitboard diagA1H8Attacks[64][256];
Bitboard knightAttacks[64];
Bitboard kingAttacks[64];
Bitboard rookContact[64];
Bitboard bishopContact[64];
Bitboard pawnAttackTable[2][64];
Bitboard pathTo[64][64];
Bitboard rayBeyond[64][64];
int lineType[64][64];
Bitboard kingZone[2][64];

namespace {

// Both diagonal families packed into 64 bits so that no diagonal crosses bit 32.
constexpr int kDiagonalStart[15] = {0, 1, 3, 10, 14, 19, 25, 32, 40, 47, 53, 6, 58, 61, 63};

bool onBoard(int file, int rank) { return file >= 0 && file < 8 && rank >= 0 && rank < 8; }

// A square's index is its diagonal's first bit plus its height above the diagonal's lowest square.
// For g5, f = 6 and r = 4 give d = 10, start 53 and lowest rank 10 - 7 = 3, so the index is 53 + 4
// - 3 = 54.
void buildIndexMaps() {
  for (Square s = kA1; s <= kH8; ++s) {
    const int f = fileOf(s), r = rankOf(s);
    const int d = f + r;
    diagA8H1Start[s] = kDiagonalStart[d];
    diagA8H1Index[s] = kDiagonalStart[d] + r - std::max(0, d - 7);
    const int k = 7 - f + r;
    diagA1H8Start[s] = kDiagonalStart[k];
    diagA1H8Index[s] = kDiagonalStart[k] + r - std::max(0, k - 7);
  }
}

Bitboard offsetsFrom(Square s, const int (*offsets)[2], int count) {
  Bitboard b = 0;
  for (int i = 0; i < count; i++) {
    const int f = fileOf(s) + offsets[i][0], r = rankOf(s) + offsets[i][1];
    if (onBoard(f, r)) b |= squareMask[makeSquare(f, r)];
  }
  return b;
}

void buildLeaperTables() {
  constexpr int knight[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
  constexpr int king[8][2] = {{0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}};
  constexpr int orthogonal[4][2] = {{0, 1}, {1, 0}, {0, -1}, {-1, 0}};
  constexpr int diagonal[4][2] = {{1, 1}, {1, -1}, {-1, -1}, {-1, 1}};
  for (Square s = kA1; s <= kH8; ++s) {
    knightAttacks[s] = offsetsFrom(s, knight, 8);
    kingAttacks[s] = offsetsFrom(s, king, 8);
    rookContact[s] = offsetsFrom(s, orthogonal, 4);
    bishopContact[s] = offsetsFrom(s, diagonal, 4);
    // Only the file is tested: on a last rank the arithmetic wraps to the other edge.
    Bitboard white = 0, black = 0;
    // The bound keeps the index within the table: g8 is 55, and 55 + 9 would be 64. Likewise b1 -
    // 9 would be -1 below.
    if (fileOf(s) < 7 && s + 9 <= 63) white |= squareMask[s + 9];
    if (fileOf(s) > 0) white |= squareMask[s - 7];
    if (fileOf(s) < 7) black |= squareMask[s + 7];
    if (fileOf(s) > 0 && s >= 9) black |= squareMask[s - 9];
    pawnAttackTable[kWhite][s] = white;
    pawnAttackTable[kBlack][s] = black;
  }
}

// Steps from s in direction (df, dr) and back, stopping after the first square whose line bit is set.
using LineBit = int (*)(Square);
// The blocking square is included, whatever its colour. Only bits of the line's own squares are
// tested, and never that of s, so bits of neighbouring diagonals in a looked-up byte change
// nothing.
Bitboard slide(Square s, int df, int dr, int occupancy, LineBit lineBit) {
  Bitboard b = 0;
  for (int dir = 1; dir >= -1; dir -= 2) {
    int f = fileOf(s) + df * dir, r = rankOf(s) + dr * dir;
    while (onBoard(f, r)) {
      const Square t = makeSquare(f, r);
      b |= squareMask[t];
      if (occupancy & (1 << lineBit(t))) break;
      f += df * dir;
      r += dr * dir;
    }
  }
  return b;
}

void buildSliderTables() {
  for (Square s = kA1; s <= kH8; ++s) {
    // The bit order must match the shifts in the lookup functions. For a1 on its file, o = 8 means
    // a4 is occupied and gives a2, a3 and a4.
    for (int o = 0; o < 256; o++) {
      fileAttacks[s][o] = slide(s, 0, 1, o, [](Square t) { return rankOf(t); });
      rankAttacks[s][o] = slide(s, 1, 0, o, [](Square t) { return fileOf(t); });
      diagA8H1Attacks[s][o] = slide(s, 1, -1, o, [](Square t) { return diagA8H1Index[t] - diagA8H1Start[t]; });
      diagA1H8Attacks[s][o] = slide(s, 1, 1, o, [](Square t) { return diagA1H8Index[t] - diagA1H8Start[t]; });
    }
  }
}

// The order of the pair matters: from a1 to c3, pathTo holds b2 and c3 and rayBeyond d4 to h8,
// while from c3 to a1 nothing lies beyond.
void buildPairTables() {
  for (Square a = kA1; a <= kH8; ++a) {
    for (Square b = kA1; b <= kH8; ++b) {
      pathTo[a][b] = rayBeyond[a][b] = 0;
      lineType[a][b] = 0;
      if (a == b) continue;
      const int df = fileOf(b) - fileOf(a), dr = rankOf(b) - rankOf(a);
      const bool straight = df == 0 || dr == 0;
      const bool diagonal = std::abs(df) == std::abs(dr);
      if (!straight && !diagonal) {
        if (knightAttacks[a] & squareMask[b]) pathTo[a][b] = squareMask[b];
        continue;
      }
      lineType[a][b] = straight ? kRook : kBishop;
      const int sf = (df > 0) - (df < 0), sr = (dr > 0) - (dr < 0);
      int f = fileOf(a) + sf, r = rankOf(a) + sr;
      bool past = false;
      while (onBoard(f, r)) {
        const Square t = makeSquare(f, r);
        (past ? rayBeyond[a][b] : pathTo[a][b]) |= squareMask[t];
        // Set only after b is recorded, so b itself belongs to pathTo.
        if (t == b) past = true;
        f += sf;
        r += sr;
      }
    }
  }
}

// For a white king on e1 the two rings join into d1 to f3, nine squares with the king's own among
// them.
void buildKingZones() {
  for (Square s = kA1; s <= kH8; ++s) {
    kingZone[kWhite][s] = kingAttacks[s] | (s + 1 <= 63 ? kingAttacks[s + 1] : 0);
    kingZone[kBlack][s] = kingAttacks[s] | (s >= 1 ? kingAttacks[s - 1] : 0);
  }
}

}  // namespace

void buildAttackTables() {
  // Threads that arrive during the first build wait until it is complete, so the tables can be
  // read on return.
  static std::once_flag built;
  std::call_once(built, [] {
    for (Square s = kA1; s <= kH8; ++s) squareMask[s] = Bitboard(1) << s;
    buildIndexMaps();
    buildLeaperTables();
    buildSliderTables();
    buildPairTables();
    buildKingZones();
  });
}
