// The encodings every part of the engine shares: squares, colours, pieces,
// Bitboards and the 32-bit Move word.
#pragma once

#include <cstdint>
#include <initializer_list>

using Bitboard = uint64_t;  // bit n = square n; every byte is one file
using HashKey = uint64_t;

// Squares are file-major: square = file * 8 + rank, a1 = 0, a2 = 1, b1 = 8.
// A type of its own, so that no colour, piece or count passes for a square;
// it reads as the integer it is and indexes tables as one.
// clang-format off
enum Square : int {
  kA1 = 0, kA2, kA3, kA4, kA5, kA6, kA7, kA8,
  kB1, kB2, kB3, kB4, kB5, kB6, kB7, kB8,
  kC1, kC2, kC3, kC4, kC5, kC6, kC7, kC8,
  kD1, kD2, kD3, kD4, kD5, kD6, kD7, kD8,
  kE1, kE2, kE3, kE4, kE5, kE6, kE7, kE8,
  kF1, kF2, kF3, kF4, kF5, kF6, kF7, kF8,
  kG1, kG2, kG3, kG4, kG5, kG6, kG7, kG8,
  kH1, kH2, kH3, kH4, kH5, kH6, kH7, kH8,
  kDropFrom = 64,    // '@': the from-square of a drop
  kNoEpSquare = 65,  // 'A': no en-passant square
};
// clang-format on

// A square moved by a number of squares (a pawn's step of 1, a file's 8).
constexpr Square operator+(Square s, int d) { return Square(int(s) + d); }
constexpr Square operator-(Square s, int d) { return Square(int(s) - d); }
constexpr Square& operator++(Square& s) { return s = s + 1; }
// The distance between two squares is a number, not a square.
constexpr int operator-(Square a, Square b) { return int(a) - int(b); }

constexpr int fileOf(Square s) { return (s >> 3) & 7; }
constexpr int rankOf(Square s) { return s & 7; }
constexpr Square makeSquare(int file, int rank) { return Square(file * 8 + rank); }

enum Color : int { kWhite = 0, kBlack = 1 };
constexpr Color otherColor(Color color) { return Color(1 - color); }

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

constexpr Move makeMoveWord(Square from, Square to, PieceCode piece, PieceCode promotion = kEmpty) {
  return Move(uint32_t(from) | (uint32_t(to) << 8) | (uint32_t(piece) << 16) | (uint32_t(promotion) << 19));
}
constexpr bool isMove(Move m) { return m < kNoMove; }
constexpr Square fromSquare(Move m) { return Square(m & 0xFF); }
constexpr Square toSquare(Move m) { return Square((m >> 8) & 0xFF); }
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
inline Square lowestSquare(Bitboard b) { return Square(__builtin_ctzll(b)); }
inline Square highestSquare(Bitboard b) { return Square(63 - __builtin_clzll(b)); }
inline Square popLowest(Bitboard& b) {
  const Square s = Square(__builtin_ctzll(b));
  b &= b - 1;
  return s;
}
