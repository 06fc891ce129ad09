#include "search/root.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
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
#include "search/strong_root.h"
#include "search/threads.h"
#include "search/trans.h"

const ThinkingReport* thinkingReport = nullptr;

namespace {

constexpr int kLineMoves = 9;  // moves shown of a line

inline Move* rootMoves() { return moveStack[0]; }

int percentFull() { return int(int64_t(searchCounters.ttFills) * 100 / transEntries); }

// The thinking output counts the nodes of every search thread.
long long nodesShown() { return searchCounters.searchCount + helperNodes().searches; }

}  // namespace

// The best line at the root: the move followed by the line found below it.
void setRootLine(Move move) {
  pvTable[0][0] = move;
  std::memcpy(pvTable[0] + 1, pvTable[1], sizeof(Move) * size_t(pvLength[1]));
  pvLength[0] = pvLength[1] + 1;
}

namespace {

// A root entry's move is used only if it is one of the legal root moves:
// a key collision can deliver a move of another position.
int rootIndexOf(Move move, int count) {
  for (int i = 0; i < count; i++)
    if (rootMoves()[i] == move) return i;
  return -1;
}

}  // namespace

void sortRootMoves(int count) {
  for (bool swapped = true; swapped;) {
    swapped = false;
    for (int i = 0; i + 1 < count; i++)
      if (rootState.rootScores[i + 1] > rootState.rootScores[i]) {
        std::swap(rootState.rootScores[i], rootState.rootScores[i + 1]);
        std::swap(rootMoves()[i], rootMoves()[i + 1]);
        swapped = true;
      }
  }
}

