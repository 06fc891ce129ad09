#include "search/root.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "eval/eval.h"
#include "movegen/legal.h"
#include "position/consolelink.h"
#include "position/game.h"
#include "position/notation.h"
#include "position/state.h"
#include "search/clock.h"
#include "search/control.h"
#include "search/search.h"
#include "search/state.h"
#include "search/style.h"
#include "search/threads.h"
#include "search/trans.h"
#include "search/worker.h"

namespace {

bool isMateScore(int score) { return std::abs(score) > kMateBand && std::abs(score) < kInfinity; }

// The evaluation of the position at the end of the line, by the running
// search's style, from the point of view of the side to move at its start.
int evaluationAtEnd(Worker& w, const Move* line, int length) {
  for (int i = 0; i < length; i++) makeMove(w.board, line[i]);
  const int score = (w.style ? *w.style : defaultStyle()).evaluate(w.board, w.evalContext);
  for (int i = 0; i < length; i++) unmakeMove(w.board);
  return length % 2 ? -score : score;
}

}  // namespace

int shownScore(Worker& w, int score, const Move* line, int length) {
  int bonus = 0;
  if (length > 0) {
    makeMove(w.board, line[0]);
    bonus = learnBonus(w.board);
    unmakeMove(w.board);
  }
  const int found = score - bonus;
  if (std::abs(found) < -kNoStandPat || isMateScore(found)) return score;
  return bonus + evaluationAtEnd(w, line, length);
}

// The best line at the root: the move followed by the line found below it.
void setRootLine(Worker& w, Move move) {
  w.pvTable[0][0] = move;
  std::memcpy(w.pvTable[0] + 1, w.pvTable[1], sizeof(Move) * size_t(w.pvLength[1]));
  w.pvLength[0] = w.pvLength[1] + 1;
}

void sortRootMoves(Worker& w, int count) {
  int32_t* scores = w.root.rootScores;
  for (bool swapped = true; swapped;) {
    swapped = false;
    for (int i = 0; i + 1 < count; i++)
      if (scores[i + 1] > scores[i]) {
        std::swap(scores[i], scores[i + 1]);
        std::swap(rootMoves(w)[i], rootMoves(w)[i + 1]);
        swapped = true;
      }
  }
}

void reportBestLine(Worker& w, const SearchResult& result) { w.listener->bestLineChanged(w, result); }

void reportIterationDone(Worker& w, const SearchResult& result) {
  if (!w.control.stopSearch) w.listener->iterationDone(w, result);
}

bool shouldStopAfterIteration(const Worker& w, const SearchResult& result) {
  const bool decided = result.score > kMateBand || result.score < -kMateBand || w.root.rootScores[1] < kMatedAtOnce;
  return decided && !w.limits.analysis() && (!w.control.sitting || w.control.pondering);
}

int beginRootSearch(Worker& w, SearchResult& result) {
  w.root.searchStartTime = nowMs();
  w.root.selDepth = 0;
  w.pvLength[0] = 0;
  w.control.iteration = 1;
  result.score = -kInfinity;
  w.root.bestFirstMove = kNoMove;
  w.root.bestFirstScore = -kInfinity;
  beginPath(w);
  w.listener->searchBegun(w);
  const int count = generateLegalMoves(w.board, rootMoves(w), w.history.preferred, &w.bestCaptureGain[0]);
  w.root.rootMoveCount = count;
  for (int i = 0; i < count || i < 2; i++) w.root.rootScores[i] = -kInfinity;
  if (count == 1 && rules.crazyhouseMode && !w.limits.analysis()) {
    result.move = rootMoves(w)[0];
    w.listener->onlyMove(w, result);
    return 0;
  }
  if (count == 0) {
    rootMoves(w)[0] = asNoMove(rootMoves(w)[0]);
    w.root.rootIndex = 0;
    result.move = rootMoves(w)[0];
    w.listener->noLegalMove(w);
    consoleLink.waitForInput();
    return 0;
  }
  result.move = rootMoves(w)[0];
  return count;
}

void endRootSearch(Worker& w, SearchResult& result, bool limitReached) {
  stopHelperSearches(w);
  if (result.score <= kNoStandPat && isMove(w.root.bestFirstMove) && !w.limits.analysis())
    result.move = w.root.bestFirstMove;
  w.listener->searchEnded(w, result, limitReached);
}

void rootSearch(Worker& w, const Style& style, int maxIterations, SearchResult& result) {
  w.style = &style;
  const int count = beginRootSearch(w, result);
  if (count == 0) return;
  const bool limitReached = style.iterate(w, count, maxIterations, result);
  endRootSearch(w, result, limitReached || w.control.iteration >= maxIterations);
}

SearchListener& quietListener() {
  static SearchListener quiet;
  return quiet;
}
