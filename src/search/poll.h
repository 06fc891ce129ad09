// The search's poll of the console. The search calls pollInputFromSearch at
// every node; one call in 20002 runs the console link's poll, which hands
// waiting input lines to the command interpreter. A command taken there can
// end or restart the search only through the search's control flags
// (stopSearch, searchAgain, moveNow).
#pragma once

#include <cstdint>

#include "position/consolelink.h"

constexpr int32_t kSearchPollInterval = 20000;
extern thread_local constinit int32_t searchPollCount;  // calls of pollInputFromSearch since its last real poll
// What a real poll runs: the console link's poll, or on a helper search's
// thread (search/threads.h) a look at its stop flag.
using SearchPollFn = int (*)();
extern thread_local constinit SearchPollFn searchPoll;

inline void pollInputFromSearch() {
  if (searchPollCount++ <= kSearchPollInterval) return;
  searchPollCount = 0;
  if (searchPoll)
    searchPoll();
  else
    consoleLink.poll();
}