namespace {

// Makes the moves of the best line on searchBoard and writes their text,
// closing with " .." after the ninth; returns how many moves were made.
int writeLine(char* text, size_t size) {
  text[0] = '\0';
  int made = 0;
  while (made < pvLength[0]) {
    char move[8];
    moveToText(pvTable[0][made], move);
    makeMove(searchBoard, pvTable[0][made]);
    std::strncat(text, move, size - std::strlen(text) - 1);
    std::strncat(text, " ", size - std::strlen(text) - 1);
    if (++made == kLineMoves) {
      std::strncat(text, " ..", size - std::strlen(text) - 1);
      break;
    }
  }
  return made;
}

// "depth score time nodes line". The console form counts the time from the
// previous line, pads the line to nine moves and, in analysis, lets a line
// that follows within 200 ms overwrite the one before; the standard form
// counts from the search's start and ends every line.
void printThinkingLine(int score, const char* line, int now, int elapsed) {
  const bool standard = thinkingOutput.standard;
  char text[96];
  std::snprintf(text, sizeof text, "%3d  %6d  %5d %8lld ", searchControl.iteration, score,
                (standard ? now - rootState.searchStartTime : elapsed) / 10, nodesShown());
  consoleLink.output(text);
  consoleLink.output(line);
  if (standard) return consoleLink.output("\n");
  for (int i = pvLength[0]; i < kLineMoves; i++) consoleLink.output("     ");
  consoleLink.output(modes.analyzeMode && elapsed < 200 ? "\r" : "\n");
}

const char* faceFor(int score) {
  if (score > 500) {
    if (tableMarks.learnPly == 0) tableMarks.learnPly = gameBoard.ply;
    return ":-))";
  }
  if (score > 140) return ":-)";
  if (score > -140) return ":-|";
  if (score > -500) return ":-(";
  if (tableMarks.learnPly == 0) tableMarks.learnPly = -gameBoard.ply;
  return ":-((";
}

// The last line of a crazyhouse search goes to the server: a mate kibitz, or a graded whisper.
void printFinalCrazyhouseLine(int score, const char* line) {
  char text[256];
  if (score > kMateBand) {
    if (score < kShortMate && modes.xboardMode) {
      std::snprintf(text, sizeof text, "\ntellics kibitz Mate in %d moves or less ! \n", (kMateScore - score) / 10);
      consoleLink.output(text);
    }
    return;
  }
  const char* face = faceFor(score);
  consoleLink.output("\n\n");
  if (modes.xboardMode) {
    std::snprintf(text, sizeof text, "tellics whisper %s %2d: ", face, searchControl.iteration);
    consoleLink.output(text);
  }
  consoleLink.output(line);
  char breakdown[kEvalBreakdownSize];
  evalBreakdown(searchBoard, breakdown);
  consoleLink.output(breakdown);
  consoleLink.output("\n");
}

void printSummary(const SearchResult& result) {
  char move[8], text[512];
  moveToText(result.move, move);
  consoleLink.output("\n");
  consoleLink.output("Found move: ");
  consoleLink.output(move);
  std::snprintf(text, sizeof text,
                " %+d fply: %d  searches: %d quiesces: %d \n            T-hits: %d T-full: %d (percent)\n",
                result.score, searchControl.iteration - 1, searchCounters.searchCount, searchCounters.quiesceCount,
                searchCounters.ttHits, percentFull());
  consoleLink.output(text);
  std::snprintf(text, sizeof text, "Time      : Time Alloc: %d Clock Ticks Used (in Thousands): %d\n",
                int(searchControl.timeBudget), rootState.searchEndTime - rootState.searchStartTime);
  consoleLink.output(text);
  consoleLink.output("\n\n");
}

// Uses the root position's table entry; returns the first iteration to run.
int startFromTable(SearchResult& result, int count, int& skipFirst) {
  const std::optional<TransEntry> entry = probeTrans(searchBoard);
  if (!entry) return 1;
  searchCounters.ttHits++;
  const int index = entryBound(*entry) == kBoundExact && isMove(entry->move) ? rootIndexOf(entry->move, count) : -1;
  if (index < 0) {
    result.score = entry->score;
    return 1;
  }
  result.move = entry->move;
  result.score = entry->score;
  pvLength[0] = pvLength[1] = 0;
  rootState.bestFirstMove = entry->move;
  std::swap(rootMoves()[0], rootMoves()[index]);
  skipFirst = 1;
  const int first = entry->depth / 4 + 1;
  if (thinkingOutput.shown) {
    char move[8], text[64];
    moveToText(entry->move, move);
    std::snprintf(text, sizeof text, "%3d  %6d      0%8d  ", first, result.score, 0);
    consoleLink.output(text);
    consoleLink.output(move);
    consoleLink.output(" <already searched>\n");
  }
  return first;
}

// A learned bonus shortens the search of a root move known to be good and
// lengthens that of one known to be bad, four milliseconds a point.
void spendLearnedBonus(int bonus) {
  if (bonus != 0) changeTimeBudget(searchControl.timeBudget - 4 * bonus);
}

// A budget doubles only while the side to move's clock holds more than four budgets.
bool clockAllowsDoubling() { return clockOf(gameBoard, searchBoard.sideToMove) > 4 * searchControl.timeBudget; }

}  // namespace

void reportBestLine(const SearchResult& result) {
  if (thinkingReport)
    thinkingReport->bestLineChanged(result);
  else
    printThinking(result.score);
}

void reportIterationDone(const SearchResult& result) {
  if (thinkingReport && !searchControl.stopSearch) thinkingReport->iterationDone(result);
}

bool shouldStopAfterIteration(const SearchResult& result) {
  const bool decided = result.score > kMateBand || result.score < -kMateBand || rootState.rootScores[1] < kMatedAtOnce;
  return decided && !modes.analyzeMode && (!sitGo.sitting || searchControl.pondering);
}

int searchFirstRootMove(Move move, int depth, int previousScore) {
  makeMove(searchBoard, move);
  const int bonus = learnBonus(searchBoard);
  spendLearnedBonus(bonus);
  const int e = search(bonus - previousScore - 1, bonus - previousScore, depth - 4, 1, 0);
  unmakeMove(searchBoard);
  if (searchControl.stopSearch) return 0;
  makeMove(searchBoard, move);
  const int f =
      bonus - e >= previousScore + 1 ? search(-kInfinity, e, depth - 4, 1, 0) : search(e, kInfinity, depth - 4, 1, 0);
  unmakeMove(searchBoard);
  return searchControl.stopSearch ? 0 : bonus - f;
}

