// The encodings every part of the engine shares: squares, colours, pieces,
// Bitboards and the 32-bit Move word.
#pragma once

#include <cstdint>
#include <initializer_list>

using Bitboard = uint64_t;  // bit n = square n; every byte is one file
using HashKey = uint64_t;

// Squares are file-major: square = file * 8 + rank, a1 = 0, a2 = 1, b1 = 8.
constexpr int kDropFrom = 64;    // '@': the from-square of a drop
constexpr int kNoEpSquare = 65;  // 'A': no en-passant square

constexpr int fileOf(int s) { return (s >> 3) & 7; }
constexpr int rankOf(int s) { return s & 7; }
constexpr int makeSquare(int file, int rank) { return file * 8 + rank; }

enum Color : int { kWhite = 0, kBlack = 1 };
constexpr Color otherColor(int color) { return Color(1 - color); }

// Piece codes carry no colour; note the rook comes before knight and bishop.
enum PieceCode : int { kEmpty = 0, kPawn = 1, kRook = 2, kKnight = 3, kBishop = 4, kQueen = 5, kKing = 6 };

// For loops that keep the type: both colours, and the pieces a hand can hold.
constexpr Color kColors[] = {kWhite, kBlack};
constexpr PieceCode kHandPieces[] = {kPawn, kRook, kKnight, kBishop, kQueen};

// Move word: from (bits 0-7), to (8-15), moving piece (16-18), promotion (19-21).
// A type of its own, so that no square or count passes for a move; it reads
// as the integer it is.
enum Move : uint32_t {};

// Any word of 0x800000 or more is no move: the bit ends a move list and
// marks a table entry that has none.
constexpr Move kNoMove = Move(0x800000);
// The word kept, marked as no move.
constexpr Move asNoMove(Move m) { return Move(m | kNoMove); }

constexpr Move makeMoveWord(int from, int to, int piece, int promotion = 0) {
  return Move(uint32_t(from) | (uint32_t(to) << 8) | (uint32_t(piece) << 16) | (uint32_t(promotion) << 19));
}
constexpr bool isMove(Move m) { return m < kNoMove; }
constexpr int fromSquare(Move m) { return int(m & 0xFF); }
constexpr int toSquare(Move m) { return int((m >> 8) & 0xFF); }
constexpr PieceCode movingPiece(Move m) { return PieceCode((m >> 16) & 7); }
constexpr PieceCode promotionPiece(Move m) { return PieceCode((m >> 19) & 7); }
constexpr bool isDrop(Move m) { return fromSquare(m) == kDropFrom; }

constexpr int kMaxPly = 1200;    // capacity of every ply-indexed Board array
constexpr int kMaxMoves = 512;   // capacity of every move list
constexpr int kMaxHolding = 16;  // holdings counts index 17 keys per piece
constexpr int kLineSize = 512;   // input lines, words and file names, terminator included

// Rank masks repeat one byte in every file.
constexpr Bitboard kRank1 = 0x0101010101010101ULL;
constexpr Bitboard kRank4 = 0x0808080808080808ULL;
constexpr Bitboard kRank5 = 0x1010101010101010ULL;
constexpr Bitboard kRank8 = 0x8080808080808080ULL;
constexpr Bitboard kRanks2To7 = 0x7E7E7E7E7E7E7E7EULL;
constexpr Bitboard kRanks1To7 = 0x7F7F7F7F7F7F7F7FULL;
constexpr Bitboard kRanks2To8 = 0xFEFEFEFEFEFEFEFEULL;
constexpr Bitboard kNotFileA = 0xFFFFFFFFFFFFFF00ULL;
constexpr Bitboard kNotFileH = 0x00FFFFFFFFFFFFFFULL;

inline int popCount(Bitboard b) { return __builtin_popcountll(b); }
inline int lowestSquare(Bitboard b) { return __builtin_ctzll(b); }
inline int highestSquare(Bitboard b) { return 63 - __builtin_clzll(b); }
inline int popLowest(Bitboard& b) {
  int s = __builtin_ctzll(b);
  b &= b - 1;
  return s;
}
