// The one 32-bit linear congruential generator behind every random choice.
#pragma once

#include <cstdint>

void seedRandom(uint32_t seed);
int drawRandom();  // 0..32767
