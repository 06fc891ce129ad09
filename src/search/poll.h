// The search's poll of the console. The search calls pollInputFromSearch at
// every node; one call in 20002 runs the console link's poll, which hands
// waiting input lines to the command interpreter. A command taken there can
// end or restart the search only through the search's control flags
// (stopSearch, searchAgain, moveNow).
#pragma once

#include <cstdint>

#include "position/consolelink.h"

extern int32_t searchPollCount;  // calls of pollInputFromSearch since its last real poll

inline void pollInputFromSearch() {
  if (searchPollCount++ <= 20000) return;
  consoleLink.poll();
  searchPollCount = 0;
}
