#include "search/strong_state.h"

#include <cstring>

thread_local constinit StrongOrdering strongOrdering{};
thread_local constinit StrongStack strongStack{};

void resetStrongOrdering() { std::memset(&strongOrdering, 0, sizeof strongOrdering); }

void ageStrongOrdering() {
  for (auto& side : strongOrdering.history)
    for (auto& kind : side)
      for (auto& piece : kind)
        for (int32_t& value : piece) value /= 2;
  for (auto* table : {&strongOrdering.replyHistory, &strongOrdering.followUpHistory})
    for (auto& earlierKind : *table)
      for (auto& earlierTo : earlierKind)
        for (auto& kind : earlierTo)
          for (int16_t& value : kind) value = int16_t(value / 2);
}

void resetStrongStack() {
  for (int h = 0; h < kMaxHeight; h++) {
    strongStack.move[h] = kNoMove;
    strongStack.staticScore[h] = 0;
    strongStack.killers[h][0] = strongStack.killers[h][1] = kNoMove;
  }
}
