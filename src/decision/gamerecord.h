// The game record: the only way moves are played on the engine's game and taken back.
#pragma once

#include <string>

#include "decision/decide.h"
#include "position/board.h"
#include "search/records.h"

// The search continues a game's ply arrays for up to kMaxHeight plies, so a
// game stops taking moves that far before the arrays end.
constexpr int kMaxGamePly = kMaxPly - kMaxHeight - 2;

// A game of kMaxGamePly plies takes no more moves.
inline bool gameRecordFull(const Board& board) { return board.ply >= kMaxGamePly; }
void announceFullGameRecord();

class Engine;

// A new game: the initial position, and the game's state around it (the
// clocks, the sit/go conversation, the history table, learning, force mode,
// the test mode's totals) cleared; the transposition table's age advances.
void resetGame(Engine& engine);

int playMove(Engine& engine, Move move, int announce);  // 0 played, -1 not legal (nothing changes)
int takeBackMove(Engine& engine);                       // 0, or -1 when nothing is left to take back
// Sets the board to the position of the text (X-FEN, see position/fen.h):
// the record starts there, so taking back stops at it; the side to move is
// the text's, the engine keeps its colour, the clocks stay. A text the
// loader refuses gives false with the reason and changes nothing.
bool setUpPosition(Engine& engine, const std::string& fen, std::string* reason);
void announceMate(int matedColor);

// Walks the game back to its first position, learning the positions left to
// the opponent up to learnPly; every learned score then decays by 1/100.
void learnFromGame(Engine& engine, int value);
// The learning step of the "result" command for the result word ("1-0", "0-1", ...).
void learnFromResult(Engine& engine, const char* resultWord);
