#include "search/clock.h"

#include <algorithm>
#include <limits>

#include "position/game.h"
#include "position/random.h"
#include "position/state.h"
#include "search/control.h"
#include "search/scores.h"
#include "search/state.h"
#include "search/worker.h"

namespace {
// However the root search changes a budget from the clock, it never takes
// more than this share of the engine's clock: a quarter leaves the engine
// time for its next moves also when one long search follows another.
constexpr double kLargestClockShare = 0.25;

// A partner that asked for fast moves, or sits mated while its clock runs,
// gets half the usual bughouse budget.
constexpr double kFastShare = 0.5;

// Stopping takes up to one poll interval of the search, and the move still has to reach the interface.
constexpr int kMoveTimeMarginMs = 50;
constexpr int kMoveTimeMarginShare = 20;  // a twentieth of a long move time

// What the root search may change the running search's budget to; set with the budget.
struct BudgetBounds {
  double lowest = SearchControl{}.lowestBudget;
  double highest = SearchControl{}.highestBudget;
};

void setBudget(SearchControl& control, double budget, BudgetBounds bounds) {
  control.timeBudget = budget;
  control.lowestBudget = bounds.lowest;
  control.highestBudget = bounds.highest;
}

// Half of an increment is spent at once, as the clock gets it back with the
// move; the other half covers the way of the move to the interface and a
// search that notices its budget is spent only at its next poll.
constexpr double kIncrementShare = 0.5;

// The budget from the engine's clock: a share of it, less when the opponent
// has more, and most of an increment on top, within the largest share.
double clockBudget(const SearchLimits& limits, int own, int opp) {
  if (!rules.crazyhouseMode) {
    const double budget = (drawRandom() % 1800 + 1000) / 10;  // 100 to 279 ms whatever the clocks say
    return limits.partnerWantsFast ? budget * kFastShare : budget;
  }
  int budget = own / 80;
  if (own <= 20000) budget = own / 50;
  if (own <= 4000) budget = 100;
  if (own <= 800) budget = kSmallestBudget;
  const double share = own < opp ? budget * 0.5 : budget;
  if (limits.incrementMs <= 0) return share;
  return std::min(share + kIncrementShare * limits.incrementMs, kLargestClockShare * own);
}

}  // namespace

bool timeUp(const SearchControl& control) { return nowMs() - gameClock.turnStartTime >= control.timeBudget; }

double moveTimeBudget(int moveTimeMs) {
  return std::max(0, moveTimeMs - std::max(kMoveTimeMarginMs, moveTimeMs / kMoveTimeMarginShare));
}

// A time per move gives every move that time, unless the clock holds less:
// then the clock's budget wins. Without one, a depth limit or analysis
// searches without a time limit.
void allocateTime(Worker& w) {
  const int own = gameClock.clock[gameClock.engineColor];
  const int opp = gameClock.clock[otherColor(gameClock.engineColor)];
  const int moveTime = w.limits.moveTimeMs;
  const double clockShare = kLargestClockShare * own;
  if (w.limits.analysis() || (w.limits.depth != 0 && moveTime == 0)) {
    setBudget(w.control, kUnlimitedBudget, BudgetBounds{});
  } else if (moveTime > 0 && own >= moveTime) {
    setBudget(w.control, moveTimeBudget(moveTime), {kSmallestBudget, moveTimeBudget(moveTime)});
  } else if (moveTime > 0) {
    setBudget(w.control, std::min(clockBudget(w.limits, own, opp), moveTimeBudget(moveTime)),
              {kSmallestBudget, std::min(clockShare, moveTimeBudget(moveTime))});
  } else {
    setBudget(w.control, clockBudget(w.limits, own, opp), {kSmallestBudget, clockShare});
  }
}

void changeTimeBudget(SearchControl& control, double budget) {
  control.timeBudget = std::min(std::max(budget, control.lowestBudget), control.highestBudget);
}
