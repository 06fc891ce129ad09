// Piece values and piece-square tables.
#pragma once

#include "eval/weights.h"
#include "position/balances.h"

// The values of the pieces before any command changes them: 100, 200, 192,
// 195, 390 for pawn, rook, knight, bishop, queen, 0 for the king.
void setDefaultPieceValues(PieceValues& values);

// Fills both colours' piece-square tables scaled by defactor, and the king
// zones, which mark the squares the king's table rates poorly. Built when an
// engine sets its parameters; a later "defactor" does not alter them.
void buildPieceSquareTables(int defactor, PieceValues& values, KingZones& zones);

// The default values with the tables of defactor 2, built once: for boards
// that no engine plays on (perft, game checks), whose balances nobody reads.
const PieceValues& standardPieceValues();
