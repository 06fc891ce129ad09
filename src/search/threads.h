// Helper searches for machines with more cores ("cores N"): N - 1 threads
// that search the main search's root position on boards, stacks, histories
// and counters of their own and share only the transposition table. What
// they store there the main search finds: it alone decides the move, prints
// the thinking lines and touches the game record and the learn table.
//
// With one thread (the default) nothing here runs and the search is the
// single search it always was.
#pragma once

#include <cstdint>

constexpr int kMaxSearchThreads = 64;

// The number of search threads, main search included: 1..kMaxSearchThreads;
// other values are clamped. Starts or ends helper threads; call it while no
// search runs.
void setSearchThreads(int count);
int searchThreads();

// The main search calls these from its thread. Start: the helpers begin on
// a copy of searchBoard, which must stand at the root. Stop: returns once
// every helper has left its search.
void startHelperSearches();
void stopHelperSearches();

// While the main thread handles input in the middle of a search, the helpers
// wait outside their searches, so that no command changes what they read. A
// resume takes the root from the main search's board again (a command may
// have put pieces into the hands) unless the main search is to stop.
void pauseHelperSearches();
void resumeHelperSearches();

// The nodes the helpers have searched since their start, as the main
// search's counters count them.
struct HelperNodes {
  int64_t searches = 0;
  int64_t quiesces = 0;
};
HelperNodes helperNodes();
