#include "search/strong_root.h"

#include <algorithm>
#include <cstdlib>

#include "movegen/legal.h"
#include "position/game.h"
#include "position/state.h"
#include "search/clock.h"
#include "search/control.h"
#include "search/search.h"
#include "search/state.h"
#include "search/strong_search.h"
#include "search/strong_state.h"
#include "search/strong_time.h"
#include "search/threads.h"
#include "search/trans.h"

namespace {

inline Move* rootMoves() { return moveStack[0]; }

constexpr int kAspirationWindow = 30;
constexpr int kAspirationFrom = 4;  // iterations before this one search with the full window
// An iteration takes some times as long as the one before it: one that
// would end far beyond the target is not begun.
constexpr double kNewIterationShare = 0.6;

// The state of one strong root search between its iterations.
struct RootProgress {
  StrongBudget budget;
  int bestMoveChanges = 0;  // halved every iteration, so that recent changes weigh most
  int previousScore = 0;
};

int elapsedInTurn() { return nowMs() - int(gameBoard.turnStartTime); }

// One root move on the window: the first with the full window, the others
// with a null window first, and again with the full one when they beat alpha.
int searchRootMoveStrong(Move move, int index, int depth, int alpha, int beta) {
  makeMove(searchBoard, move);
  strongStack.move[0] = move;
  const bool givesCheck = isInCheck(searchBoard, searchBoard.sideToMove);
  const int childDepth = depth - kPly + (givesCheck ? kPly / 2 : 0);
  int score;
  if (index == 0) {
    score = -strongSearch(-beta, -alpha, childDepth, 1, false);
  } else {
    score = -strongSearch(-alpha - 1, -alpha, childDepth, 1, true);
    if (score > alpha && score < beta && !searchControl.stopSearch)
      score = -strongSearch(-beta, -alpha, childDepth, 1, false);
  }
  unmakeMove(searchBoard);
  return score;
}

// Every root move once on the window (alpha, beta); the best so far goes to
// the result and the front of the list. Returns the best score (an upper
// bound when it is alpha or less).
int searchRootWindow(SearchResult& result, int count, int depth, int alpha, int beta, RootProgress& progress) {
  int best = -kInfinity;
  for (rootState.rootIndex = 0; rootState.rootIndex < count; rootState.rootIndex++) {
    const Move move = rootMoves()[rootState.rootIndex];
    const int score = searchRootMoveStrong(move, rootState.rootIndex, depth, alpha, beta);
    if (searchControl.stopSearch) break;
    rootState.rootScores[rootState.rootIndex] = score;
    if (score <= best) continue;
    best = score;
    if (score <= alpha) continue;
    if (rootState.rootIndex > 0) progress.bestMoveChanges++;
    result.move = move;
    result.score = score;
    setRootLine(move);
    // The new best move leads the list, the others keep their order behind it.
    std::rotate(rootMoves(), rootMoves() + rootState.rootIndex, rootMoves() + rootState.rootIndex + 1);
    std::rotate(rootState.rootScores, rootState.rootScores + rootState.rootIndex,
                rootState.rootScores + rootState.rootIndex + 1);
    reportBestLine(result);
    if (score >= beta) break;
    alpha = score;
  }
  return best;
}

// One iteration within an aspiration window around the last score that
// widens on the side that failed.
int searchIteration(SearchResult& result, int count, int depth, RootProgress& progress) {
  int window = kAspirationWindow;
  int alpha = -kInfinity, beta = kInfinity;
  if (searchControl.iteration >= kAspirationFrom && std::abs(result.score) < kMateBand) {
    alpha = std::max(result.score - window, -kInfinity);
    beta = std::min(result.score + window, kInfinity);
  }
  for (;;) {
    const int score = searchRootWindow(result, count, depth, alpha, beta, progress);
    if (searchControl.stopSearch) return score;
    if (score <= alpha && alpha > -kInfinity) {
      beta = (alpha + beta) / 2;
      alpha = std::max(score - window, -kInfinity);
    } else if (score >= beta && beta < kInfinity) {
      beta = std::min(score + window, kInfinity);
    } else {
      return score;
    }
    window += window / 2 + 10;
  }
}

bool timeForAnotherIteration(const RootProgress& progress, int scoreDrop) {
  const double target = stretchedTarget(progress.budget, progress.bestMoveChanges, scoreDrop);
  return elapsedInTurn() < kNewIterationShare * target;
}

}  // namespace

void strongRootSearch(int maxIterations, SearchResult& result) {
  const int count = beginRootSearch(result);
  if (count == 0) return;
  resetStrongStack();
  ageStrongOrdering();
  RootProgress progress;
  progress.budget = allocateStrongTime();
  result.score = 0;
  startHelperSearches();
  bool limitReached = false;
  for (searchControl.iteration = 1; searchControl.iteration < maxIterations || sitGo.sitting;
       searchControl.iteration++) {
    rootState.rootIndex = 0;
    const int scoreDrop = progress.previousScore - result.score;
    if (!sitGo.sitting && searchControl.iteration >= 3 && (!timeForAnotherIteration(progress, scoreDrop) || timeUp())) {
      searchControl.stopSearch = 1;
      limitReached = true;
      break;
    }
    if (!sitGo.sitting && searchParams.maxDepth != 0 && searchControl.iteration >= searchParams.maxDepth) {
      searchControl.stopSearch = 1;
      limitReached = true;
      break;
    }
    progress.previousScore = result.score;
    progress.bestMoveChanges /= 2;
    searchIteration(result, count, iterDepth(std::min(searchControl.iteration, 31)) + kPly, progress);
    reportIterationDone(result);
    if (searchControl.stopSearch) break;
    if (shouldStopAfterIteration(result)) {
      searchControl.stopSearch = 1;
      break;
    }
  }
  endRootSearch(result, limitReached || searchControl.iteration >= maxIterations);
}
