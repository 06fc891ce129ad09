/*
 * Storage for the evaluation's tables and weights, zero until set elsewhere.
 */
#include "eval/state.h"

int32_t pieceValue[7];
int32_t pieceSquareValue[2][7][64];
ZoneLanes kingZoneLanes[2][64];
int32_t defactor;
int32_t nkfactor;
int32_t bcfactor;
