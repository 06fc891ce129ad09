// The search's poll of the console. The search calls pollInputFromSearch at
// every node; one call in 20002 runs the console link's poll, which hands
// waiting input lines to the command interpreter. A command taken there can
// end or restart the search only through the search's control flags
// (stopSearch, searchAgain, moveNow).
#pragma once

#include <cstdint>

#include "position/consolelink.h"
#include "search/worker.h"

constexpr int32_t kSearchPollInterval = 20000;

// A node limit is looked at at the same polls.
inline void pollInputFromSearch(Worker& worker) {
  if (worker.pollCount++ <= kSearchPollInterval) return;
  worker.pollCount = 0;
  if (worker.poll) {
    worker.poll(worker);
    return;
  }
  if (worker.limits.nodes > 0 && searchedNodes(worker) >= worker.limits.nodes) worker.control.stopSearch = 1;
  consoleLink.poll();
}
