// Piece placement: every change to a Board's pieces goes through these
// routines, which keep the squares, the occupancy Bitboards, material,
// piece-square balance, per-square attack counts and the key consistent at
// once. Make runs them updating everything; unmake moves the pieces only and
// restores the key, the counts, material and piece-square balance from the
// history entry.
#pragma once

#if defined(__AVX2__)
#include <immintrin.h>
#endif

#include "position/attacks.h"
#include "position/hashkeys.h"

enum class Placement {
  kUpdateAll,   // key, attack counts (the routines return the attack sets), material, piece-square balance
  kPiecesOnly,  // squares and occupancy alone; the caller restores the rest
};

inline void setBits(Board& b, Color col, PieceCode pc, Square sq) {
  b.colorBoard[col] |= squareMask[sq];
  b.pieceBoard[pc] |= squareMask[sq];
  b.occupiedRot90 |= squareMask[rot90Index(sq)];
  b.occupiedDiagA1H8 |= squareMask[diagA1H8Index[sq]];
  b.occupiedDiagA8H1 |= squareMask[diagA8H1Index[sq]];
}

// Only called for bits that are set.
inline void clearBits(Board& b, Color col, PieceCode pc, Square sq) {
  b.colorBoard[col] ^= squareMask[sq];
  b.pieceBoard[pc] ^= squareMask[sq];
  b.occupiedRot90 ^= squareMask[rot90Index(sq)];
  b.occupiedDiagA1H8 ^= squareMask[diagA1H8Index[sq]];
  b.occupiedDiagA8H1 ^= squareMask[diagA8H1Index[sq]];
}

inline Bitboard attackSet(const Board& b, Color col, PieceCode pc, Square sq) {
  return pc == kPawn ? pawnAttacks(col, sq) : pieceAttacks(b, pc, sq);
}

// Adds Delta (1 or -1) to one colour's count of every square in the set.
// With vector instructions the whole board is updated at once, whatever the
// set's size: no loop whose end the processor would have to guess.
template <int Delta>
inline void addToCounts(int16_t* counts, Bitboard set) {
#if defined(__AVX512BW__)
  const __m512i delta = _mm512_set1_epi16(Delta);
  for (int half = 0; half < 2; half++) {
    int16_t* lanes = counts + 32 * half;
    const __m512i c = _mm512_loadu_si512(lanes);
    _mm512_storeu_si512(lanes, _mm512_mask_add_epi16(c, __mmask32(set >> (32 * half)), c, delta));
  }
#elif defined(__AVX2__)
  const __m256i bits =
      _mm256_setr_epi16(1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048, 4096, 8192, 16384, int16_t(0x8000));
  for (int quarter = 0; quarter < 4; quarter++) {
    __m256i* lanes = reinterpret_cast<__m256i*>(counts + 16 * quarter);
    const __m256i chunk = _mm256_set1_epi16(int16_t(set >> (16 * quarter)));
    const __m256i hit = _mm256_cmpeq_epi16(_mm256_and_si256(chunk, bits), bits);  // -1 on the set's squares
    const __m256i c = _mm256_loadu_si256(lanes);
    _mm256_storeu_si256(lanes, Delta > 0 ? _mm256_sub_epi16(c, hit) : _mm256_add_epi16(c, hit));
  }
#else
  while (set) counts[popLowest(set)] += Delta;
#endif
}

inline void countUp(int16_t* counts, Bitboard set) { addToCounts<1>(counts, set); }
inline void countDown(int16_t* counts, Bitboard set) { addToCounts<-1>(counts, set); }

inline Bitboard addAttacks(Board& b, Color col, PieceCode pc, Square sq) {
  const Bitboard set = attackSet(b, col, pc, sq);
  countUp(b.attackCount[col], set);
  return set;
}

inline Bitboard subAttacks(Board& b, Color col, PieceCode pc, Square sq) {
  const Bitboard set = attackSet(b, col, pc, sq);
  countDown(b.attackCount[col], set);
  return set;
}

// Material and piece-square balance are white minus black.
inline void addValue(Board& b, Color col, PieceCode pc, Square sq, int sign) {
  if (col == kBlack) sign = -sign;
  b.material += sign * b.values->piece[pc];
  b.positional += sign * b.values->square[col][pc][sq];
}

