// A position loader and writer for tests and tools (not part of the engine
// protocol): X-FEN with the holdings in brackets after the board, upper case
// for white's hand, and '~' after a promoted piece.
#pragma once

#include <string>

#include "position/board.h"

// Sets the board from the text, every derived field built through the
// placement routines so that its key equals the key of the same position
// reached by moves. On a malformed text returns false with the reason in
// *error and leaves the board unchanged. The variant's make and unmake
// slots and the clocks are kept.
bool loadFen(Board& board, const std::string& fen, std::string* error);

std::string boardToFen(const Board& board);

extern const char kInitialFen[];
