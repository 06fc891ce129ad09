#include "front/thinking.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "decision/engine.h"
#include "eval/eval.h"
#include "front/console.h"
#include "front/frontend.h"
#include "position/game.h"
#include "position/makemove.h"
#include "position/notation.h"
#include "position/walltime.h"
#include "search/control.h"
#include "search/records.h"
#include "search/root.h"
#include "search/scores.h"
#include "search/threads.h"
#include "search/worker.h"

ThinkingOutput& thinkingOutput() { return frontEnd().thinkingOutput; }
void resetThinkingOutput() { thinkingOutput() = ThinkingOutput{}; }

namespace {

constexpr int kLineMoves = 9;  // moves shown of a line

int percentFull(const Worker& w) { return int(int64_t(w.counters.ttFills) * 100 / engine().table.entries); }

// The thinking output counts the nodes of every search thread.
long long nodesShown(const Worker& w) { return w.counters.searchCount + helperNodes(w).searches; }

// Makes the moves of a line on the worker's board and writes their text,
// closing with " .." after the ninth; returns how many moves were made.
int writeLine(Worker& w, const Move* moves, int length, char* text, size_t size) {
  text[0] = '\0';
  int made = 0;
  while (made < length) {
    char move[8];
    moveToText(moves[made], move);
    makeMove(w.board, moves[made]);
    std::strncat(text, move, size - std::strlen(text) - 1);
    std::strncat(text, " ", size - std::strlen(text) - 1);
    if (++made == kLineMoves) {
      std::strncat(text, " ..", size - std::strlen(text) - 1);
      break;
    }
  }
  return made;
}

const char* faceFor(int score) {
  if (score > 500) {
    if (engine().table.marks.learnPly == 0) engine().table.marks.learnPly = engine().game.board.ply;
    return ":-))";
  }
  if (score > 140) return ":-)";
  if (score > -140) return ":-|";
  if (score > -500) return ":-(";
  if (engine().table.marks.learnPly == 0) engine().table.marks.learnPly = -engine().game.board.ply;
  return ":-((";
}

// The last line of a crazyhouse search goes to the server: a mate kibitz, or
// a graded whisper with the evaluation where the line ends.
void writeFinalCrazyhouseLine(Worker& w, int score, const char* line) {
  char text[256];
  if (score > kMateBand) {
    if (score < kShortMate && engine().modes.xboardMode) {
      std::snprintf(text, sizeof text, "\ntellics kibitz Mate in %d moves or less ! \n", (kMateScore - score) / 10);
      output(text);
    }
    return;
  }
  const char* face = faceFor(score);
  output("\n\n");
  if (engine().modes.xboardMode) {
    std::snprintf(text, sizeof text, "tellics whisper %s %2d: ", face, w.control.iteration);
    output(text);
  }
  output(line);
  char breakdown[kEvalBreakdownSize];
  evalBreakdown(w.board, w.evalContext.engineColor, breakdown, w.evalContext);
  output(breakdown);
  output("\n");
}

}  // namespace

// "depth score time nodes line". The console form counts the time from the
// previous line, pads the line to nine moves and, in analysis, lets a line
// that follows within 200 ms overwrite the one before (not one of several
// lines); the standard form counts from the search's start and ends every line.
void ConsoleThinking::writeThinkingLine(Worker& w, int iteration, int score, const char* line, int length, int now,
                                        int elapsed) {
  const bool standard = thinkingOutput().standard;
  char text[96];
  std::snprintf(text, sizeof text, "%3d  %6d  %5d %8lld ", iteration, score,
                (standard ? now - w.root.searchStartTime : elapsed) / 10, nodesShown(w));
  output(text);
  output(line);
  lineShown_ = true;
  if (standard) return output("\n");
  for (int i = length; i < kLineMoves; i++) output("     ");
  output(engine().modes.analyzeMode && elapsed < 200 && w.root.lineCount <= 1 ? "\r" : "\n");
}

