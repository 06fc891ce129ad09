// Protocol 1's way of setting up a position: "edit", then lines that clear
// the board ("#"), switch the colour of the pieces placed ("c"), place a
// piece ("Pa4") or empty a square ("xa4"), and "." to end. Nothing is
// played: the position is set up as a whole when the block ends.
#pragma once

#include <string>

#include "position/board.h"

void beginEdit(const Board& board);  // starts from the board's pieces, white to place

enum class EditLine { kNone, kTaken, kFinished };
// Takes one word while editing: kNone for a word that is no edit line.
EditLine takeEditLine(const char* word);

// The edited position as X-FEN with the given side to move: castling for
// every king and rook on its home squares, no en-passant square, empty hands.
std::string editedPosition(int sideToMove);
