// The time use of the strong style: a target for each move from the clock
// and the increment, which the root search stretches when its choice is
// unsettled, and a hard limit that no search passes.
#pragma once

struct StrongBudget {
  double targetMs;  // where the root search stops starting iterations, counted from the turn's start
  double limitMs;   // where every search stops: set as timeBudget
};

struct Worker;
// Sets the budget to the hard limit for the search about to start on the worker's board.
StrongBudget allocateStrongTime(Worker& worker);

// The target stretched by how unsettled the search is: the best move changed
// in the last iterations, or the score fell below that of the iteration before.
double stretchedTarget(const StrongBudget& budget, int bestMoveChanges, int scoreDrop);
