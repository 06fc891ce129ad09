// The records of the search: its parameters and style as an engine sets
// them, and what every search thread keeps of its own (search/worker.h): its
// counters and the root search's progress.
#pragma once

#include <cstdint>

#include "position/types.h"
#include "search/control.h"
#include "search/limits.h"

// Search parameters (quarter plies unless said otherwise), set by the
// defaults an engine starts with and by commands.
struct SearchParameters {
  int32_t maxDepth = 0;      // "sd": iteration limit in plies, 0 = none
  int32_t nullMinDepth = 0;  // plies of depth above which the full node procedure runs
  int32_t checkExt = 0;
  int32_t capExt = 0;
  int32_t forceExt = 0;
  int32_t nullReduct = 0;  // extra plies removed from the null-move search; 0 disables it
  int32_t learning = 0;    // the learn table gives its bonus (crazyhouse only)
  int32_t ratingDiff = 0;  // engine rating minus opponent rating: the root's contempt
};

// Counters printed with the thinking output, cleared by every decision.
struct SearchCounters {
  int32_t searchCount = 0;
  int32_t quiesceCount = 0;
  int32_t ttHits = 0;
  int32_t ttFills = 0;
};

constexpr int kMaxHeight = 48;  // plies below the root the search's tables hold

// The root search's progress; each search sets what it uses as it starts.
// A line kept apart at the root: its score and its moves, the root move first.
struct RootLine {
  int32_t score;
  int32_t length;
  Move moves[kMaxHeight];
};

struct RootState {
  int32_t rootScores[kMaxMoves];  // score of each root move from its last search
  int32_t rootIndex;              // the root move being searched
  int32_t rootMoveCount;          // the legal root moves
  Move bestFirstMove;             // the first move when it scored best of all iterations
  int32_t bestFirstScore;
  int32_t selDepth;                        // the greatest height a node of this iteration has reached
  int32_t searchStartTime, searchEndTime;  // nowMs() values
  // The lines of the last completed iteration, best first, when the search
  // keeps several apart (lineCount above 1), and those of the iteration
  // under way, which become them once it is complete.
  int32_t lineCount;
  RootLine lines[kMaxLines];
  RootLine linesUnderWay[kMaxLines];
};
