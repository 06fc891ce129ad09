// The millisecond clock, the time test and the budget of each search.
#pragma once

#include "position/board.h"

int nowMs();  // wall time since the process started, in milliseconds
int clockOf(const Board& board, int color);
int clockLeft(const Board& board, int color);  // less the running turn when the colour is to move
bool timeUp();                                 // the side to move on gameBoard has used its timeBudget
void allocateTime();                           // sets timeBudget for the search about to start on searchBoard
// Sets the budget of the running search to budget, but a budget from the
// clock to no more than a quarter of the engine's clock and no less than the
// smallest budget. Without a clock ("sd", analysis) budget is taken as it is.
void changeTimeBudget(double budget);
