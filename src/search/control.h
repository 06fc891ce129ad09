// The control of a search: the flags by which commands end or restart it,
// its time budget and the time rules it comes from, and the test mode's
// totals.
#pragma once

#include <cstdint>
#include <limits>

#include "position/game.h"

// How a search runs and when it ends: the flags by which commands stop it,
// restart it or have the decision move now, and its time budget. Each search
// thread has its own; the commands taken during a search reach the main
// search's.
struct SearchControl {
  int32_t stopSearch = 0;
  int32_t pondering = 0;
  int32_t iteration = 0;
  int32_t moveNow = 0;      // leave the decision loop now
  int32_t searchAgain = 0;  // search the position again before moving
  // Bughouse: we sit, told to or waiting for a piece, and keep thinking: the
  // search goes on past its limits and a decided score until the sit ends.
  int32_t sitting = 0;
  double timeBudget = 0;  // milliseconds the current search may use; kUnlimitedBudget = unlimited
  // What the root search may change the budget to; set with the budget.
  double lowestBudget = -std::numeric_limits<double>::infinity();
  double highestBudget = std::numeric_limits<double>::infinity();
};

// Totals since the last new game, for the test mode.
struct TestTotals {
  int32_t totalTicks = 0;
  int32_t totalSearches = 0;
  int32_t totalQuiesces = 0;
};
extern TestTotals testTotals;
void resetTestTotals();
