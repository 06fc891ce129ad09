// Global state of the move decision: the time budget and the bughouse
// sit/go conversation shared with the partner commands.
#pragma once

#include <cstdint>

#include "position/types.h"

extern double timeBudget;  // milliseconds the current search may use; 1e8 = unlimited

// Time rules an interface sets beyond the two clocks.
struct TimeControl {
  int32_t moveTimeMs = 0;  // the most any move may take ("st"), 0 = no such limit
};
extern TimeControl timeControl;
void resetTimeControl();

extern int32_t sitting;            // told to sit: keep thinking, do not move
extern int32_t announcedSitting;   // told the partner we sit waiting for a piece
extern int32_t partnerSitting;     // the partner sits: no pieces will come to this board
extern int32_t askedPartnerToSit;  // we asked the partner to sit
extern int32_t partnerSaidGo;      // make one move without assuming pieces for the opponent
extern Move partnerMove;           // a move the partner suggested
extern int32_t moveNow;            // leave the decision loop now
extern int32_t searchAgain;        // search the position again before moving
extern int32_t frozenMoveCount;    // decisions in a row while the partner sits on its own

// Totals since the last Board reset, for the test mode.
extern int32_t totalTicks;
extern int32_t totalSearches;
extern int32_t totalQuiesces;
