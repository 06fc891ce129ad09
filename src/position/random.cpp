/*
 * Each draw advances randomState modulo 2^32 and returns bits 16 to 30.
 */
#include "position/random.h"

#include "position/state.h"

void seedRandom(uint32_t seed) { randomState = seed; }

int drawRandom() {
  randomState = randomState * 214013u + 2531011u;
  return int((randomState >> 16) & 0x7FFF);
}
