#include "search/strong_state.h"

StrongOrdering strongOrdering;
StrongStack strongStack;

void resetStrongOrdering() { strongOrdering = StrongOrdering{}; }

void ageStrongOrdering() {
  for (auto& side : strongOrdering.history)
    for (auto& kind : side)
      for (auto& piece : kind)
        for (int32_t& value : piece) value /= 2;
}

void resetStrongStack() {
  for (int h = 0; h < kMaxHeight; h++) {
    strongStack.move[h] = kNoMove;
    strongStack.staticScore[h] = 0;
    strongStack.killers[h][0] = strongStack.killers[h][1] = kNoMove;
  }
}
