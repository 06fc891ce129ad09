// The game record: the only way moves are played on gameBoard and taken back.
#pragma once

#include <string>

#include "decision/decide.h"
#include "position/board.h"
#include "search/state.h"

// The search continues a game's ply arrays for up to kMaxHeight plies, so a
// game stops taking moves that far before the arrays end.
constexpr int kMaxGamePly = kMaxPly - kMaxHeight - 2;

// A game of kMaxGamePly plies takes no more moves.
inline bool gameRecordFull(const Board& board) { return board.ply >= kMaxGamePly; }
void announceFullGameRecord();

// A new game on the board: the initial position, and the game's state around
// it (the sit/go conversation, the history table, learning, force mode, the
// test mode's totals) cleared; the transposition table's age advances.
void resetGame(Board& board);

int playMove(Board& board, Move move, int announce);  // 0 played, -1 not legal (nothing changes)
int takeBackMove(Board& board);                       // 0, or -1 when nothing is left to take back
// Sets the board to the position of the text (X-FEN, see position/fen.h):
// the record starts there, so taking back stops at it; the side to move is
// the text's, the engine keeps its colour, the clocks stay. A text the
// loader refuses gives false with the reason and changes nothing.
bool setUpPosition(Board& board, const std::string& fen, std::string* reason);
void announceMate(int matedColor);

// Walks gameBoard back to the game's first position, learning the positions
// left to the opponent up to learnPly; every learned score then decays by 1/100.
void learnFromGame(Board& gameBoard, int value);
// The learning step of the "result" command for the result word ("1-0", "0-1", ...).
void learnFromResult(const char* resultWord);
