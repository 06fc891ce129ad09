// The position loader and writer: X-FEN with the holdings in brackets after
// the board (or as a ninth group after a slash), upper case for white's hand,
// and '~' after a promoted piece. "setboard" and "edit" set up positions with
// it; tests and tools use both directions.
#pragma once

#include <string>

#include "position/board.h"

// Sets the board from the text, every derived field built through the
// placement routines so that its key equals the key of the same position
// reached by moves. On a malformed text returns false with the reason in
// *error and leaves the board unchanged. The variant's make and unmake
// slots are kept.
bool loadFen(Board& board, const std::string& fen, std::string* error);

std::string boardToFen(const Board& board);

extern const char kInitialFen[];
