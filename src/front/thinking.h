// The xboard front end's thinking output: the search's reports written as
// the console's thinking lines ("depth score time nodes line"), the summary
// after a move, the server lines of a crazyhouse game's last line (a graded
// whisper or a mate kibitz), the pondering lines and the analysis status
// lines; and the waits the protocol asks for after a search.
#pragma once

#include <cstdint>

#include "search/listener.h"

// How the thinking output is written.
struct ThinkingOutput {
  int32_t shown = 1;     // "post" and "nopost": the thinking, status and pondering lines
  int32_t standard = 0;  // each line ends its line and its time counts from the search's start
};
ThinkingOutput& thinkingOutput();
void resetThinkingOutput();

class ConsoleThinking final : public SearchListener {
 public:
  void searchBegun(Worker& worker) override;
  void bestLineChanged(Worker& worker, const SearchResult& result) override;
  void iterationDone(Worker& worker, const SearchResult& result) override;
  void tableMoveTaken(Worker& worker, Move move, int firstIteration, int score) override;
  void onlyMove(Worker& worker, const SearchResult& result) override;
  void noLegalMove(Worker& worker) override;
  void searchEnded(Worker& worker, const SearchResult& result, bool limitReached) override;
  void ponderIteration(Worker& worker, Move best, int score, int reduction) override;
  void ponderEnded(Worker& worker) override;

  // The analysis status line, at most every four seconds.
  void showStatus(Worker& worker);
  // The status line now ("." in analysis).
  void showStatusLine(Worker& worker);
  // The search's state as an interface of protocol 2 reads it: "stat01: time
  // nodes ply mvleft mvtot mvname", the time in centiseconds since the search
  // began, the iteration, the root moves still to search in it and all of them.
  void showStat01Line(Worker& worker);

 private:
  void showThinking(Worker& worker, int score);
  void writeThinking(Worker& worker, int iteration, int score, bool finalCrazyhouseLine);
  void writeThinkingLine(Worker& worker, int iteration, int score, const char* line, int length, int now, int elapsed);
  void showALineIfNoneCame(Worker& worker, const SearchResult& result, bool iterationsDone);
  void showSummary(Worker& worker, const SearchResult& result);

  int32_t lastLineTime_ = 0;  // nowMs() of the last line, or of the search's start
  int32_t statusTime_ = 0;    // of the last line or status line
  bool lineShown_ = false;    // a thinking line of this search has been written
};

// The front end's; the searches of the xboard protocol, the tools and the
// tests report to it.
ConsoleThinking& consoleThinking();
