#include "search/strong_time.h"

#include <algorithm>

#include "position/game.h"
#include "position/state.h"
#include "search/clock.h"
#include "search/control.h"
#include "search/scores.h"
#include "search/state.h"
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
constexpr int kBughouseTargetMs = 190;   // bughouse rewards quick moves: a fifth of a second, as a rule

int movesToPlan(const Board& b, const SearchLimits& limits) {
  const int perSession = limits.movesPerSession;
  if (perSession <= 0) return kPlannedMoves;
  const int played = (b.ply - 1) / 2;
  return std::max(perSession - played % perSession, 1);
}

StrongBudget budgetFromClock(const Board& b, const SearchLimits& limits, int own) {
  const double usable = std::max(0.0, own - kSafetyMs - kSafetyShare * own);
  const double increment = kIncrementShare * limits.incrementMs;
  const double limit = std::max<double>(kSmallestBudget, std::min(kLargestShare * usable + increment, usable));
  if (!rules.crazyhouseMode) {
    const double target = limits.partnerWantsFast ? kBughouseTargetMs / 2 : kBughouseTargetMs;
    return {std::min(target, limit), std::min(target, limit)};
  }
  const double target = usable / movesToPlan(b, limits) + increment;
  return {std::min(target, limit), std::max<double>(kSmallestBudget, std::min(kLargestStretch * target, limit))};
}

}  // namespace

StrongBudget allocateStrongTime(Worker& w) {
  const Board& b = w.board;
  const int own = gameClock.clock[gameClock.engineColor];
  const int moveTime = w.limits.moveTimeMs;
  StrongBudget budget;
  if (w.limits.analysis() || (w.limits.depth != 0 && moveTime == 0)) {
    budget = {kUnlimitedBudget, kUnlimitedBudget};
  } else {
    budget = budgetFromClock(b, w.limits, own);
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
