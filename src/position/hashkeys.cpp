/*
 * Builds position keys from the key tables. The initial position's key adds its piece keys, while
 * moves change a key by exclusive-or, so a key made from scratch needs a correction: the initial
 * sum combined with the initial exclusive-or. For the initial position the piece keys then cancel
 * and the plain sum remains, matching computeHashKey.
 */
#include "position/hashkeys.h"

namespace {

int initialPiece(Square s) {
  constexpr int backRank[8] = {kRook, kKnight, kBishop, kQueen, kKing, kBishop, kKnight, kRook};
  const int r = rankOf(s);
  if (r == 1 || r == 6) return kPawn;
  if (r == 0 || r == 7) return backRank[fileOf(s)];
  return kEmpty;
}

// The placement part of the initial key is a sum, not an exclusive-or;
// the learn files hold keys made this way.
HashKey initialPlacementSum() {
  HashKey sum = 0;
  for (Color color : kColors)
    for (Square s = kA1; s <= kH8; ++s) {
      const int r = rankOf(s);
      const bool own = color == kWhite ? r <= 1 : r >= 6;
      if (own) sum += pieceSquareKey[color][initialPiece(s)][s];
    }
  return sum;
}

HashKey initialPlacementXor() {
  HashKey x = 0;
  for (Square s = kA1; s <= kH8; ++s)
    if (initialPiece(s)) x ^= pieceSquareKey[rankOf(s) <= 1 ? kWhite : kBlack][initialPiece(s)][s];
  return x;
}

}  // namespace

void computeHashKey(Board& board) {
  HashKey key = 0;
  for (Color color : kColors)
    for (Bitboard b = board.colorBoard[color]; b;) {
      const Square s = popLowest(b);
      key += pieceSquareKey[color][board.squares[s]][s];
    }
  board.hashKey = key ^ castleKey[kWhite][1] ^ castleKey[kWhite][0] ^ castleKey[kBlack][1] ^ castleKey[kBlack][0];
}

HashKey emptyBoardKey() { return initialPlacementSum() ^ initialPlacementXor(); }

// The en-passant term cancels to zero when no square is set, since the initial key carries none.
HashKey keyFromScratch(const Board& board) {
  HashKey key = emptyBoardKey();
  for (Square s = kA1; s <= kH8; ++s)
    if (board.squares[s]) key ^= pieceSquareKey[colorOn(board, s)][board.squares[s]][s];
  for (int c = 0; c < 2; c++)
    for (int side = 0; side < 2; side++)
      if (board.castleRight[c][side]) key ^= castleKey[c][side];
  return key ^ handsKey(board) ^ epKey[kNoEpSquare] ^ epKey[board.epSquare];
}

// A hand of n pieces contributes keys 1 to n: two pawns give key 1 ^ key 2, so dropping one only
// has to remove key 2.
HashKey handsKey(const Board& board) {
  HashKey key = 0;
  for (int c = 0; c < 2; c++)
    for (int p = kPawn; p <= kQueen; p++)
      for (int n = 1; n <= board.holdings[c][p]; n++) key ^= holdingKey[c][p][n];
  return key;
}
