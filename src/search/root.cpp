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

const ThinkingReport* thinkingReport = nullptr;

namespace {

constexpr int kLineMoves = 9;  // moves shown of a line

int percentFull(const Worker& w) { return int(int64_t(w.counters.ttFills) * 100 / transEntries); }

// The thinking output counts the nodes of every search thread.
long long nodesShown(const Worker& w) { return w.counters.searchCount + helperNodes(w).searches; }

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

namespace {

int shownScore(Worker& w, int score) { return shownScore(w, score, w.pvTable[0], w.pvLength[0]); }

}  // namespace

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

namespace {

// Makes the moves of the best line on the worker's board and writes their
// text, closing with " .." after the ninth; returns how many moves were made.
int writeLine(Worker& w, char* text, size_t size) {
  text[0] = '\0';
  int made = 0;
  while (made < w.pvLength[0]) {
    char move[8];
    moveToText(w.pvTable[0][made], move);
    makeMove(w.board, w.pvTable[0][made]);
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
void printThinkingLine(Worker& w, int iteration, int score, const char* line, int now, int elapsed) {
  const bool standard = thinkingOutput.standard;
  char text[96];
  std::snprintf(text, sizeof text, "%3d  %6d  %5d %8lld ", iteration, score,
                (standard ? now - w.root.searchStartTime : elapsed) / 10, nodesShown(w));
  consoleLink.output(text);
  consoleLink.output(line);
  w.root.lineShown = 1;
  if (standard) return consoleLink.output("\n");
  for (int i = w.pvLength[0]; i < kLineMoves; i++) consoleLink.output("     ");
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
void printFinalCrazyhouseLine(Worker& w, int score, const char* line) {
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
    std::snprintf(text, sizeof text, "tellics whisper %s %2d: ", face, w.control.iteration);
    consoleLink.output(text);
  }
  consoleLink.output(line);
  char breakdown[kEvalBreakdownSize];
  evalBreakdown(w.board, w.evalContext.engineColor, breakdown, w.evalContext);
  consoleLink.output(breakdown);
  consoleLink.output("\n");
}

void printSummary(Worker& w, const SearchResult& result) {
  char move[8], text[512];
  moveToText(result.move, move);
  consoleLink.output("\n");
  consoleLink.output("Found move: ");
  consoleLink.output(move);
  std::snprintf(text, sizeof text,
                " %+d fply: %d  searches: %d quiesces: %d \n            T-hits: %d T-full: %d (percent)\n",
                shownScore(w, result.score), w.control.iteration - 1, w.counters.searchCount, w.counters.quiesceCount,
                w.counters.ttHits, percentFull(w));
  consoleLink.output(text);
  std::snprintf(text, sizeof text, "Time      : Time Alloc: %d Clock Ticks Used (in Thousands): %d\n",
                int(w.control.timeBudget), w.root.searchEndTime - w.root.searchStartTime);
  consoleLink.output(text);
  consoleLink.output("\n\n");
}

}  // namespace

void reportBestLine(Worker& w, const SearchResult& result) {
  if (thinkingReport)
    thinkingReport->bestLineChanged(result);
  else
    printThinking(w, result.score);
}

void reportIterationDone(Worker& w, const SearchResult& result) {
  if (thinkingReport && !w.control.stopSearch) thinkingReport->iterationDone(result);
}

bool shouldStopAfterIteration(const Worker& w, const SearchResult& result) {
  const bool decided = result.score > kMateBand || result.score < -kMateBand || w.root.rootScores[1] < kMatedAtOnce;
  return decided && !modes.analyzeMode && (!w.control.sitting || w.control.pondering);
}

namespace {

// The thinking line of the root line now, or at the end of a crazyhouse
// search its last line for the server.
void writeThinking(Worker& w, int iteration, int score, bool finalCrazyhouseLine) {
  const int now = nowMs();
  const int elapsed = now - w.root.lastLineTime;
  if (finalCrazyhouseLine || thinkingOutput.shown) {
    const int shown = shownScore(w, score);
    char line[256];
    const int made = writeLine(w, line, sizeof line);
    if (finalCrazyhouseLine)
      printFinalCrazyhouseLine(w, shown, line);
    else
      printThinkingLine(w, iteration, shown, line, now, elapsed);
    for (int i = 0; i < made; i++) unmakeMove(w.board);
  }
  w.root.lastLineTime = w.root.statusTime = now;
}

// Lines come at most every 20 ms, so a shorter search would show none: it
// shows its result as one line before its move, with the iteration that
// gave it (iterationsDone: the one under way was not begun). A search stopped
// before it scored any move shows the move it plays.
void showALineIfNoneCame(Worker& w, const SearchResult& result, bool iterationsDone) {
  if (w.root.lineShown || !thinkingOutput.shown || !isMove(result.move)) return;
  if (w.pvLength[0] == 0) {
    w.pvTable[0][0] = result.move;
    w.pvLength[0] = 1;
  }
  writeThinking(w, std::max(1, w.control.iteration - (iterationsDone ? 1 : 0)), result.score, false);
}

}  // namespace

void printThinking(Worker& w, int score) {
  if ((nowMs() - w.root.lastLineTime) / 10 < 2 && !modes.analyzeMode) return;
  writeThinking(w, w.control.iteration, score, rules.crazyhouseMode && w.control.stopSearch);
}

void printStatus(Worker& w) {
  const int now = nowMs();
  if (now - w.root.statusTime <= 4000 || w.root.statusTime - w.root.searchStartTime <= 200) return;
  if (thinkingOutput.shown) printStatusLine(w);
  w.root.statusTime = now;
}

void printStatusLine(Worker& w) {
  const Move move = rootMoves(w)[w.root.rootIndex];
  if (!isMove(move)) return;
  const int now = nowMs();
  const bool standard = thinkingOutput.standard;
  char text[128], moveText[8];
  moveToText(move, moveText);
  std::snprintf(text, sizeof text, "             %5d %8lld  searching: %s ..   ( HT: %2d percent )%s",
                (now - (standard ? w.root.searchStartTime : w.root.lastLineTime)) / 10, nodesShown(w), moveText,
                percentFull(w), standard ? "\n" : "\r");
  consoleLink.output(text);
}

// Answered whenever asked, also between two iterations (no move named then):
// an interface that gets no answer stops asking.
void printStat01Line(Worker& w) {
  const int count = w.root.rootMoveCount;
  const int index = std::clamp(int(w.root.rootIndex), 0, count);
  char text[128], moveText[8] = "";
  if (index < count) moveToText(rootMoves(w)[index], moveText);
  std::snprintf(text, sizeof text, "stat01: %d %lld %d %d %d%s%s\n", (nowMs() - w.root.searchStartTime) / 10,
                nodesShown(w), int(w.control.iteration), count - index, count, *moveText ? " " : "", moveText);
  consoleLink.output(text);
}

int beginRootSearch(Worker& w, SearchResult& result) {
  w.root.searchStartTime = w.root.lastLineTime = nowMs();
  w.root.selDepth = 0;
  w.root.lineShown = 0;
  w.pvLength[0] = 0;
  w.control.iteration = 1;
  result.score = -kInfinity;
  w.root.bestFirstMove = kNoMove;
  w.root.bestFirstScore = -kInfinity;
  beginPath(w);
  const int count = generateLegalMoves(w.board, rootMoves(w), w.history.preferred, &w.bestCaptureGain[0]);
  w.root.rootMoveCount = count;
  for (int i = 0; i < count || i < 2; i++) w.root.rootScores[i] = -kInfinity;
  if (count == 1 && rules.crazyhouseMode && !modes.analyzeMode) {
    result.move = rootMoves(w)[0];
    // Protocol 1's console shows nothing for a move without a search; an
    // interface of the standard lines shows the move and its evaluation.
    if (!thinkingReport && thinkingOutput.standard) showALineIfNoneCame(w, result, false);
    return 0;
  }
  if (count == 0) {
    rootMoves(w)[0] = asNoMove(rootMoves(w)[0]);
    w.root.rootIndex = 0;
    result.move = rootMoves(w)[0];
    if (thinkingOutput.shown) consoleLink.output("  0 -32000       0        0  #-0   \n");
    consoleLink.waitForInput();
    return 0;
  }
  result.move = rootMoves(w)[0];
  return count;
}

void endRootSearch(Worker& w, SearchResult& result, bool limitReached) {
  stopHelperSearches(w);
  if (result.score <= kNoStandPat && isMove(w.root.bestFirstMove) && !modes.analyzeMode)
    result.move = w.root.bestFirstMove;
  if (!w.control.searchAgain && !modes.analyzeMode && !modes.forceMode) {
    if (!thinkingReport) showALineIfNoneCame(w, result, limitReached);
    if (!thinkingReport) printThinking(w, result.score);
    w.root.searchEndTime = nowMs();
    if (!thinkingReport) printSummary(w, result);
    testTotals.totalTicks += w.root.searchEndTime - w.root.searchStartTime;
  }
  // An analysis that has gone as deep as it may waits for a new position
  // instead of searching this one again.
  if (modes.analyzeMode && limitReached) {
    w.control.stopSearch = 0;
    consoleLink.waitForStopRequest();
  } else if (modes.forceMode && w.control.iteration >= 32) {
    consoleLink.waitForInput();
  }
}

void rootSearch(Worker& w, const Style& style, int maxIterations, SearchResult& result) {
  w.style = &style;
  const int count = beginRootSearch(w, result);
  if (count == 0) return;
  const bool limitReached = style.iterate(w, count, maxIterations, result);
  endRootSearch(w, result, limitReached || w.control.iteration >= maxIterations);
}
