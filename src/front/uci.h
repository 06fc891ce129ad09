// The UCI front end: when the first input line is "uci", the engine speaks
// UCI for the rest of the process, over the same game record, search and
// decision as the xboard protocol of the command interpreter.
#pragma once

#include <cstdint>
#include <string_view>

#include "position/board.h"

// What the tools above the front end lend it: "go perft N" counts the leaves
// of the legal-move tree of the position, as other UCI engines do.
using LeafCounter = uint64_t (*)(Board& board, int depth);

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
