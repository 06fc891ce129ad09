#include "search/ponder.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "movegen/legal.h"
#include "position/game.h"
#include "position/notation.h"
#include "search/control.h"
#include "search/records.h"
#include "search/root.h"
#include "search/search.h"
#include "search/style.h"
#include "search/threads.h"
#include "search/worker.h"

namespace {

constexpr int kIterations = 32;

// Pondering goes as deep as a decision may: 31 iterations, or as many as
// the "sd" limit allows.
int iterationLimit(const SearchLimits& limits) {
  return limits.depth != 0 ? std::min(limits.depth, kIterations) : kIterations;
}

void sortByScore(Move* moves, int* scores, int count) {
  for (bool swapped = true; swapped;) {
    swapped = false;
    for (int i = 0; i + 1 < count; i++)
      if (scores[i + 1] > scores[i]) {
        std::swap(scores[i], scores[i + 1]);
        std::swap(moves[i], moves[i + 1]);
        swapped = true;
      }
  }
}

}  // namespace

bool ponder(Worker& w, const Style& style, const Board& game) {
  w.style = &style;
  SearchControl& control = w.control;
  Board& b = w.board;
  control.pondering = 1;
  copyBoard(game, b);
  beginPath(w);
  control.stopSearch = 0;
  control.iteration = 1;
  control.timeBudget = kUnlimitedBudget;
  Move moves[kMaxMoves];
  int scores[kMaxMoves];
  const int count = generateLegalMoves(b, moves, w.history.preferred, &w.bestCaptureGain[0]);
  for (int i = 0; i < count; i++) scores[i] = 0;
  int reduction = 0;
  const int limit = iterationLimit(w.limits);
  startHelperSearches(w);
  while (!control.stopSearch && control.iteration < limit) {
    if (count > 0) w.listener->ponderIteration(w, moves[0], scores[0], reduction);  // a stalemate has no reply
    reduction = 0;
    for (int i = 0; i < count && !control.stopSearch; i++) {
      // Once a reply falls well behind the one before it, the rest of the list is searched a ply less deep.
      if (i > 0 && control.iteration > 3 && scores[i - 1] > scores[i] + 80) reduction -= 4;
      makeMove(b, moves[i]);
      const int score =
          -style.searchPonderedReply(w, -kInfinity, kInfinity, iterDepth(control.iteration - 1) + reduction);
      unmakeMove(b);
      if (!control.stopSearch) scores[i] = score;
    }
    if (control.stopSearch) break;
    sortByScore(moves, scores, count);
    control.iteration++;
  }
  stopHelperSearches(w);
  control.pondering = 0;
  w.listener->ponderEnded(w);
  return control.iteration >= limit;
}
