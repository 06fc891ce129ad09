// The millisecond clock, the time test and the budget of each search.
#pragma once

#include "position/board.h"

int nowMs();  // wall time since the process started, in milliseconds
int clockOf(const Board& board, int color);
bool timeUp();        // the side to move on gameBoard has used its timeBudget
void allocateTime();  // sets timeBudget for the search about to start on searchBoard

// The budget of a move that may take at most moveTimeMs: a margin is kept
// for stopping the search and for the way to the interface.
double moveTimeBudget(int moveTimeMs);

// Changes the running search's budget; with a time per move in force the
// budget never passes that move's budget.
void changeBudget(double budget);
