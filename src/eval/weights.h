// The weights of the default evaluation's terms and the king zones it reads
// the attack counts in. Each engine has its own; the piece values and
// piece-square tables it builds with them are its boards' (position/balances.h).
#pragma once

#include <cstdint>

#include "position/types.h"

// One file's eight squares, rank 1 in lane 0: attack counts, or lane masks
// that are -1 on the squares of a set and 0 elsewhere.
using FileLanes = int16_t __attribute__((vector_size(16)));

// A king's zone as lane masks on its consecutive files: at most three, or
// four on the last rank, where the zone wraps onto the next file. `poor`
// marks the zone squares the king would not want to stand on: their
// piece-square value is more than 10 below that of the king's own square.
struct ZoneLanes {
  FileLanes zone[4];
  FileLanes poor[4];
  int32_t firstFile;
  int32_t files;
};
struct KingZones {
  ZoneLanes lanes[2][64];  // [colour][king square]
};

struct EvalWeights {
  int32_t defactor = 0;  // scale of the piece-square tables, applied when they are built
  int32_t nkfactor = 0;  // weight of king danger
  int32_t bcfactor = 0;  // weight of board control
};
