// The time test and the budget of each search.
#pragma once

#include "position/board.h"
#include "position/walltime.h"

struct SearchControl;
struct Worker;

bool timeUp(const Worker& worker);  // the side to move of the game has used the worker's search budget
void allocateTime(Worker& worker);  // sets the budget for the search about to start on the worker's board

constexpr int kSmallestBudget = 20;  // milliseconds: no search is given less

// The budget of a move that may take at most moveTimeMs: a margin is kept
// for stopping the search and for the way to the interface.
double moveTimeBudget(int moveTimeMs);

// Sets the budget of the running search to budget, but a budget from the
// clock to no more than a quarter of the engine's clock and no less than the
// smallest budget, and under a time per move to no more than that move's
// budget. Without a time limit ("sd", analysis) budget is taken as it is.
void changeTimeBudget(SearchControl& control, double budget);
