// The control of a search beyond the flags in search/state.h: its time
// budget and the time rules it comes from, the flags by which commands end
// the decision loop or have it search again, and the test mode's totals.
#pragma once

#include <cstdint>

#include "position/game.h"

extern double timeBudget;  // milliseconds the current search may use; kUnlimitedBudget = unlimited

// Time rules an interface sets beyond the two clocks.
struct TimeControl {
  int32_t moveTimeMs = 0;  // the most any move may take ("st"), 0 = no such limit
};
extern TimeControl timeControl;
void resetTimeControl();

extern int32_t moveNow;      // leave the decision loop now
extern int32_t searchAgain;  // search the position again before moving

// Totals since the last Board reset, for the test mode.
extern int32_t totalTicks;
extern int32_t totalSearches;
extern int32_t totalQuiesces;
