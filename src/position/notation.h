// The letters of pieces and colours and the coordinate text of a move
// (e2e4, P@e4, e7e8Q), as the engine writes them.
#pragma once

#include "position/types.h"

void moveToText(Move move, char* buffer);  // at least 6 characters; empty when the move cannot be shown
void giveMove(Move move);                  // "move %s\n" through the console
char pieceToChar(int piece);
char colorToChar(int color);
PieceCode charToPiece(char c);
