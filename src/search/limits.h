// What one search may use, as the front end that starts it asks for it: the
// xboard front end builds it from its settings ("sd", "st", "level", the
// analysis mode), the UCI front end from the words of "go"; the move decision
// adds the partner's pace. The clocks are the game's (position/game.h).
#pragma once

#include <cstdint>

struct SearchLimits {
  int32_t depth = 0;            // iterations: the search stops before this one ("sd"); 0 none
  int64_t nodes = 0;            // the search stops once this many nodes are searched; 0 none
  int32_t moveTimeMs = 0;       // the most the move may take ("st", "movetime"); 0 none
  int32_t movesPerSession = 0;  // moves until the clock is refilled; 0 the whole game on one clock
  int32_t incrementMs = 0;      // what the engine's clock gains with every move
  bool infinite = false;        // analysis: no time limit, no stop at a decided score
  bool ponder = false;          // UCI's "go ponder": as infinite until "ponderhit"
  // Bughouse: the partner asked for fast moves, or sits mated by force: the
  // budgets from the clock are halved.
  bool partnerWantsFast = false;

  bool analysis() const { return infinite || ponder; }
};

// Where a decision that may search several times takes the limits of each
// search it begins: the front end's settings as they stand then, for a
// command taken during the decision may have changed them.
class LimitsSource {
 public:
  virtual SearchLimits searchLimits() const = 0;

 protected:
  ~LimitsSource() = default;
};
