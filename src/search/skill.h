// Strength levels below the full one: a smaller search, and a pick among
// the near-best lines in which a weaker player's choice strays further from
// the best the lower the level, so that the engine plays like a weaker
// player rather than blundering at random.
#pragma once

#include <cstdint>
#include <functional>

#include "search/limits.h"

struct RootLine;

// The lines a search at a lower level keeps apart to pick from.
constexpr int kSkillLines = 4;

// The root search's iterations at the level: it stops before this one; 0
// at the full level, whose search has no such limit.
int skillIterationLimit(int level);
// How far below the best line's score a line may be and still be picked, in centipawns.
int skillSpread(int level);
// The line to play of count lines ordered best first: each line's score
// plus a random share of the spread (draw gives the random numbers), the
// highest wins; 0 at the full level.
int pickSkillLine(const RootLine* lines, int count, int level, const std::function<int()>& draw);
