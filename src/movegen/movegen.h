// Pseudo-legal move generation for the side to move, in three lists the
// search asks for separately. Each generator writes from list[0], sets the
// end marker bit in the word after its last move and returns the count.
// The order of the moves is part of the engine's behaviour.
#pragma once

#include "position/board.h"

// Target squares the quiet-move generator emits first, [colour][kind 0 board,
// 1 drop][piece]; the search's move history keeps them.
extern thread_local constinit Bitboard preferredSquares[2][2][7];

int generateCaptures(const Board& board, Move* list);         // with promotions to queen and knight, en passant
int generateQuiet(const Board& board, Move* list);            // board moves, drops, king steps, castling
int generateUnderPromotions(const Board& board, Move* list);  // promotions to rook and bishop

// Shared with the evasion generators: append at *cursor, no end marker.
void pawnMoves(const Board& board, Move*& cursor, Color color, Bitboard target, PieceCode promotion);
void pawnCaptures(const Board& board, Move*& cursor, Color color, Bitboard target);
void castlingMoves(const Board& board, Move*& cursor, Color side);  // only when not in check
inline void emitMoves(Move*& cursor, Square from, PieceCode piece, Bitboard target) {
  const Move base = makeMoveWord(from, kA1, piece);
  while (target) *cursor++ = Move(base | uint32_t(popLowest(target)) << 8);
}
