// The UCI front end: when the first input line is "uci", the engine speaks
// UCI for the rest of the process, over the same game record, search and
// decision as the xboard protocol of the command interpreter.
#pragma once

#include <cstdint>
#include <string_view>

#include "position/board.h"
#include "position/types.h"

// What the tools above the front end lend it: "go perft N" counts the leaves
// of the legal-move tree of the position, as other UCI engines do.
using LeafCounter = uint64_t (*)(Board& board, int depth);

// The interface's clock runs on while the search notices at its next poll
// that its budget is spent and while the best move travels to the
// interface: the budget is taken from the clock less this reserve, the
// option "Move Overhead" (a bot bridge sets it for the network's lag).
constexpr int32_t kDefaultMoveOverheadMs = 30;

// What one "go" asks for; a clock, increment or limit it does not give is 0 (-1 for a clock).
struct GoRequest {
  int32_t clock[2] = {-1, -1};
  int32_t increment[2] = {};
  int32_t moveTimeMs = 0;
  int32_t depth = 0;
  int64_t nodes = 0;
  bool infinite = false;
  bool ponder = false;
  int32_t mateMoves = 0;
  int32_t rootMoveCount = 0;  // "searchmoves": the root moves the search is limited to
  Move rootMoves[kMaxMoves];
  int32_t receivedMs = 0;  // the interface's clock runs from here
};

// The state of the UCI dialogue between and during searches.
struct UciSession {
  bool crazyhouse = true;  // UCI_Variant
  GoRequest go;
  bool goPending = false;      // a "go" waits for the loop to run it
  bool searching = false;      // a "go" is being carried out
  bool stopRequested = false;  // the running or pending search must end at its next poll
  // Infinite and ponder searches give their best move only after "stop"
  // (or, for a ponder search, once "ponderhit" has turned it into a normal one).
  bool waitingForStop = false;
  Move lastReportedMove = kNoMove;
  int32_t moveOverheadMs = kDefaultMoveOverheadMs;
  LeafCounter countLeaves = nullptr;
};

// From now on the first input line decides the protocol: "uci" (while no
// game runs) hands the main thread to the UCI loop for good; any other line
// goes to the command interpreter, as every later line then does.
void offerUci(LeafCounter countLeaves);

// A move in UCI's notation: e2e4, e7e8q, N@f3, castling as the king's move
// (e1g1); "0000" for no move. buffer holds at least 6 characters.
void moveToUciText(Move move, char* buffer);
// The move the text names on the board, or no move: UCI's notation, with a
// drop's piece letter in either case.
Move parseUciMove(const Board& board, std::string_view text);
