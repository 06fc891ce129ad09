#include "eval/state.h"

ZoneLanes kingZoneLanes[2][64];
EvalWeights evalWeights;
