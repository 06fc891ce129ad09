#include "search/skill.h"

#include "search/records.h"
#include "search/scores.h"

namespace {

// At level 0 the search goes one ply deep; every two levels add a ply.
constexpr int kFirstLimitedIteration = 3;
// What the pick may give away per level below the full one.
constexpr int kSpreadPerLevel = 15;

}  // namespace

int skillIterationLimit(int level) { return level >= kFullSkill ? 0 : kFirstLimitedIteration + level / 2; }

int skillSpread(int level) { return level >= kFullSkill ? 0 : (kFullSkill - level) * kSpreadPerLevel; }

int pickSkillLine(const RootLine* lines, int count, int level, const std::function<int()>& draw) {
  const int spread = skillSpread(level);
  // A mate found is played.
  if (spread == 0 || count < 2 || lines[0].score > kMateBand) return 0;
  int picked = 0, pickedValue = 0;
  for (int i = 0; i < count; i++) {
    if (i > 0 && lines[i].score < -kMateBand) continue;  // a line that is mated is never picked
    const int value = lines[i].score + draw() % spread;
    if (i == 0 || value > pickedValue) {
      picked = i;
      pickedValue = value;
    }
  }
  return picked;
}
