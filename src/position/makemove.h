// Make and unmake for both variants, and the null move. Make saves in the
// history entry at the current ply whatever unmake needs; nothing checks
// legality here.
#pragma once

#include "position/board.h"

int makeCrazyhouse(Board& board, Move move);  // a captured piece goes to the capturer's hand
void unmakeCrazyhouse(Board& board);
int makeBughouse(Board& board, Move move);  // a captured piece leaves the board
void unmakeBughouse(Board& board);

// The null move passes the turn; the search that makes it notes the ply
// (NullMoveMarks), for the board's record keeps the move made from a ply only.
void makeNullMove(Board& board);
void unmakeNullMove(Board& board);

// The plies of a board's path from which a null move was made: from
// firstPly on, marks[ply - firstPly] is 1 for one.
struct NullMoveMarks {
  const uint8_t* marks = nullptr;
  int firstPly = kMaxPly;
  bool at(int ply) const { return ply >= firstPly && marks[ply - firstPly]; }
};

// Puts a piece into a hand in the middle of a search. It stays there while
// the search takes its moves back, so the keys and material balances unmake
// restores count it too, each key with the count that hand had at its ply. False, with nothing
// changed, when the hand would hold more than kMaxHolding at some ply.
bool addToHandOnPath(Board& board, Color color, PieceCode piece, const NullMoveMarks& nullMoves = {});
