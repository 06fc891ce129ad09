// Move text: the coordinate notation the engine writes (e2e4, P@e4, e7e8Q)
// and the notations it reads (coordinates, drops, castling in six forms,
// and standard algebraic notation resolved against the legal moves).
#pragma once

#include "position/board.h"
#include "position/notation.h"

Move parseCoordinateMove(const Board& board, const char* text);
Move parseMove(Board& board, const char* text);
// True for a word written the way moves are, legal or not: coordinates
// (e2e4, e7e8q), a drop (P@e4), castling (O-O, 0-0-0) or SAN (Nf3, exd5,
// e8=Q+); false for words such as "xyzzy" or "nps".
bool looksLikeMove(const char* text);