// The thinking line of the root line now, or at the end of a crazyhouse
// search its last line for the server.
void ConsoleThinking::writeThinking(Worker& w, int iteration, int score, bool finalCrazyhouseLine) {
  const int now = nowMs();
  const int elapsed = now - lastLineTime_;
  if (finalCrazyhouseLine || thinkingOutput().shown) {
    const int shown = shownScore(w, score, w.pvTable[0], w.pvLength[0]);
    char line[256];
    const int made = writeLine(w, w.pvTable[0], w.pvLength[0], line, sizeof line);
    if (finalCrazyhouseLine)
      writeFinalCrazyhouseLine(w, shown, line);
    else
      writeThinkingLine(w, iteration, shown, line, w.pvLength[0], now, elapsed);
    for (int i = 0; i < made; i++) unmakeMove(w.board);
  }
  lastLineTime_ = statusTime_ = now;
}

// Lines come at most every 20 ms, so a shorter search would show none: it
// shows its result as one line before its move, with the iteration that
// gave it (iterationsDone: the one under way was not begun). A search stopped
// before it scored any move shows the move it plays.
void ConsoleThinking::showALineIfNoneCame(Worker& w, const SearchResult& result, bool iterationsDone) {
  if (lineShown_ || !thinkingOutput().shown || !isMove(result.move)) return;
  if (w.pvLength[0] == 0) {
    w.pvTable[0][0] = result.move;
    w.pvLength[0] = 1;
  }
  writeThinking(w, std::max(1, w.control.iteration - (iterationsDone ? 1 : 0)), result.score, false);
}

void ConsoleThinking::showThinking(Worker& w, int score) {
  if ((nowMs() - lastLineTime_) / 10 < 2 && !engine().modes.analyzeMode) return;
  writeThinking(w, w.control.iteration, score, engine().game.board.crazyhouse && w.control.stopSearch);
}

void ConsoleThinking::showSummary(Worker& w, const SearchResult& result) {
  char move[8], text[512];
  moveToText(result.move, move);
  output("\n");
  output("Found move: ");
  output(move);
  std::snprintf(text, sizeof text,
                " %+d fply: %d  searches: %d quiesces: %d \n            T-hits: %d T-full: %d (percent)\n",
                shownScore(w, result.score, w.pvTable[0], w.pvLength[0]), w.control.iteration - 1,
                w.counters.searchCount, w.counters.quiesceCount, w.counters.ttHits, percentFull(w));
  output(text);
  std::snprintf(text, sizeof text, "Time      : Time Alloc: %d Clock Ticks Used (in Thousands): %d\n",
                int(w.control.timeBudget), w.root.searchEndTime - w.root.searchStartTime);
  output(text);
  output("\n\n");
}

void ConsoleThinking::searchBegun(Worker& w) {
  lastLineTime_ = w.root.searchStartTime;
  lineShown_ = false;
}

void ConsoleThinking::bestLineChanged(Worker& w, const SearchResult& result) { showThinking(w, result.score); }

// A search of several lines shows each of them once its iteration is done, best first.
void ConsoleThinking::iterationDone(Worker& w, const SearchResult&) {
  if (w.root.lineCount <= 1 || !thinkingOutput().shown) return;
  const int now = nowMs();
  for (int k = 0; k < w.root.lineCount; k++) {
    const RootLine& kept = w.root.lines[k];
    char line[256];
    const int made = writeLine(w, kept.moves, kept.length, line, sizeof line);
    for (int i = 0; i < made; i++) unmakeMove(w.board);
    writeThinkingLine(w, w.control.iteration, shownScore(w, kept.score, kept.moves, kept.length), line, kept.length,
                      now, now - lastLineTime_);
  }
  lastLineTime_ = statusTime_ = now;
}

