// What one search may use, as the front end that starts it asks for it: the
// xboard front end builds it from its settings ("sd", "st", "level", the
// analysis mode), the UCI front end from the words of "go"; the move decision
// adds the partner's pace and what it knows of the other board's clocks. Our
// board's clocks are the game's (position/game.h).
#pragma once

#include <cstdint>

#include "position/types.h"

// The most lines a search keeps apart at the root (UCI's MultiPV, the
// protocol-2 option of that name).
constexpr int kMaxLines = 64;
// Skill levels run from 0 to this, the full strength.
constexpr int kFullSkill = 20;
// A clock that nobody has told.
constexpr int32_t kClockNotTold = -1;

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
  // Bughouse: the part of our turn that the decision spent before this search
  // began (it waited, or searched before), which the game's clock does not
  // show yet; and the other board's clocks as the partner told them, or
  // kClockNotTold.
  int32_t turnSpentMs = 0;
  int32_t partnerClockMs = kClockNotTold;
  int32_t partnerOpponentClockMs = kClockNotTold;
  // Lines searched to their own scores and reported, best first, each with
  // another root move; 1 is the search of the best move alone.
  int32_t lines = 1;
  // The search ends once it has proven a mate in this many moves or fewer
  // (UCI's "go mate N"); 0 none.
  int32_t mateMoves = 0;
  // Below kFullSkill the move is picked among the near-best lines of a
  // smaller search, with a spread that grows as the level falls.
  int32_t skill = kFullSkill;
  // The root moves the search is limited to (UCI's "go searchmoves"),
  // rootMoveCount of them; 0: every legal move.
  int32_t rootMoveCount = 0;
  Move rootMoves[kMaxMoves];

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
