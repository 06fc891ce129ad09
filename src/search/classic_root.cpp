#include "search/classic_root.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "eval/eval.h"
#include "movegen/legal.h"
#include "position/consolelink.h"
#include "position/game.h"
#include "position/notation.h"
#include "search/clock.h"
#include "search/records.h"
#include "search/root.h"
#include "search/search.h"
#include "search/style.h"
#include "search/threads.h"
#include "search/trans.h"
#include "search/worker.h"

namespace {

// A root entry's move is used only if it is one of the legal root moves:
// a key collision can deliver a move of another position.
int rootIndexOf(Worker& w, Move move, int count) {
  for (int i = 0; i < count; i++)
    if (rootMoves(w)[i] == move) return i;
  return -1;
}

// Uses the root position's table entry; returns the first iteration to run.
int startFromTable(Worker& w, SearchResult& result, int count, int& skipFirst) {
  const std::optional<TransEntry> entry = probeTrans(*w.table, w.board);
  if (!entry) return 1;
  w.counters.ttHits++;
  const int index = entryBound(*entry) == kBoundExact && isMove(entry->move) ? rootIndexOf(w, entry->move, count) : -1;
  if (index < 0) {
    result.score = entry->score;
    return 1;
  }
  result.move = entry->move;
  result.score = entry->score;
  w.pvLength[0] = w.pvLength[1] = 0;
  w.root.bestFirstMove = entry->move;
  std::swap(rootMoves(w)[0], rootMoves(w)[index]);
  skipFirst = 1;
  const int first = entry->depth / 4 + 1;
  w.listener->tableMoveTaken(w, entry->move, first, result.score);
  return first;
}

// A learned bonus shortens the search of a root move known to be good and
// lengthens that of one known to be bad, four milliseconds a point.
void spendLearnedBonus(SearchControl& control, int bonus) {
  if (bonus != 0) changeTimeBudget(control, control.timeBudget - 4 * bonus);
}

// A budget doubles only while the side to move's clock holds more than four budgets.
bool clockAllowsDoubling(const Worker& w) { return w.clock->clock[w.board.sideToMove] > 4 * w.control.timeBudget; }

int searchFirstRootMove(Worker& w, Move move, int depth, int previousScore) {
  Board& b = w.board;
  makeMove(b, move);
  const int bonus = learnBonus(*w.table, b, w.params->learning);
  spendLearnedBonus(w.control, bonus);
  const int e = search(w, bonus - previousScore - 1, bonus - previousScore, depth - 4, 1, 0);
  unmakeMove(b);
  if (w.control.stopSearch) return 0;
  makeMove(b, move);
  const int f = bonus - e >= previousScore + 1 ? search(w, -kInfinity, e, depth - 4, 1, 0)
                                               : search(w, e, kInfinity, depth - 4, 1, 0);
  unmakeMove(b);
  return w.control.stopSearch ? 0 : bonus - f;
}

int searchRootMove(Worker& w, Move move, int depth, int bestScore) {
  Board& b = w.board;
  makeMove(b, move);
  const int bonus = learnBonus(*w.table, b, w.params->learning);
  spendLearnedBonus(w.control, bonus);
  const bool tactical = isInCheck(b, b.sideToMove) || moveCreatesThreat(b, toSquare(move), w.bestCaptureGain[0]) ||
                        moveAnswersThreat(b, fromSquare(move), toSquare(move));
  const int childDepth = depth - 4 + (tactical ? 0 : -2);
  const int e = search(w, bonus - bestScore - 1, bonus - bestScore, childDepth, 1, 0);
  unmakeMove(b);
  if (w.control.stopSearch) return 0;
  if (bonus - e <= bestScore) return bonus - e;
  makeMove(b, move);
  const int f = search(w, -kInfinity, e, childDepth, 1, 0);
  unmakeMove(b);
  return w.control.stopSearch ? 0 : bonus - f;
}

// Line k of an iteration (see linesToSearch): the root moves from k on, the
// first of them on a null window around the line's last score (unless the
// table gave its score), the others against the best so far; the best ends
// at place k. With one line the root line's every change is reported.
void searchClassicLine(Worker& w, int k, int count, int depth, SearchResult& line, bool keepFirstScore,
                       bool reportChanges) {
  const int score = keepFirstScore ? line.score : searchFirstRootMove(w, rootMoves(w)[k], depth, line.score);
  if (w.control.stopSearch) return;
  line.score = score;
  line.move = rootMoves(w)[k];
  w.root.rootScores[k] = score;
  if (k == 0 && score > w.root.bestFirstScore) {
    w.root.bestFirstMove = rootMoves(w)[0];
    w.root.bestFirstScore = score;
  }
  setRootLine(w, rootMoves(w)[k]);
  if (reportChanges) reportBestLine(w, line);
  if (k == 0 && w.board.crazyhouse && score + 80 < w.root.rootScores[1] && w.control.iteration > 3 &&
      clockAllowsDoubling(w))
    changeTimeBudget(w.control, w.control.timeBudget * 2);
  for (w.root.rootIndex = k + 1; w.root.rootIndex < count; w.root.rootIndex++) {
    const Move move = rootMoves(w)[w.root.rootIndex];
    const int next = searchRootMove(w, move, depth, line.score);
    if (w.control.stopSearch) break;
    w.root.rootScores[w.root.rootIndex] = next;
    if (next > line.score) {
      line.move = move;
      line.score = next;
      setRootLine(w, move);
      if (reportChanges) reportBestLine(w, line);
    }
  }
  sortRootMoves(w, count, k);
}

bool iterateClassic(Worker& w, int count, int maxIterations, SearchResult& result) {
  const int lines = linesToSearch(w, count);
  int skipFirst = 0;
  // The table's move stands for one line only.
  const int first = lines == 1 ? startFromTable(w, result, count, skipFirst) : 1;
  // A rating difference beyond the scores (up to the whole int range) is
  // negated without overflow and kept within them rather than wrapped.
  const int contempt = int(std::clamp(-int64_t(w.params->ratingDiff), int64_t(-kInfinity), int64_t(kInfinity)));
  if (!w.limits.analysis())
    w.counters.ttFills += storeTrans(*w.table, w.board, 32, kNoMove, contempt, -kInfinity, kInfinity);
  allocateTime(w);
  startHelperSearches(w);

  SearchResult lineResults[kMaxLines];
  for (int k = 1; k < lines; k++) lineResults[k] = {rootMoves(w)[k], -kInfinity};
  bool limitReached = false;  // the time or the depth limit ended the search
  for (w.control.iteration = first; w.control.iteration < maxIterations || w.control.sitting; w.control.iteration++) {
    w.root.rootIndex = 0;
    w.root.selDepth = 0;
    if (w.board.crazyhouse && result.score <= kNoStandPat && w.control.iteration > 5 && clockAllowsDoubling(w))
      changeTimeBudget(w.control, w.control.timeBudget * 2);
    if (((timeUp(w) && w.control.iteration >= 2) || (w.limits.depth != 0 && w.control.iteration >= w.limits.depth)) &&
        !w.control.sitting) {
      w.control.stopSearch = 1;
      limitReached = true;
      break;
    }
    const int depth = iterDepth(w.control.iteration);
    for (int k = 0; k < lines && !w.control.stopSearch; k++) {
      SearchResult& line = k == 0 ? result : lineResults[k];
      searchClassicLine(w, k, count, depth, line, k == 0 && skipFirst, lines == 1);
      if (lines > 1 && !w.control.stopSearch) keepLine(w, k, line.score);
    }
    skipFirst = 0;
    if (w.control.stopSearch) break;
    if (lines > 1) orderLines(w, lines, result);
    reportIterationDone(w, result);
    if (shouldStopAfterIteration(w, result)) w.control.stopSearch = 1;
    if (w.control.stopSearch) break;
  }

  return limitReached;
}

// The default style: the full-width node search with its extensions and
// quiescence, the classic evaluation and the budget from the clock.
class ClassicStyle final : public Style {
 public:
  const char* name() const override { return "classic"; }
  int evaluate(const Board& board, const EvalContext& context) const override { return eval(board, context); }
  bool iterate(Worker& w, int count, int maxIterations, SearchResult& result) const override {
    return iterateClassic(w, count, maxIterations, result);
  }
  // The root moves are searched a ply less deep than the root's depth: the
  // first two iterations both look one ply ahead.
  int iterationPlies(int iteration) const override { return std::max(1, iterDepth(iteration) / 4); }
  int searchBelowRoot(Worker& w, int alpha, int beta, int depth, bool) const override {
    return search(w, alpha, beta, depth, 1, 0);
  }
  // A reply pondered on is searched as a node after a null move: no null
  // move of its own and no recapture extension.
  int searchPonderedReply(Worker& w, int alpha, int beta, int depth) const override {
    return search(w, alpha, beta, depth, 1, 1);
  }
};

const ClassicStyle kClassicStyle;

}  // namespace

const Style& classicStyle() { return kClassicStyle; }
