// The time use of the strong style: a target for each move from the clock
// and the increment, which the root search stretches when its choice is
// unsettled, and a hard limit that no search passes. In bughouse the plan
// reads both boards' clocks (bughouseBudget).
#pragma once

#include <cstdint>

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

// The clocks of a bughouse game at the start of our search, in
// milliseconds: ours (what is left of it now), our opponent's, and the other
// board's where the partner told them (kClockNotTold, search/limits.h, where not).
struct BughouseClocks {
  int32_t own, opponent;
  int32_t partner, partnerOpponent;
};
// The strong style's budget in bughouse, where a lead on the clock is a
// weapon: it lets us wait for a piece or sit, and denies that to the
// opponent. Quick moves as a rule; the time held beyond a lead kept over the
// opponent's clock is spent where the search is unsettled; behind on the
// clock, or with a partner short of time, faster moves; never more than a
// small share of our clock, whatever the others hold.
StrongBudget bughouseBudget(const BughouseClocks& clocks, bool partnerWantsFast, int32_t incrementMs);
