// Pseudo-legal move generation for the side to move, in three lists the
// search asks for separately. Each generator writes from list[0], sets the
// end marker bit in the word after its last move and returns the count.
// The order of the moves is part of the engine's behaviour.
#pragma once

#include "position/board.h"

// Target squares the quiet-move generator emits first, [colour][kind 0 board,
// 1 drop][piece]; each search thread's move history keeps its own.
struct PreferredSquares {
  Bitboard squares[2][2][7];
};
// A new game's: every board move to d3-d6 or e3-e6 first, no drop first.
extern const PreferredSquares kNewGamePreference;

int generateCaptures(const Board& board, Move* list);  // with promotions to queen and knight, en passant
// Board moves, drops, king steps, castling; the preferred squares' moves first.
int generateQuiet(const Board& board, Move* list, const PreferredSquares& preferred = kNewGamePreference);
int generateUnderPromotions(const Board& board, Move* list);  // promotions to rook and bishop

// Shared with the evasion generators: append at *cursor, no end marker.
void pawnMoves(const Board& board, Move*& cursor, Color color, Bitboard target, PieceCode promotion);
void pawnCaptures(const Board& board, Move*& cursor, Color color, Bitboard target);
void castlingMoves(const Board& board, Move*& cursor, Color side);  // only when not in check
inline void emitMoves(Move*& cursor, Square from, PieceCode piece, Bitboard target) {
  const Move base = makeMoveWord(from, kA1, piece);
  while (target) *cursor++ = Move(base | uint32_t(popLowest(target)) << 8);
}
