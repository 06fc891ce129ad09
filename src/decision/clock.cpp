#include "decision/clock.h"

#include <algorithm>
#include <chrono>

#include "decision/state.h"
#include "front/state.h"
#include "position/random.h"
#include "position/state.h"
#include "search/state.h"

namespace {
const auto processStart = std::chrono::steady_clock::now();
constexpr double kUnlimited = 100000000.0;
constexpr int kSmallestBudget = 20;
// However the root search changes a budget from the clock, it never takes
// more than this share of the engine's clock: a quarter leaves the engine
// time for its next moves also when one long search follows another.
constexpr double kLargestClockShare = 0.25;

// A partner that asked for fast moves, or sits mated while its clock runs,
// gets half the usual bughouse budget.
constexpr double kFastShare = 0.5;

bool budgetFollowsClock() { return maxDepth == 0 && !analyzeMode; }
}  // namespace

int nowMs() {
  const auto elapsed = std::chrono::steady_clock::now() - processStart;
  return int(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

int clockOf(const Board& board, int color) { return board.clock[color]; }

int clockLeft(const Board& board, int color) {
  const int running = board.sideToMove == color ? nowMs() - board.turnStartTime : 0;
  return clockOf(board, color) - running;
}

bool timeUp() { return nowMs() - gameBoard.turnStartTime >= timeBudget; }

void allocateTime() {
  const int own = clockOf(searchBoard, searchBoard.engineColor);
  const int opp = clockOf(searchBoard, otherColor(searchBoard.engineColor));
  if (!budgetFollowsClock()) {
    timeBudget = kUnlimited;
  } else if (!crazyhouseMode) {
    timeBudget = (drawRandom() % 1800 + 1000) / 10;  // 100 to 279 ms whatever the clocks say
    if (partner.wantsFast || partner.dead) timeBudget *= kFastShare;
  } else {
    int budget = own / 80;
    if (own <= 20000) budget = own / 50;
    if (own <= 4000) budget = 100;
    if (own <= 800) budget = kSmallestBudget;
    timeBudget = budget;
    if (own < opp) timeBudget *= 0.5;
  }
}

void changeTimeBudget(double budget) {
  if (!budgetFollowsClock()) {
    timeBudget = budget;
    return;
  }
  const double largest = kLargestClockShare * clockOf(searchBoard, searchBoard.engineColor);
  timeBudget = std::min(std::max(budget, double(kSmallestBudget)), largest);
}
