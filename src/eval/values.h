// Piece values and piece-square tables.
#pragma once

// Fills both colours' piece-square tables, scaled by the current defactor.
// Built once at start-up; later changes of defactor do not alter them.
void buildPieceSquareTables();
