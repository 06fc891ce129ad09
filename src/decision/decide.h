// The engine's move decision: one root search in crazyhouse; in bughouse a
// decision layer around it that sits, asks the partner to sit and tells the
// partner to go, from the score, the clocks and what the partner has said.
#pragma once

#include "position/types.h"

void decideMove(Move& move);  // no move when there is none to play

// Moves the node counts of the last decision into the totals of the test
// mode; a decision does it for the one before it when it starts.
void addSearchCountsToTotals();
