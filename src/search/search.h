// The alpha-beta node procedure and the quiescence search, on searchBoard.
// Depths are in quarter plies; height is the distance from the root in plies.
#pragma once

#include "search/scores.h"

int search(int alpha, int beta, int depth, int height, int afterNull);
int quiesce(int alpha, int beta, int height);
