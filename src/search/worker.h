// What one search thread works on and keeps from one search to the next: the
// board it searches, its move lists and lines by height, its control flags
// and counters, the root search's progress and the move-ordering knowledge of
// each style. Every search routine takes its worker; the main search's
// worker is also the one that the commands taken during a search reach.
#pragma once

#include <cstdint>

#include "position/board.h"
#include "search/control.h"
#include "search/history.h"
#include "search/state.h"
#include "search/strong_state.h"

class Style;
class ThreadPool;
struct Worker;
// What a real poll of the search runs instead of the console's: a helper's
// look at its stop flag.
using SearchPollFn = int (*)(Worker& worker);

struct Worker {
  Board board;
  const Style* style;  // the running search's, chosen as it began
  SearchControl control;
  SearchCounters counters;
  alignas(4096) Move moveStack[kMaxHeight][kMaxMoves];
  Move pvTable[kMaxHeight][kMaxHeight];
  int32_t pvLength[kMaxHeight];
  RootState root;
  MoveHistory history;
  StrongOrdering strongOrdering;
  StrongStack strongStack;
  int32_t pollCount;  // calls of pollInputFromSearch since its last real poll
  SearchPollFn poll;  // nullptr: the console link's poll
  int32_t index;      // 0 for the main search, 1 and up for the helpers
  ThreadPool* pool;
};

inline Move* rootMoves(Worker& worker) { return worker.moveStack[0]; }
