// One file's eight squares as the lanes of a vector, rank 1 in lane 0: the
// evaluations read the attack counts a file at a time this way.
#pragma once

#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "eval/weights.h"
#include "position/types.h"

inline FileLanes fileLanes(const int16_t* counts, int file) {
  FileLanes lanes;
  std::memcpy(&lanes, counts + 8 * file, sizeof lanes);
  return lanes;
}

constexpr FileLanes kRankBits = {1, 2, 4, 8, 16, 32, 64, 128};

// -1 in the lanes of the ranks whose bit is set in the file's byte, 0 elsewhere.
inline FileLanes rankLanes(Bitboard squares, int file) {
  const int16_t bits = int16_t((squares >> (8 * file)) & 0xFF);
  const FileLanes byte = {bits, bits, bits, bits, bits, bits, bits, bits};
  return (byte & kRankBits) != 0;
}

inline int laneSum(FileLanes v) {
  v += __builtin_shufflevector(v, v, 4, 5, 6, 7, 0, 1, 2, 3);
  v += __builtin_shufflevector(v, v, 2, 3, 0, 1, 4, 5, 6, 7);
  v += __builtin_shufflevector(v, v, 1, 0, 2, 3, 4, 5, 6, 7);
  return v[0];
}

// Bit r set where lane r of a lane mask is -1.
inline int laneBits(FileLanes mask) {
#ifdef __SSE2__
  return _mm_movemask_epi8(_mm_packs_epi16(__m128i(mask), _mm_setzero_si128()));
#else
  return laneSum(mask & kRankBits);
#endif
}
