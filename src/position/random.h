// The 32-bit linear congruential generator behind every random choice. Each
// engine draws from its own; the hash keys come from one of their own, with
// a fixed seed.
#pragma once

#include <cstdint>

struct Random {
  uint32_t state = 0;
};

constexpr void seedRandom(Random& random, uint32_t seed) { random.state = seed; }

constexpr int drawRandom(Random& random) {  // 0..32767
  random.state = random.state * 214013u + 2531011u;
  return int((random.state >> 16) & 0x7FFF);
}
