// Hash keys: tables drawn from a fixed seed when the engine is built (the
// learn file stores keys made of them), the same in every run, and the keys
// of positions made of them.
#pragma once

#include "position/board.h"
#include "position/random.h"

struct KeyTables {
  HashKey pieceSquare[2][7][64];
  HashKey holding[2][7][17];
  HashKey ep[66];
  HashKey castle[2][2];  // [colour][0 queenside, 1 kingside]
};

namespace keydetail {

constexpr HashKey drawKey(Random& random) {
  const HashKey r1 = drawRandom(random), r2 = drawRandom(random), r3 = drawRandom(random), r4 = drawRandom(random);
  return (r1 << 48) + (r2 << 32) + (r3 << 16) + r4;
}

constexpr KeyTables drawKeyTables() {
  KeyTables keys{};
  Random random;
  seedRandom(random, 80180);
  for (int c = 0; c < 2; c++)
    for (int p = 1; p <= 6; p++)
      for (int s = 0; s < 64; s++) keys.pieceSquare[c][p][s] = drawKey(random);
  for (int c = 0; c < 2; c++)
    for (int p = 1; p <= 6; p++)
      for (int n = 0; n <= 16; n++) keys.holding[c][p][n] = drawKey(random);
  for (int e = 0; e < 66; e++) keys.ep[e] = drawKey(random);
  keys.castle[kWhite][1] = drawKey(random);
  keys.castle[kWhite][0] = drawKey(random);
  keys.castle[kBlack][1] = drawKey(random);
  keys.castle[kBlack][0] = drawKey(random);
  return keys;
}

}  // namespace keydetail

inline constexpr KeyTables kKeys = keydetail::drawKeyTables();
inline constexpr const HashKey (&pieceSquareKey)[2][7][64] = kKeys.pieceSquare;
inline constexpr const HashKey (&holdingKey)[2][7][17] = kKeys.holding;
inline constexpr const HashKey (&epKey)[66] = kKeys.ep;
inline constexpr const HashKey (&castleKey)[2][2] = kKeys.castle;

// Sets the key of the initial position on the board (a sum of piece keys,
// then the castling keys).
void computeHashKey(Board& board);

// The key a board with no pieces, no castling rights and empty hands would
// have if it were reached by moves from the initial position.
HashKey emptyBoardKey();

// The key of any position from scratch, equal to the key make and unmake
// keep for the same position reached by moves.
HashKey keyFromScratch(const Board& board);

// The part of the board's key that its hands give.
HashKey handsKey(const Board& board);