void ConsoleThinking::tableMoveTaken(Worker& w, Move move, int firstIteration, int score) {
  if (!thinkingOutput().shown) return;
  char text[64], moveText[8];
  moveToText(move, moveText);
  std::snprintf(text, sizeof text, "%3d  %6d      0%8d  ", firstIteration, shownScore(w, score, &move, 1), 0);
  output(text);
  output(moveText);
  output(" <already searched>\n");
  lineShown_ = true;
}

// Protocol 1's console shows nothing for a move without a search; an
// interface of the standard lines shows the move and its evaluation.
void ConsoleThinking::onlyMove(Worker& w, const SearchResult& result) {
  if (thinkingOutput().standard) showALineIfNoneCame(w, result, false);
}

void ConsoleThinking::noLegalMove(Worker&) {
  if (thinkingOutput().shown) output("  0 -32000       0        0  #-0   \n");
}

// The summary follows a search that ends with a move to play. An analysis
// that has gone as deep as it may waits for a new position instead of
// searching this one again; a search that sat past its last iteration in
// force mode waits for the next line.
void ConsoleThinking::searchEnded(Worker& w, const SearchResult& result, bool limitReached) {
  if (!w.control.searchAgain && !engine().modes.analyzeMode && !engine().modes.forceMode) {
    showALineIfNoneCame(w, result, limitReached);
    showThinking(w, result.score);
    w.root.searchEndTime = nowMs();
    showSummary(w, result);
    engine().totals.totalTicks += w.root.searchEndTime - w.root.searchStartTime;
  }
  if (engine().modes.analyzeMode && limitReached) {
    w.control.stopSearch = 0;
    waitForStopRequest();
  } else if (engine().modes.forceMode && w.control.iteration >= 32) {
    waitForInput();
  }
}

void ConsoleThinking::ponderIteration(Worker& w, Move best, int score, int reduction) {
  if (w.control.iteration <= 5 || !thinkingOutput().shown) return;
  char text[96], moveText[8];
  moveToText(best, moveText);
  std::snprintf(text, sizeof text, "pondering %s %6d [%2d-%2d]\n", moveText, shownSearchScore(w, score, &best, 1),
                w.control.iteration, w.control.iteration + reduction / 4);
  output(text);
}

void ConsoleThinking::ponderEnded(Worker&) { output("\n"); }

void ConsoleThinking::showStatus(Worker& w) {
  const int now = nowMs();
  if (now - statusTime_ <= 4000 || statusTime_ - w.root.searchStartTime <= 200) return;
  if (thinkingOutput().shown) showStatusLine(w);
  statusTime_ = now;
}

void ConsoleThinking::showStatusLine(Worker& w) {
  const Move move = rootMoves(w)[w.root.rootIndex];
  if (!isMove(move)) return;
  const int now = nowMs();
  const bool standard = thinkingOutput().standard;
  char text[128], moveText[8];
  moveToText(move, moveText);
  std::snprintf(text, sizeof text, "             %5d %8lld  searching: %s ..   ( HT: %2d percent )%s",
                (now - (standard ? w.root.searchStartTime : lastLineTime_)) / 10, nodesShown(w), moveText,
                percentFull(w), standard ? "\n" : "\r");
  output(text);
}

// Answered whenever asked, also between two iterations (no move named then):
// an interface that gets no answer stops asking.
void ConsoleThinking::showStat01Line(Worker& w) {
  const int count = w.root.rootMoveCount;
  const int index = std::clamp(int(w.root.rootIndex), 0, count);
  char text[128], moveText[8] = "";
  if (index < count) moveToText(rootMoves(w)[index], moveText);
  std::snprintf(text, sizeof text, "stat01: %d %lld %d %d %d%s%s\n", (nowMs() - w.root.searchStartTime) / 10,
                nodesShown(w), int(w.control.iteration), count - index, count, *moveText ? " " : "", moveText);
  output(text);
}

ConsoleThinking& consoleThinking() { return frontEnd().thinking; }