int searchRootMove(Move move, int depth, int bestScore) {
  makeMove(searchBoard, move);
  const int bonus = learnBonus(searchBoard);
  spendLearnedBonus(bonus);
  const bool tactical = isInCheck(searchBoard, searchBoard.sideToMove) ||
                        moveCreatesThreat(searchBoard, toSquare(move)) ||
                        moveAnswersThreat(searchBoard, fromSquare(move), toSquare(move));
  const int childDepth = depth - 4 + (tactical ? 0 : -2);
  const int e = search(bonus - bestScore - 1, bonus - bestScore, childDepth, 1, 0);
  unmakeMove(searchBoard);
  if (searchControl.stopSearch) return 0;
  if (bonus - e <= bestScore) return bonus - e;
  makeMove(searchBoard, move);
  const int f = search(-kInfinity, e, childDepth, 1, 0);
  unmakeMove(searchBoard);
  return searchControl.stopSearch ? 0 : bonus - f;
}

void printThinking(int score) {
  const int now = nowMs();
  const int elapsed = now - rootState.lastLineTime;
  if (elapsed / 10 < 2 && !modes.analyzeMode) return;
  const bool finalCrazyhouseLine = rules.crazyhouseMode && searchControl.stopSearch;
  if (finalCrazyhouseLine || thinkingOutput.shown) {
    char line[256];
    const int made = writeLine(line, sizeof line);
    if (finalCrazyhouseLine)
      printFinalCrazyhouseLine(score, line);
    else
      printThinkingLine(score, line, now, elapsed);
    for (int i = 0; i < made; i++) unmakeMove(searchBoard);
  }
  rootState.lastLineTime = rootState.statusTime = now;
}

void printStatus() {
  const int now = nowMs();
  if (now - rootState.statusTime <= 4000 || rootState.statusTime - rootState.searchStartTime <= 200) return;
  if (thinkingOutput.shown) printStatusLine();
  rootState.statusTime = now;
}

void printStatusLine() {
  const Move move = rootMoves()[rootState.rootIndex];
  if (!isMove(move)) return;
  const int now = nowMs();
  const bool standard = thinkingOutput.standard;
  char text[128], moveText[8];
  moveToText(move, moveText);
  std::snprintf(text, sizeof text, "             %5d %8lld  searching: %s ..   ( HT: %2d percent )%s",
                (now - (standard ? rootState.searchStartTime : rootState.lastLineTime)) / 10, nodesShown(), moveText,
                percentFull(), standard ? "\n" : "\r");
  consoleLink.output(text);
}

int beginRootSearch(SearchResult& result) {
  rootState.searchStartTime = rootState.lastLineTime = nowMs();
  rootState.selDepth = 0;
  result.score = -kInfinity;
  rootState.bestFirstMove = kNoMove;
  rootState.bestFirstScore = -kInfinity;
  searchBoard.inCheck[searchBoard.ply] = 0;
  const int count = generateLegalMoves(searchBoard, rootMoves());
  for (int i = 0; i < count || i < 2; i++) rootState.rootScores[i] = -kInfinity;
  if (count == 1 && rules.crazyhouseMode && !modes.analyzeMode) {
    result.move = rootMoves()[0];
    return 0;
  }
  if (count == 0) {
    rootMoves()[0] = asNoMove(rootMoves()[0]);
    rootState.rootIndex = 0;
    result.move = rootMoves()[0];
    if (thinkingOutput.shown) consoleLink.output("  0 -32000       0        0  #-0   \n");
    consoleLink.waitForInput();
    return 0;
  }
  result.move = rootMoves()[0];
  return count;
}

