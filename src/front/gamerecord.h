// The game record: the only way moves are played on gameBoard and taken back.
#pragma once

#include <string>

#include "position/board.h"
#include "search/state.h"

// The search continues a game's ply arrays for up to kMaxHeight plies, so a
// game stops taking moves that far before the arrays end.
constexpr int kMaxGamePly = kMaxPly - kMaxHeight - 2;

// Where the game stands. A move decision notes it when it begins, and the
// move it finds is played only while the game still stands there: commands
// taken during the search may start or end a game, take moves back, play a
// move or give the turn to the other side.
struct GameTurn {
  uint32_t changes;      // games started and ended and moves taken back so far
  HashKey placementKey;  // gameBoard's key without its hands
  int32_t ply;
  int32_t sideToMove;
  int32_t engineColor;
  bool operator==(const GameTurn&) const = default;
};
GameTurn currentGameTurn();
void countGameStartOrEnd();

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
void stampTurnStart(Board& board);
