/*
 * Clears or fades the strong search's ordering tables, per-height stack and accumulator flags.
 */
#include "search/strong_state.h"

#include <cstring>

void resetStrongOrdering(StrongOrdering& ordering) { std::memset(&ordering, 0, sizeof ordering); }

// Division rounds toward zero, so 7 becomes 3 and -1 becomes 0; the counter moves are kept as they
// are.
void ageStrongOrdering(StrongOrdering& ordering) {
  for (auto& side : ordering.history)
    for (auto& kind : side)
      for (auto& piece : kind)
        for (int32_t& value : piece) value /= 2;
  for (auto* table : {&ordering.replyHistory, &ordering.followUpHistory})
    for (auto& earlierKind : *table)
      for (auto& earlierTo : earlierKind)
        for (auto& kind : earlierTo)
          for (int16_t& value : kind) value = int16_t(value / 2);
}

void resetStrongStack(StrongStack& stack) {
  for (int h = 0; h < kMaxHeight; h++) {
    stack.move[h] = kNoMove;
    stack.staticScore[h] = 0;
    stack.killers[h][0] = stack.killers[h][1] = kNoMove;
  }
}

// With no flag set, accumulatorAt finds no known height and refreshes from the board, so the stale
// accumulators can stay.
void forgetStrongAccumulators(StrongNetworkStack& stack) {
  for (bool& computed : stack.computed) computed = false;
}
