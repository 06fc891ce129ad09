// The search's one way to the console. The search calls pollInputFromSearch
// at every node; one call in 20002 runs the poll that the front end
// installs at start-up, which hands waiting input lines to the command
// interpreter. A command taken there can end or restart the search only
// through the search's control flags (stopSearch, searchAgain, moveNow).
#pragma once

#include <cstdint>

using InputPoll = int (*)();
extern InputPoll searchInputPoll;  // polls nothing until the front end installs its poll
extern int32_t searchPollCount;    // calls of pollInputFromSearch since its last real poll

inline void pollInputFromSearch() {
  if (searchPollCount++ <= 20000) return;
  searchInputPoll();
  searchPollCount = 0;
}
