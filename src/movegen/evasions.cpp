#include "movegen/evasions.h"

#include "movegen/movegen.h"
#include "position/attacks.h"
#include "position/placement.h"

namespace {

inline int endList(Move* start, Move* cursor) {
  *cursor = asNoMove(*cursor);
  return int(cursor - start);
}

// Squares that only the enemy king defends and that the side to move already attacks.
inline Bitboard supportedKingOnly(const Board& b, Color side, Bitboard candidates) {
  Bitboard result = 0;
  for (Bitboard c = candidates; c;) {
    const Square t = popLowest(c);
    if (b.attackCount[side][t] && b.attackCount[otherColor(side)][t] == 1) result |= squareMask[t];
  }
  return result;
}

inline Bitboard unguarded(const Board& b, Color side, Bitboard candidates) {
  Bitboard result = 0;
  for (Bitboard c = candidates; c;) {
    const Square t = popLowest(c);
    if (!b.attackCount[otherColor(side)][t]) result |= squareMask[t];
  }
  return result;
}

// A piece fails when lifting it would let the enemy's sliders reach the king.
inline bool isPinned(Board& b, Color side, Square m) {
  const PieceCode piece = b.squares[m];
  clearBits(b, side, piece, m);
  const bool pinned = (attacksThrough(b, otherColor(side), m) & squareMask[b.kingSquare[side]]) != 0;
  setBits(b, side, piece, m);
  return pinned;
}

inline void safeKingSteps(const Board& b, Move*& cursor, Color side, Bitboard targets) {
  const Square k = b.kingSquare[side];
  const int16_t* enemyCount = b.attackCount[otherColor(side)];
  for (Bitboard t = kingAttacks[k] & targets; t;) {
    const Square s = popLowest(t);
    if (!enemyCount[s]) *cursor++ = makeMoveWord(k, s, kKing);
  }
}

inline Bitboard checkersOf(const Board& b, Color side) {
  return attackersOf(b, b.kingSquare[side]) & b.colorBoard[otherColor(side)];
}

}  // namespace

int generateContactChecks(const Board& b, Move* list) {
  Move* cursor = list;
  const Color side = b.sideToMove;
  const Square ek = b.kingSquare[otherColor(side)];
  const Bitboard empty = ~occupied(b);
  const Bitboard own = b.colorBoard[side];
  const Bitboard queenSquares = supportedKingOnly(b, side, contactSquares(kQueen, ek) & empty);
  const Bitboard rookSquares = supportedKingOnly(b, side, contactSquares(kRook, ek) & empty);
  const Bitboard bishopSquares = supportedKingOnly(b, side, contactSquares(kBishop, ek) & empty);
  const Bitboard knightSquares = unguarded(b, side, knightAttacks[ek] & empty);
  auto boardMoves = [&](PieceCode piece, Bitboard targets) {
    for (Bitboard p = b.pieceBoard[piece] & own; p;) {
      const Square m = popLowest(p);
      emitMoves(cursor, m, piece, targets & pieceAttacks(b, piece, m));
    }
  };
  boardMoves(kQueen, queenSquares);
  boardMoves(kRook, rookSquares);
  boardMoves(kKnight, knightSquares);
  boardMoves(kBishop, bishopSquares);
  const int32_t* hand = b.holdings[side];
  if (hand[kQueen]) emitMoves(cursor, kDropFrom, kQueen, queenSquares);
  if (hand[kRook]) emitMoves(cursor, kDropFrom, kRook, rookSquares);
  if (hand[kKnight]) emitMoves(cursor, kDropFrom, kKnight, knightSquares);
  if (hand[kBishop]) emitMoves(cursor, kDropFrom, kBishop, bishopSquares);
  if (hand[kPawn])
    emitMoves(cursor, kDropFrom, kPawn,
              supportedKingOnly(b, side, pawnAttacks(otherColor(side), ek) & empty & kRanks2To7));
  return endList(list, cursor);
}

int generateEvasionCaptures(Board& b, Move* list) {
  Move* cursor = list;
  const Color side = b.sideToMove;
  const Bitboard checkers = checkersOf(b, side);
  if (popCount(checkers) == 1) {
    const Square x = lowestSquare(checkers);
    const Bitboard capturers = attackersOf(b, x) & b.colorBoard[side];
    if (squareMask[x] & (kRank1 | kRank8)) {
      for (Bitboard a = capturers & ~b.pieceBoard[kPawn]; a;) {
        const Square m = popLowest(a);
        if (!isPinned(b, side, m)) *cursor++ = makeMoveWord(m, x, b.squares[m]);
      }
      for (Bitboard a = capturers & b.pieceBoard[kPawn]; a;) {
        const Square m = popLowest(a);
        if (isPinned(b, side, m)) continue;
        *cursor++ = makeMoveWord(m, x, kPawn, kQueen);
        *cursor++ = makeMoveWord(m, x, kPawn, kKnight);
      }
    } else {
      for (Bitboard a = capturers; a;) {
        const Square m = popLowest(a);
        if (!isPinned(b, side, m)) *cursor++ = makeMoveWord(m, x, b.squares[m]);
      }
      // A checking pawn that has just advanced two squares can also be taken en passant.
      const Square ep = b.epSquare;
      if (ep != kNoEpSquare && b.squares[x] == kPawn && x == (side == kWhite ? ep - 1 : ep + 1)) {
        for (Bitboard a = pawnAttacks(otherColor(side), ep) & b.pieceBoard[kPawn] & b.colorBoard[side]; a;) {
          const Square m = popLowest(a);
          if (!isPinned(b, side, m)) *cursor++ = makeMoveWord(m, ep, kPawn);
        }
      }
    }
  }
  safeKingSteps(b, cursor, side, b.colorBoard[otherColor(side)]);
  return endList(list, cursor);
}

int generateEvasionBlocks(const Board& b, Move* list) {
  Move* cursor = list;
  const Color side = b.sideToMove;
  const Square k = b.kingSquare[side];
  const Bitboard checkers = checkersOf(b, side);
  if (popCount(checkers) == 1) {
    const Square x = lowestSquare(checkers);
    const Bitboard between = pathTo[k][x] & ~squareMask[x];
    const Bitboard own = b.colorBoard[side];
    for (PieceCode piece : {kKnight, kBishop, kRook, kQueen})
      for (Bitboard p = b.pieceBoard[piece] & own; p;) {
        const Square m = popLowest(p);
        emitMoves(cursor, m, piece, pieceAttacks(b, piece, m) & between);
      }
    const Bitboard lastRank = side == kWhite ? kRank8 : kRank1;
    pawnMoves(b, cursor, side, between & ~lastRank, kEmpty);
    pawnMoves(b, cursor, side, between & lastRank, kQueen);
    pawnMoves(b, cursor, side, between & lastRank, kKnight);
    const int32_t* hand = b.holdings[side];
    if (hand[kPawn] > 0) emitMoves(cursor, kDropFrom, kPawn, between & kRanks2To7);
    for (PieceCode piece : {kRook, kKnight, kBishop, kQueen})
      if (hand[piece] > 0) emitMoves(cursor, kDropFrom, piece, between);
  }
  safeKingSteps(b, cursor, side, ~occupied(b));
  return endList(list, cursor);
}
