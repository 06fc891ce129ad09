// What a search tells the front end that started it, as it goes: the search
// itself writes nothing. The xboard front end writes these reports as its
// thinking lines, summary, server lines and pondering lines, the UCI front
// end as its info lines. Every report comes with the main search's worker,
// from which the front end reads what it shows: the line at pvTable[0], the
// counters, the root state. A front end that shows a line walks it on the
// worker's board and back (shownScore, the xboard line), as the line writers
// always have; what that leaves on the board's record past the root is read
// by the next searches of the same root (the bench signature counts it).
#pragma once

#include "position/types.h"

struct SearchResult;
struct Worker;

class SearchListener {
 public:
  virtual ~SearchListener() = default;
  // The root search begins on the worker's board.
  virtual void searchBegun(Worker&) {}
  // A new best line at the root; the result has its move and score.
  virtual void bestLineChanged(Worker&, const SearchResult&) {}
  // Every root move of the iteration was searched (and the search goes on).
  virtual void iterationDone(Worker&, const SearchResult&) {}
  // The root position's table entry gave the move and the first iteration to run.
  virtual void tableMoveTaken(Worker&, Move, int /*firstIteration*/, int /*score*/) {}
  // The one legal move of a crazyhouse position is played without a search.
  virtual void onlyMove(Worker&, const SearchResult&) {}
  // No legal move: the search waits for input next.
  virtual void noLegalMove(Worker&) {}
  // The root search has ended (limitReached: the depth or time limit ended
  // it), its helpers stopped. The front end shows the result and, when its
  // protocol asks for it, waits for the interface (an analysis at its depth limit).
  virtual void searchEnded(Worker&, const SearchResult&, bool /*limitReached*/) {}
  // Pondering: an iteration over the opponent's replies begins, and the
  // pondering ends.
  virtual void ponderIteration(Worker&, Move /*best*/, int /*score*/, int /*reduction*/) {}
  virtual void ponderEnded(Worker&) {}
};

// The listener that shows nothing, of the searches nobody watches.
SearchListener& quietListener();
