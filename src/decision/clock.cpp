#include "decision/clock.h"

#include <chrono>

#include "decision/state.h"
#include "front/state.h"
#include "position/random.h"
#include "position/state.h"
#include "search/state.h"

namespace {
const auto processStart = std::chrono::steady_clock::now();
constexpr double kUnlimited = 100000000.0;
// A partner that asked for fast moves, or sits mated while its clock runs,
// gets half the usual bughouse budget.
constexpr double kFastShare = 0.5;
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
  if (maxDepth != 0 || analyzeMode) {
    timeBudget = kUnlimited;
  } else if (!crazyhouseMode) {
    timeBudget = (drawRandom() % 1800 + 1000) / 10;  // 100 to 279 ms whatever the clocks say
    if (partner.wantsFast || partner.dead) timeBudget *= kFastShare;
  } else {
    int budget = own / 80;
    if (own <= 20000) budget = own / 50;
    if (own <= 4000) budget = 100;
    if (own <= 800) budget = 20;
    timeBudget = budget;
    if (own < opp) timeBudget *= 0.5;
  }
}
