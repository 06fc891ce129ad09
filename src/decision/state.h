// Global state of the move decision: the time budget and the bughouse
// sit/go conversation shared with the partner commands.
#pragma once

#include <cstdint>

#include "position/types.h"

extern double timeBudget;  // milliseconds the current search may use; 1e8 = unlimited

// Time rules an interface sets beyond the two clocks.
struct TimeControl {
  int32_t moveTimeMs = 0;  // the most any move may take ("st"), 0 = no such limit
  // "level MPS BASE INC": moves until the clock is refilled (0: the whole
  // game on one clock) and the time added after every move.
  int32_t movesPerSession = 0;
  int32_t incrementMs = 0;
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

// What the partner has told about itself beyond the sit/go flags above: that
// it sits, or is mated by force and sits until told to go; that it wants fast
// moves; its clock; and what the team's sit rules weigh against it: our score
// and the start of our turn. Cleared with the other conversation flags at every new game.
enum PartnerClock : int32_t { kClockUnknown, kClockEstimated, kClockTold };
struct PartnerRecord {
  int32_t dead;          // said it is mated by force, and not "x" since: it sits unless told "go"
  int32_t sits;          // said "sitting" or "frozen" and has not asked us to sit since
  int32_t wantsFast;     // said "fast" and not "slow" since
  int32_t timeShort;     // we told it to go before its flag: it is not asked to sit again
  int32_t goTold;        // we told it to go since it last said it is dead
  int32_t goToldAtMs;    // nowMs when we did
  int32_t unheededGoes;  // goes told in this turn\'s standstill that it has sat through
  PartnerClock clock;    // where clockMs comes from: its own "time" tell or our estimate
  int32_t clockMs;       // its clock at clockAtMs
  int32_t clockAtMs;     // nowMs when clockMs was true
  int32_t lastScore;     // our latest search score, judged between our moves
  int32_t deciding;      // a decision runs; our turn began at ourTurnStartMs
  int32_t ourTurnStartMs;
};
extern PartnerRecord partner;
void resetPartner();

// Totals since the last Board reset, for the test mode.
extern int32_t totalTicks;
extern int32_t totalSearches;
extern int32_t totalQuiesces;