// The routines below are forced inline so that make and unmake, which pass
// a constant mode, carry no tests of it. A returned attack set is empty when
// only the pieces are placed.
[[gnu::always_inline]] inline Bitboard removePiece(Board& b, Color col, PieceCode pc, Square sq, Placement mode) {
  b.squares[sq] = kEmpty;
  clearBits(b, col, pc, sq);
  if (mode == Placement::kPiecesOnly) return 0;
  addValue(b, col, pc, sq, -1);
  const Bitboard attacks = subAttacks(b, col, pc, sq);
  // Lines through the now empty square open up.
  const LinesFrom lines = linesFrom(b, sq);
  countUp(b.attackCount[kWhite], attacksThrough(b, lines, kWhite, sq));
  countUp(b.attackCount[kBlack], attacksThrough(b, lines, kBlack, sq));
  b.hashKey ^= pieceSquareKey[col][pc][sq];
  return attacks;
}

[[gnu::always_inline]] inline Bitboard placePiece(Board& b, Color col, PieceCode pc, Square sq, Placement mode) {
  b.squares[sq] = pc;
  Bitboard attacks = 0;
  if (mode == Placement::kUpdateAll) {
    addValue(b, col, pc, sq, +1);
    attacks = addAttacks(b, col, pc, sq);
    // While sq is still empty in the occupancy, the lines through it are
    // exactly the squares the new piece now shields.
    const bool white = b.attackCount[kWhite][sq], black = b.attackCount[kBlack][sq];
    if (white | black) {
      const LinesFrom lines = linesFrom(b, sq);
      if (white) countDown(b.attackCount[kWhite], attacksThrough(b, lines, kWhite, sq));
      if (black) countDown(b.attackCount[kBlack], attacksThrough(b, lines, kBlack, sq));
    }
  }
  setBits(b, col, pc, sq);
  if (mode == Placement::kUpdateAll) b.hashKey ^= pieceSquareKey[col][pc][sq];
  return attacks;
}

// Takes a piece off sq and puts one of the other colour there in one step;
// the square stays occupied, so no line through it changes.
[[gnu::always_inline]] inline Bitboard replacePiece(Board& b, Color col1, PieceCode pc1, Color col2, PieceCode pc2,
                                                    Square sq, Placement mode) {
  b.squares[sq] = pc2;
  clearBits(b, col1, pc1, sq);
  if (mode == Placement::kPiecesOnly) {
    setBits(b, col2, pc2, sq);
    return 0;
  }
  const int sign = col1 == kWhite ? 1 : -1;
  b.material -= sign * (b.values->piece[pc1] + b.values->piece[pc2]);
  b.positional -= sign * (b.values->square[col1][pc1][sq] + b.values->square[col2][pc2][sq]);
  Bitboard attacks = subAttacks(b, col1, pc1, sq);
  setBits(b, col2, pc2, sq);
  attacks |= addAttacks(b, col2, pc2, sq);
  b.hashKey ^= pieceSquareKey[col1][pc1][sq] ^ pieceSquareKey[col2][pc2][sq];
  return attacks;
}

// Updating everything, also records the squares the piece attacks from `to`
// and did not attack from `from` at the ply the Board will have after the move.
[[gnu::always_inline]] inline void movePiece(Board& b, Color col, PieceCode pc, Square from, Square to,
                                             Placement mode) {
  const Bitboard before = removePiece(b, col, pc, from, mode);
  const Bitboard after = placePiece(b, col, pc, to, mode);
  if (mode == Placement::kUpdateAll) b.newAttacks[b.ply + 1] = ~before & after;
}

// What one piece in a hand adds to the material balance (white minus black).
inline int handValue(const Board& b, Color col, PieceCode pc) { return (col == kWhite ? 1 : -1) * b.values->piece[pc]; }

inline void addToHolding(Board& b, Color col, PieceCode pc, bool hashing) {
  const int count = ++b.holdings[col][pc];
  b.material += handValue(b, col, pc);
  if (hashing) b.hashKey ^= holdingKey[col][pc][count];
}

// Takes over a count announced by the interface; the key changes as if the
// count were lowered to 0 one piece at a time and raised again to n.
inline void setHolding(Board& b, Color col, PieceCode pc, int n) {
  const int old = b.holdings[col][pc];
  for (int k = old; k >= 1; k--) b.hashKey ^= holdingKey[col][pc][k];
  for (int k = 1; k <= n; k++) b.hashKey ^= holdingKey[col][pc][k];
  b.material += (n - old) * handValue(b, col, pc);
  b.holdings[col][pc] = n;
}
