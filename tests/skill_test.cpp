// The pick of a lower strength level among the near-best lines.
#include "search/skill.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "search/records.h"
#include "search/scores.h"

namespace {

// A generator of the engine's range (0..32767) with a seed of its own, so
// that the picks of a case do not depend on the cases before it.
uint32_t seed;
int draw() {
  seed = seed * 1103515245u + 12345u;
  return int((seed >> 16) & 0x7FFF);
}

std::set<int> picksOf(const std::vector<int>& scores, int level, int draws = 400) {
  std::vector<RootLine> lines(scores.size());
  for (size_t i = 0; i < scores.size(); i++) lines[i] = {scores[i], 1, {}};
  seed = 26;
  std::set<int> picked;
  for (int i = 0; i < draws; i++) picked.insert(pickSkillLine(lines.data(), int(lines.size()), level, draw));
  return picked;
}

TEST(SkillLevel, ThePickStraysWithinTheLevelsSpreadAndNeverGivesAwayAMate) {
  struct Case {
    std::vector<int> scores;  // best first
    int level;
    std::set<int> picked;  // every line picked in 400 draws, and none else
  };
  const Case cases[] = {
      {{100, 95, 90, 85}, kFullSkill, {0}},  // the full level plays the best line
      {{100, 95, 90, 85}, 0, {0, 1, 2, 3}},
      {{100, 95, 70, 60}, 19, {0, 1}},        // 15 centipawns at level 19
      {{100, 50, -100, -400}, 0, {0, 1, 2}},  // 300 at level 0
      {{100, 95, 90}, 10, {0, 1, 2}},
      {{100, -50}, 10, {0}},                              // 150 at level 10
      {{kMateScore - 30, 400, 390}, 0, {0}},              // a mate found is played
      {{kMated + 90, kMated + 50, kMated + 30}, 0, {0}},  // the longest way to be mated
      {{-20, kMated + 10}, 0, {0}},                       // no line into a mate
      {{7}, 0, {0}},
  };
  for (const Case& c : cases) EXPECT_EQ(picksOf(c.scores, c.level), c.picked) << "level " << c.level;
}

TEST(SkillLevel, LowerLevelsSearchLessAndStrayFurther) {
  EXPECT_EQ(skillIterationLimit(kFullSkill), 0);
  EXPECT_EQ(skillSpread(kFullSkill), 0);
  for (int level = 1; level < kFullSkill; level++) {
    EXPECT_GE(skillIterationLimit(level), skillIterationLimit(level - 1)) << level;
    EXPECT_LT(skillSpread(level), skillSpread(level - 1)) << level;
  }
  EXPECT_GE(skillIterationLimit(0), 2);  // at least one ply below the root
}

}  // namespace
