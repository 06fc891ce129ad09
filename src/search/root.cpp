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
#include "search/clock.h"
#include "search/control.h"
#include "search/records.h"
#include "search/search.h"
#include "search/skill.h"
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
    bonus = learnBonus(*w.table, w.board, w.params->learning);
    unmakeMove(w.board);
  }
  return bonus + shownSearchScore(w, score - bonus, line, length);
}

int shownSearchScore(Worker& w, int score, const Move* line, int length) {
  if (std::abs(score) < -kNoStandPat || isMateScore(score)) return score;
  return evaluationAtEnd(w, line, length);
}

// The best line at the root: the move followed by the line found below it.
void setRootLine(Worker& w, Move move) {
  w.pvTable[0][0] = move;
  std::memcpy(w.pvTable[0] + 1, w.pvTable[1], sizeof(Move) * size_t(w.pvLength[1]));
  w.pvLength[0] = w.pvLength[1] + 1;
}

void sortRootMoves(Worker& w, int count, int first) {
  int32_t* scores = w.root.rootScores;
  for (bool swapped = true; swapped;) {
    swapped = false;
    for (int i = first; i + 1 < count; i++)
      if (scores[i + 1] > scores[i]) {
        std::swap(scores[i], scores[i + 1]);
        std::swap(rootMoves(w)[i], rootMoves(w)[i + 1]);
        swapped = true;
      }
  }
}

int linesToSearch(const Worker& w, int count) {
  const int asked = std::max<int>(w.limits.lines, w.limits.skill < kFullSkill ? kSkillLines : 1);
  return std::clamp(std::min(asked, count), 1, kMaxLines);
}

void keepLine(Worker& w, int k, int score) {
  RootLine& line = w.root.linesUnderWay[k];
  line.score = score;
  line.length = std::min<int>(w.pvLength[0], kMaxHeight);
  std::memcpy(line.moves, w.pvTable[0], sizeof(Move) * size_t(line.length));
}

void orderLines(Worker& w, int lines, SearchResult& result) {
  RootLine* kept = w.root.lines;
  std::copy(w.root.linesUnderWay, w.root.linesUnderWay + lines, kept);
  // Stable and without a buffer: lines of equal scores keep their order.
  for (int i = 1; i < lines; i++)
    for (int j = i; j > 0 && kept[j].score > kept[j - 1].score; j--) std::swap(kept[j], kept[j - 1]);
  w.root.lineCount = lines;
  result.move = kept[0].moves[0];
  result.score = kept[0].score;
  std::memcpy(w.pvTable[0], kept[0].moves, sizeof(Move) * size_t(kept[0].length));
  w.pvLength[0] = kept[0].length;
}

void reportBestLine(Worker& w, const SearchResult& result) { w.listener->bestLineChanged(w, result); }

void reportIterationDone(Worker& w, const SearchResult& result) {
  if (!w.control.stopSearch) w.listener->iterationDone(w, result);
}

// The best score of the root moves behind the first. The classic root sorts
// them, the strong one only moves each new best to the front, so the move
// behind the first is not always the next best there.
namespace {
int bestScoreBehindTheFirst(const RootState& root) {
  const int32_t* scores = root.rootScores;
  return root.rootMoveCount > 1 ? *std::max_element(scores + 1, scores + root.rootMoveCount) : -kInfinity;
}
}  // namespace

// A search for a mate ("go mate N") ends once it has one short enough, and
// only then.
bool shouldStopAfterIteration(const Worker& w, const SearchResult& result) {
  if (w.limits.mateMoves > 0) return result.score > kMateBand && movesToMate(result.score) <= w.limits.mateMoves;
  const bool onlyMove = bestScoreBehindTheFirst(w.root) < kMatedAtOnce;
  const bool decided = result.score > kMateBand || result.score < -kMateBand || onlyMove;
  return decided && !w.limits.analysis() && (!w.control.sitting || w.control.pondering);
}

int generateRootMoves(Worker& w, Move* moves) {
  const int count = generateLegalMoves(w.board, moves, w.history.preferred, &w.bestCaptureGain[0]);
  const Move* allowed = w.limits.rootMoves;
  const Move* allowedEnd = allowed + w.limits.rootMoveCount;
  if (allowed == allowedEnd ||
      std::none_of(moves, moves + count, [&](Move move) { return std::find(allowed, allowedEnd, move) != allowedEnd; }))
    return count;  // moves of another position leave every legal move to search
  int kept = 0;
  for (int i = 0; i < count; i++)
    if (std::find(allowed, allowedEnd, moves[i]) != allowedEnd) moves[kept++] = moves[i];
  return kept;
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
  const int count = generateRootMoves(w, rootMoves(w));
  w.root.rootMoveCount = count;
  w.root.lineCount = 0;
  for (int i = 0; i < count || i < 2; i++) w.root.rootScores[i] = -kInfinity;
  if (count == 1 && w.board.crazyhouse && !w.limits.analysis()) {
    result.move = rootMoves(w)[0];
    w.listener->onlyMove(w, result);
    return 0;
  }
  if (count == 0) {
    rootMoves(w)[0] = asNoMove(rootMoves(w)[0]);
    w.root.rootIndex = 0;
    result.move = rootMoves(w)[0];
    w.listener->noLegalMove(w);
    // A bughouse decision waits for a piece itself, once it has told the
    // partner: a wait here would keep it silent until the next line.
    if (w.board.crazyhouse || w.limits.analysis()) consoleLink.waitForInput();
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

namespace {

// A search of several lines plays one of those its last completed iteration
// reported: the first, or at a lower level the one picked, its reply the
// move to ponder on; what an iteration cut short found stays unreported.
void playLine(Worker& w, SearchResult& result) {
  const auto draw = [&w] { return drawRandom(*w.random); };
  const int index =
      w.limits.skill < kFullSkill ? pickSkillLine(w.root.lines, w.root.lineCount, w.limits.skill, draw) : 0;
  const RootLine& line = w.root.lines[index];
  result.move = line.moves[0];
  result.score = line.score;
  std::memcpy(w.pvTable[0], line.moves, sizeof(Move) * size_t(line.length));
  w.pvLength[0] = line.length;
}

}  // namespace

void rootSearch(Worker& w, const Style& style, int maxIterations, SearchResult& result) {
  w.style = &style;
  const int count = beginRootSearch(w, result);
  if (count == 0) return;
  const int skillLimit = skillIterationLimit(w.limits.skill);
  if (skillLimit > 0) maxIterations = std::min(maxIterations, skillLimit);
  const bool limitReached = style.iterate(w, count, maxIterations, result);
  if (w.root.lineCount > 1) playLine(w, result);
  endRootSearch(w, result, limitReached || w.control.iteration >= maxIterations);
}

SearchListener& quietListener() {
  static SearchListener quiet;
  return quiet;
}
