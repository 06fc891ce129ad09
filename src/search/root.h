// Iterative deepening at the root of searchBoard, and the thinking output.
#pragma once

#include "position/types.h"

struct SearchResult {
  Move move;  // no move when there is none
  int score;
};

// Root depth of iteration k in quarter plies: 0, 4, 8, ... up to iteration 31;
// iterations past 31 (while sitting) keep the depth of iteration 31.
constexpr int iterDepth(int k) { return k <= 1 ? 0 : 4 * ((k < 31 ? k : 31) - 1); }

// A front end that writes thinking output of its own installs these; without
// them (nullptr) the root search writes the console's thinking lines and summary.
struct ThinkingReport {
  void (*bestLineChanged)(const SearchResult& result);  // pvTable[0] holds the result's line
  void (*iterationDone)(const SearchResult& result);    // every root move of the iteration was searched
};
extern const ThinkingReport* thinkingReport;

void rootSearch(int maxIterations, SearchResult& result);
int searchFirstRootMove(Move move, int depth, int previousScore);
int searchRootMove(Move move, int depth, int bestScore);
void printThinking(int score);
void printStatus();      // the analysis status line, at most every four seconds
void printStatusLine();  // the status line now ("." in analysis)
