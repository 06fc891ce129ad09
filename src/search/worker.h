// What one search thread works on and keeps from one search to the next: the
// board it searches, its move lists and lines by height, its control flags
// and counters, the root search's progress and the move-ordering knowledge of
// each style. Every search routine takes its worker; the main search's
// worker is also the one that the commands taken during a search reach.
#pragma once

#include <cstdint>

#include "eval/context.h"
#include "position/board.h"
#include "position/makemove.h"
#include "search/control.h"
#include "search/history.h"
#include "search/limits.h"
#include "search/listener.h"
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
  SearchLimits limits;
  EvalContext evalContext;
  SearchListener* listener;  // the main search's reports go there
  SearchControl control;
  SearchCounters counters;
  alignas(4096) Move moveStack[kMaxHeight][kMaxMoves];
  Move pvTable[kMaxHeight][kMaxHeight];
  int32_t pvLength[kMaxHeight];
  // What the search notes on each height of its path: the side to move
  // stands in check, what its best capture wins, a null move is made from it.
  int32_t inCheck[kMaxHeight + 1];
  int32_t bestCaptureGain[kMaxHeight + 1];
  uint8_t nullMoveAt[kMaxHeight + 1];
  int32_t rootPly;  // the board's ply at height 0
  RootState root;
  MoveHistory history;
  StrongOrdering strongOrdering;
  StrongStack strongStack;
  StrongNetworkStack network;
  int32_t pollCount;  // calls of pollInputFromSearch since its last real poll
  SearchPollFn poll;  // nullptr: the console link's poll
  int32_t index;      // 0 for the main search, 1 and up for the helpers
  ThreadPool* pool;
};

inline Move* rootMoves(Worker& worker) { return worker.moveStack[0]; }

// The nodes the main search and its helpers have searched (searches and
// quiescence nodes); search/threads.cpp.
int64_t searchedNodes(const Worker& main);

inline NullMoveMarks nullMoveMarks(const Worker& worker) { return {worker.nullMoveAt, worker.rootPly}; }

// The search's path begins at the board's position.
inline void beginPath(Worker& worker) {
  worker.rootPly = worker.board.ply;
  worker.inCheck[0] = 0;
}

// A piece that comes to a hand while the worker searches (addToHandOnPath).
inline bool addToHandDuringSearch(Worker& worker, Color color, PieceCode piece) {
  return addToHandOnPath(worker.board, color, piece, nullMoveMarks(worker));
}
