// The Board record: one crazyhouse or bughouse position with everything kept
// incrementally while moves are made, and the per-ply history that lets every
// move be taken back exactly.
#pragma once

#include "position/balances.h"
#include "position/types.h"

struct HistoryEntry {
  int16_t attackCount[2][64];  // the Board's counts before the move
  PieceCode captured;          // piece that stood on the to-square (the pawn for en passant)
  uint8_t castleRight[2][2];
  Square epSquare;
  HashKey hashKey;
  int32_t material;  // the Board's balances before the move
  int32_t positional;
  uint8_t capturedPromoted;  // crazyhouse: the captured piece was a promoted one
};

struct Board;
using MakeFn = int (*)(Board&, Move);
using UnmakeFn = void (*)(Board&);

struct Board {
  PieceCode squares[64];  // piece code on each square, kEmpty if empty
  Bitboard colorBoard[2];
  Bitboard newAttacks[kMaxPly];  // squares the last moved piece newly attacks, by ply after the move
  Bitboard occupiedRot90;
  Bitboard occupiedDiagA1H8;
  Bitboard occupiedDiagA8H1;
  Bitboard pieceBoard[7];  // both colours together; index 0 unused
  Square kingSquare[2];
  int16_t attackCount[2][64];  // direct attackers of each square, per colour
  int32_t holdings[2][7];      // pieces in hand; codes 1..5 used
  Color sideToMove;
  uint8_t castleRight[2][2];  // [colour][0 queenside, 1 kingside]
  Square epSquare;            // square passed over by a double push, or kNoEpSquare
  Bitboard promotedBoard;     // squares holding a piece that arose by promotion
  Move moveHistory[kMaxPly];  // the move made from ply k is at index k
  HistoryEntry history[kMaxPly];
  int32_t ply;  // 1 in the initial position
  HashKey hashKey;
  // The variant: 1 crazyhouse, 0 bughouse. The two differ in the make and
  // unmake routines the Board carries and in the few rule questions that ask crazyhouse.
  int32_t crazyhouse;
  MakeFn makeFn;
  UnmakeFn unmakeFn;
  const PieceValues* values;  // what the balances count in
  int32_t material;           // white minus black, in piece values
  int32_t positional;         // piece-square balance, white minus black
#ifdef TARNWICK_DEBUG
  // A null move forgets the en-passant square but leaves the key as it was;
  // the debug build's Board check allows for the parts so left.
  HashKey nullMoveKeyDrift;
#endif
};

void resetBoard(Board& board);
// A Board set up afresh has no key drift that a null move left.
void clearNullMoves(Board& board);
void copyBoard(const Board& source, Board& destination);

// Sets the board's variant and installs its make and unmake.
void setVariant(Board& board, bool crazyhouse);

#ifdef TARNWICK_DEBUG
// The debug build asserts the preconditions of every make and unmake and
// runs the consistency checker after every make (position/verify.cpp).
int checkedMake(Board& board, Move move);
void checkedUnmake(Board& board);
inline int makeMove(Board& board, Move move) { return checkedMake(board, move); }
inline void unmakeMove(Board& board) { checkedUnmake(board); }
#else
inline int makeMove(Board& board, Move move) { return board.makeFn(board, move); }
inline void unmakeMove(Board& board) { board.unmakeFn(board); }
#endif

// Setting the side to move also forgets the en-passant square.
void setSideToMove(Board& board, Color color);

inline Bitboard occupied(const Board& board) { return board.colorBoard[kWhite] | board.colorBoard[kBlack]; }
inline Color colorOn(const Board& board, Square s) { return Color((board.colorBoard[kBlack] >> s) & 1); }

// Sets every attack count from the pieces on the board (the reset and the
// position loader use it; make and unmake keep the counts incrementally).
void countAttacksFromScratch(Board& board);
