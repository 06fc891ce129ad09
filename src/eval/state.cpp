#include "eval/state.h"

ZoneLanes kingZoneLanes[2][64];
int32_t defactor;
int32_t nkfactor;
int32_t bcfactor;
