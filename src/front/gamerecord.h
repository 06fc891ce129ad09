// The game record: the only way moves are played on gameBoard and taken back.
#pragma once

#include <string>

#include "position/board.h"
#include "search/state.h"

// The search continues a game's ply arrays for up to kMaxHeight plies, so a
// game stops taking moves that far before the arrays end.
constexpr int kMaxGamePly = kMaxPly - kMaxHeight - 2;

int playMove(Board& board, Move move, int announce);  // 0 played, -1 not legal (nothing changes)
int takeBackMove(Board& board);                       // 0, or -1 when nothing is left to take back
// Sets the board to the position of the text (X-FEN, see position/fen.h):
// the record starts there, so taking back stops at it; the side to move is
// the text's, the engine keeps its colour, the clocks stay. A text the
// loader refuses gives false with the reason and changes nothing.
bool setUpPosition(Board& board, const std::string& fen, std::string* reason);
void announceMate(int matedColor);
void stampTurnStart(Board& board);
