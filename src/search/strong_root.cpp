#include "search/strong_root.h"

#include <algorithm>
#include <cstdlib>

#include "movegen/legal.h"
#include "position/game.h"
#include "search/clock.h"
#include "search/control.h"
#include "search/records.h"
#include "search/root.h"
#include "search/search.h"
#include "search/strong_search.h"
#include "search/strong_state.h"
#include "search/strong_time.h"
#include "search/style.h"
#include "search/threads.h"
#include "search/trans.h"
#include "search/worker.h"

namespace {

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

int elapsedInTurn(const Worker& w) { return nowMs() - int(w.clock->turnStartTime); }

// One root move on the window: the first with the full window, the others
// with a null window first, and again with the full one when they beat alpha.
int searchRootMoveStrong(Worker& w, Move move, bool first, int depth, int alpha, int beta) {
  makeMove(w.board, move);
  w.strongStack.move[0] = move;
  const bool givesCheck = isInCheck(w.board, w.board.sideToMove);
  const int childDepth = depth - kPly + (givesCheck ? kPly / 2 : 0);
  int score;
  if (first) {
    score = -strongSearch(w, -beta, -alpha, childDepth, 1, false);
  } else {
    score = -strongSearch(w, -alpha - 1, -alpha, childDepth, 1, true);
    if (score > alpha && score < beta && !w.control.stopSearch)
      score = -strongSearch(w, -beta, -alpha, childDepth, 1, false);
  }
  unmakeMove(w.board);
  return score;
}

// Which root moves a line searches (see linesToSearch): those from place
// first on, the best of them ending at first; line 0 counts the changes of
// the best move for the time plan, and with one line every change of the
// root line is reported.
struct LineSearch {
  int first;
  int count;
  bool reportChanges;
};

// Every root move of the line once on the window (alpha, beta); the best so
// far goes to the result and the front of the line's moves. Returns the best
// score (an upper bound when it is alpha or less).
int searchRootWindow(Worker& w, SearchResult& result, const LineSearch& line, int depth, int alpha, int beta,
                     RootProgress& progress) {
  int best = -kInfinity;
  Move* moves = rootMoves(w) + line.first;
  int32_t* scores = w.root.rootScores + line.first;
  for (w.root.rootIndex = line.first; w.root.rootIndex < line.count; w.root.rootIndex++) {
    const int index = w.root.rootIndex - line.first;
    const Move move = moves[index];
    const int score = searchRootMoveStrong(w, move, index == 0, depth, alpha, beta);
    if (w.control.stopSearch) break;
    scores[index] = score;
    if (score <= best) continue;
    best = score;
    if (score <= alpha) continue;
    if (index > 0 && line.first == 0) progress.bestMoveChanges++;
    result.move = move;
    result.score = score;
    setRootLine(w, move);
    // The new best move leads the line's moves, the others keep their order behind it.
    std::rotate(moves, moves + index, moves + index + 1);
    std::rotate(scores, scores + index, scores + index + 1);
    if (line.reportChanges) reportBestLine(w, result);
    if (score >= beta) break;
    alpha = score;
  }
  return best;
}

// One iteration of a line within an aspiration window around its last
// score that widens on the side that failed.
int searchIteration(Worker& w, SearchResult& result, const LineSearch& line, int depth, RootProgress& progress) {
  int window = kAspirationWindow;
  int alpha = -kInfinity, beta = kInfinity;
  if (w.control.iteration >= kAspirationFrom && std::abs(result.score) < kMateBand) {
    alpha = std::max(result.score - window, -kInfinity);
    beta = std::min(result.score + window, kInfinity);
  }
  for (;;) {
    const int score = searchRootWindow(w, result, line, depth, alpha, beta, progress);
    if (w.control.stopSearch) return score;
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

bool timeForAnotherIteration(const Worker& w, const RootProgress& progress, int scoreDrop) {
  const double target = stretchedTarget(progress.budget, progress.bestMoveChanges, scoreDrop);
  return elapsedInTurn(w) < kNewIterationShare * target;
}

// The root's depth in iteration k: a ply more than the shared iterations',
// so that every iteration looks a ply further ahead than the one before.
int strongRootDepth(int iteration) { return iterDepth(std::min(iteration, 31)) + kPly; }

bool iterateStrong(Worker& w, int count, int maxIterations, SearchResult& result) {
  resetStrongStack(w.strongStack);
  ageStrongOrdering(w.strongOrdering);
  RootProgress progress;
  progress.budget = allocateStrongTime(w);
  result.score = 0;
  const int lines = linesToSearch(w, count);
  SearchResult lineResults[kMaxLines];
  for (int k = 1; k < lines; k++) lineResults[k] = {rootMoves(w)[k], 0};
  startHelperSearches(w);
  bool limitReached = false;
  for (w.control.iteration = 1; w.control.iteration < maxIterations || w.control.sitting; w.control.iteration++) {
    w.root.rootIndex = 0;
    w.root.selDepth = 0;
    const int scoreDrop = progress.previousScore - result.score;
    if (!w.control.sitting && w.control.iteration >= 3 &&
        (!timeForAnotherIteration(w, progress, scoreDrop) || timeUp(w))) {
      w.control.stopSearch = 1;
      limitReached = true;
      break;
    }
    if (!w.control.sitting && w.limits.depth != 0 && w.control.iteration >= w.limits.depth) {
      w.control.stopSearch = 1;
      limitReached = true;
      break;
    }
    progress.previousScore = result.score;
    progress.bestMoveChanges /= 2;
    const int depth = strongRootDepth(w.control.iteration);
    for (int k = 0; k < lines && !w.control.stopSearch; k++) {
      SearchResult& line = k == 0 ? result : lineResults[k];
      searchIteration(w, line, {k, count, lines == 1}, depth, progress);
      if (lines > 1 && !w.control.stopSearch) keepLine(w, k, line.score);
    }
    if (lines > 1 && !w.control.stopSearch) orderLines(w, lines, result);
    reportIterationDone(w, result);
    if (w.control.stopSearch) break;
    if (shouldStopAfterIteration(w, result)) {
      w.control.stopSearch = 1;
      break;
    }
  }
  return limitReached;
}

// The strong style: the selective node search and its quiescence, the
// strong evaluation and the strong time use.
class StrongStyle final : public Style {
 public:
  const char* name() const override { return "strong"; }
  int evaluate(const Board& board, const EvalContext& context) const override {
    return strongStaticScore(board, context);
  }
  bool iterate(Worker& w, int count, int maxIterations, SearchResult& result) const override {
    return iterateStrong(w, count, maxIterations, result);
  }
  int iterationPlies(int iteration) const override { return strongRootDepth(iteration) / kPly; }
  int searchBelowRoot(Worker& w, int alpha, int beta, int depth, bool cutNode) const override {
    w.strongStack.move[0] = w.board.moveHistory[w.board.ply - 1];
    return strongSearch(w, alpha, beta, depth, 1, cutNode);
  }
  int searchPonderedReply(Worker& w, int alpha, int beta, int depth) const override {
    return searchBelowRoot(w, alpha, beta, depth, false);
  }
  void beginHelperSearch(Worker& w) const override {
    resetStrongStack(w.strongStack);
    ageStrongOrdering(w.strongOrdering);
  }
  bool usesFixedParameters() const override { return true; }
  bool mateByAssumedPiecesIsTrouble() const override { return true; }
  bool worksWithPartnerWishes() const override { return true; }
  bool sitsWithinTheTeamsClocks() const override { return true; }
};

const StrongStyle kStrongStyle;

}  // namespace

const Style& strongStyle() { return kStrongStyle; }
