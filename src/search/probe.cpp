#include "search/probe.h"

#include "search/scores.h"
#include "search/strong_search.h"
#include "search/strong_state.h"
#include "search/worker.h"

namespace {

// One null-window search around the bound, deepened a ply at a time so that
// the table orders the last; the score for the side to move, or nothing
// when a command stopped the search.
std::optional<int> probe(Worker& w, int plies, int bound) {
  resetStrongStack(w.strongStack);
  beginPath(w);
  const double budget = w.control.timeBudget;
  w.control.timeBudget = kUnlimitedBudget;
  w.control.stopSearch = 0;
  int score = 0;
  for (int depth = 1; depth <= plies && !w.control.stopSearch; depth++)
    score = strongSearch(w, bound - 1, bound, depth * kPly, 0, false);
  w.control.timeBudget = budget;
  if (w.control.stopSearch) return std::nullopt;
  return score;
}

}  // namespace

std::optional<bool> probeMates(Worker& worker, int plies) {
  const std::optional<int> score = probe(worker, plies, kMateBand);
  if (!score) return std::nullopt;
  return *score >= kMateBand;
}

std::optional<bool> probeMated(Worker& worker, int plies) {
  const std::optional<int> score = probe(worker, plies, -kMateBand + 1);
  if (!score) return std::nullopt;
  return *score <= -kMateBand;
}
