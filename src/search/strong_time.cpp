#include "search/strong_time.h"

#include <algorithm>

#include "position/game.h"
#include "search/clock.h"
#include "search/control.h"
#include "search/records.h"
#include "search/scores.h"
#include "search/worker.h"

namespace {

// A game on one clock is planned as if this many moves were still to come.
constexpr int kPlannedMoves = 20;
// Never planned away: the way of the move to the interface and the stop of
// the search (one poll interval) come out of it, at every clock.
constexpr int kSafetyMs = 80;
constexpr double kSafetyShare = 0.05;
// No search takes more than this share of what the clock holds beyond the safety margin,
constexpr double kLargestShare = 0.3;
// nor more than this many targets.
constexpr double kLargestStretch = 4.0;
constexpr double kIncrementShare = 0.9;  // the increment comes back after the move, almost all of it usable

// Bughouse rewards quick moves: a fifth of a second is the rule of thumb. A
// lead on the clock lets a player wait for pieces and sit while its opponent
// cannot, so the plan keeps one: up to kKeptLeadMs ahead an unsettled move
// may take a little more than the rule, more the larger the lead, and what
// is held beyond that lead is spent only a little on each move but largely
// where the search is unsettled; so even the longest search leaves a lead.
// Behind on the clock every move is faster than the rule, which wins time back.
constexpr int kBughouseTargetMs = 190;
constexpr int kKeptLeadMs = 3000;
constexpr double kThumbStretch = 3.0;          // an unsettled move with the kept lead: this many rules of thumb
constexpr double kLeadShare = 0.05;            // of the time beyond the kept lead, on every move
constexpr double kLeadStretch = 0.25;          // and at most on an unsettled one
constexpr double kBehindShare = 0.7;           // of the rule of thumb, behind on the clock
constexpr double kBughouseLargestShare = 0.1;  // of the usable clock, for one move at most
// A partner with less than this, or this much less than its own opponent,
// cannot wait for our pieces or sit for us for long: we move faster, as when
// it asks for fast moves.
constexpr int kPartnerShortMs = 10000;

bool partnerShortOfTime(const BughouseClocks& clocks) {
  if (clocks.partner == kClockNotTold) return false;
  return clocks.partner < kPartnerShortMs ||
         (clocks.partnerOpponent != kClockNotTold && clocks.partner + kPartnerShortMs < clocks.partnerOpponent);
}

int movesToPlan(const Board& b, const SearchLimits& limits) {
  const int perSession = limits.movesPerSession;
  if (perSession <= 0) return kPlannedMoves;
  const int played = (b.ply - 1) / 2;
  return std::max(perSession - played % perSession, 1);
}

double usableClock(int own) { return std::max(0.0, own - kSafetyMs - kSafetyShare * own); }

// The most one search may take: a share of the usable clock and most of the increment, never all of the clock.
double largestBudget(double usable, double share, int incrementMs) {
  return std::max<double>(kSmallestBudget, std::min(share * usable + kIncrementShare * incrementMs, usable));
}

StrongBudget budgetFromClock(const Board& b, const SearchLimits& limits, int own) {
  const double usable = usableClock(own);
  const double increment = kIncrementShare * limits.incrementMs;
  const double limit = largestBudget(usable, kLargestShare, limits.incrementMs);
  const double target = usable / movesToPlan(b, limits) + increment;
  return {std::min(target, limit), std::max<double>(kSmallestBudget, std::min(kLargestStretch * target, limit))};
}

// Our board's clocks from the game, ours less what the decision has spent of
// the turn already; the other board's as the decision gives them.
BughouseClocks bughouseClocks(const Worker& w) {
  const GameClock& clock = *w.clock;
  return {clock.clock[clock.engineColor] - w.limits.turnSpentMs, clock.clock[otherColor(clock.engineColor)],
          w.limits.partnerClockMs, w.limits.partnerOpponentClockMs};
}

}  // namespace

StrongBudget bughouseBudget(const BughouseClocks& clocks, bool partnerWantsFast, int32_t incrementMs) {
  const double thumb = partnerWantsFast || partnerShortOfTime(clocks) ? kBughouseTargetMs / 2 : kBughouseTargetMs;
  const double cap = largestBudget(usableClock(clocks.own), kBughouseLargestShare, incrementMs);
  const double increment = kIncrementShare * incrementMs;
  const double lead = double(clocks.own) - clocks.opponent;
  double target = thumb, limit = kThumbStretch * thumb;
  if (lead < 0) {
    target = kBehindShare * thumb;
    limit = thumb;
  } else if (lead < kKeptLeadMs) {
    limit = thumb + (kThumbStretch - 1) * thumb * lead / kKeptLeadMs;
  } else {
    target += kLeadShare * (lead - kKeptLeadMs);
    limit += kLeadStretch * (lead - kKeptLeadMs);
  }
  return {std::min(target + increment, cap), std::min(limit + increment, cap)};
}

StrongBudget allocateStrongTime(Worker& w) {
  const Board& b = w.board;
  const int own = w.clock->clock[w.clock->engineColor];
  const int moveTime = w.limits.moveTimeMs;
  StrongBudget budget;
  if (w.limits.analysis() || (w.limits.depth != 0 && moveTime == 0)) {
    budget = {kUnlimitedBudget, kUnlimitedBudget};
  } else {
    budget = b.crazyhouse ? budgetFromClock(b, w.limits, own)
                          : bughouseBudget(bughouseClocks(w), w.limits.partnerWantsFast, w.limits.incrementMs);
    // A time per move is both target and limit, unless the clock holds less.
    if (moveTime > 0)
      budget = {std::min(budget.limitMs, moveTimeBudget(moveTime)), std::min(budget.limitMs, moveTimeBudget(moveTime))};
  }
  w.control.timeBudget = budget.limitMs;
  return budget;
}

double stretchedTarget(const StrongBudget& budget, int bestMoveChanges, int scoreDrop) {
  double stretch = 1.0 + 0.5 * std::min(bestMoveChanges, 4);
  if (scoreDrop > 20) stretch += std::min(scoreDrop, 200) / 100.0;
  return std::min(budget.targetMs * stretch, budget.limitMs);
}