void endRootSearch(SearchResult& result, bool limitReached) {
  stopHelperSearches();
  if (result.score <= kNoStandPat && isMove(rootState.bestFirstMove) && !modes.analyzeMode)
    result.move = rootState.bestFirstMove;
  if (!searchControl.searchAgain && !modes.analyzeMode && !modes.forceMode) {
    if (!thinkingReport) printThinking(result.score);
    rootState.searchEndTime = nowMs();
    if (!thinkingReport) printSummary(result);
    testTotals.totalTicks += rootState.searchEndTime - rootState.searchStartTime;
  }
  // An analysis that has gone as deep as it may waits for a new position
  // instead of searching this one again.
  if (modes.analyzeMode && limitReached) {
    searchControl.stopSearch = 0;
    consoleLink.waitForStopRequest();
  } else if (modes.forceMode && searchControl.iteration >= 32) {
    consoleLink.waitForInput();
  }
}

void rootSearch(int maxIterations, SearchResult& result) {
  if (strongStyle()) return strongRootSearch(maxIterations, result);
  const int count = beginRootSearch(result);
  if (count == 0) return;
  int skipFirst = 0;
  const int first = startFromTable(result, count, skipFirst);
  // A rating difference beyond the scores (up to the whole int range) is
  // negated without overflow and kept within them rather than wrapped.
  const int contempt = int(std::clamp(-int64_t(modes.ratingDiff), int64_t(-kInfinity), int64_t(kInfinity)));
  if (!modes.analyzeMode) storeTrans(searchBoard, 32, kNoMove, contempt, -kInfinity, kInfinity);
  allocateTime();
  startHelperSearches();

  bool limitReached = false;  // the time or the depth limit ended the search
  for (searchControl.iteration = first; searchControl.iteration < maxIterations || sitGo.sitting;
       searchControl.iteration++) {
    rootState.rootIndex = 0;
    if (rules.crazyhouseMode && result.score <= kNoStandPat && searchControl.iteration > 5 && clockAllowsDoubling())
      changeTimeBudget(searchControl.timeBudget * 2);
    if (((timeUp() && searchControl.iteration >= 2) ||
         (searchParams.maxDepth != 0 && searchControl.iteration >= searchParams.maxDepth)) &&
        !sitGo.sitting) {
      searchControl.stopSearch = 1;
      limitReached = true;
      break;
    }
    const int depth = iterDepth(searchControl.iteration);
    int score;
    if (skipFirst) {
      skipFirst = 0;
      score = result.score;
    } else {
      score = searchFirstRootMove(rootMoves()[0], depth, result.score);
    }
    if (searchControl.stopSearch) break;
    result.score = score;
    result.move = rootMoves()[0];
    rootState.rootScores[0] = score;
    if (score > rootState.bestFirstScore) {
      rootState.bestFirstMove = rootMoves()[0];
      rootState.bestFirstScore = score;
    }
    setRootLine(rootMoves()[0]);
    reportBestLine(result);
    if (rules.crazyhouseMode && score + 80 < rootState.rootScores[1] && searchControl.iteration > 3 &&
        clockAllowsDoubling())
      changeTimeBudget(searchControl.timeBudget * 2);
    for (rootState.rootIndex = 1; rootState.rootIndex < count; rootState.rootIndex++) {
      const Move move = rootMoves()[rootState.rootIndex];
      score = searchRootMove(move, depth, result.score);
      if (searchControl.stopSearch) break;
      rootState.rootScores[rootState.rootIndex] = score;
      if (score > result.score) {
        result.move = move;
        result.score = score;
        setRootLine(move);
        reportBestLine(result);
      }
    }
    sortRootMoves(count);
    reportIterationDone(result);
    if (shouldStopAfterIteration(result)) searchControl.stopSearch = 1;
    if (searchControl.stopSearch) break;
  }

  endRootSearch(result, limitReached || searchControl.iteration >= maxIterations);
}
