/*
 * Holds the evaluation's shared tables and supplies the context for callers that pass none.
 */
#include "eval/state.h"

#include "eval/context.h"

ZoneLanes kingZoneLanes[2][64];
EvalWeights evalWeights;

EvalContext defaultEvalContext() {
  static const HandsOutlook noTalk;
  static const WishValues noWishes;
  return {&evalWeights, &noTalk, &noWishes, kWhite};
}
