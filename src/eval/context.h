// What the evaluations read besides the board: the weights of the default
// evaluation's terms and its king zones, the strong style's network, and in bughouse what the partner conversation
// makes of the hands and of the pieces on our board, seen from the engine's colour. The records are read as they stand
// at every evaluation: a command taken in the middle of a search (a partner's "sitting", a "bcfactor") counts at once.
#pragma once

#include <cstdint>

#include "eval/weights.h"
#include "position/types.h"

// While the partner sits or has told us to go on, the pieces a hand lacks
// count for nothing: none will come, or none is waited for.
struct HandsOutlook {
  int32_t partnerSitting = 0;  // the partner sits: no pieces will come to this board
  int32_t partnerSaidGo = 0;   // make one move without assuming pieces for the opponent
};

// What the team's wishes make each piece on our board and in our hands worth
// to the strong evaluation: each enemy piece costs us `gain` (taking it is
// worth that), each of ours `loss`; active when any is not 0.
struct WishValues {
  int32_t active = 0;
  int32_t gain[7] = {};
  int32_t loss[7] = {};
};

struct NetworkChoice;  // eval/network.h

struct EvalContext {
  const EvalWeights* weights;
  const KingZones* zones;
  const HandsOutlook* hands;
  const WishValues* wishes;
  Color engineColor;
  const NetworkChoice* networks;  // the strong style's network
};
