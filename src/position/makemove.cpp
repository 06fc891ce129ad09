#include "position/makemove.h"

#include <cstring>

#include "position/placement.h"

namespace {

constexpr bool kOn = true;
constexpr bool kOff = false;

inline void loseRight(Board& b, int color, int side) {
  if (b.castleRight[color][side]) b.hashKey ^= castleKey[color][side];
  b.castleRight[color][side] = 0;
}

inline void saveHistory(Board& b, HistoryEntry& e) {
  std::memcpy(e.castleRight, b.castleRight, sizeof e.castleRight);
  std::memcpy(e.attackCount, b.attackCount, sizeof e.attackCount);
  e.epSquare = b.epSquare;
  e.hashKey = b.hashKey;
}

inline int finishMake(Board& b, int opponent, Move move) {
  b.sideToMove = opponent;
  b.moveHistory[b.ply] = move;
  return ++b.ply;
}

template <bool Crazyhouse>
int makeVariant(Board& b, Move move) {
  const int side = b.sideToMove, opponent = otherColor(side);
  const int from = fromSquare(move), to = toSquare(move), piece = movingPiece(move);
  const int promotion = promotionPiece(move);
  const bool drop = from == kDropFrom;
  HistoryEntry& e = b.history[b.ply];
  Bitboard& newAttacks = b.newAttacks[b.ply + 1];

  if constexpr (Crazyhouse) {
    const Bitboard toMask = squareMask[to];
    e.capturedPromoted = (b.promotedBoard & toMask) != 0;
    b.promotedBoard &= ~toMask;
    if (!drop && (b.promotedBoard & squareMask[from])) b.promotedBoard ^= squareMask[from] | toMask;
  }
  saveHistory(b, e);

  if (drop) {
    newAttacks = placePiece(b, side, piece, to, kOn, kOn);
    b.hashKey ^= holdingKey[side][piece][b.holdings[side][piece]--];
    b.material += (side == kWhite ? -1 : 1) * pieceValue[piece];
    b.hashKey ^= epKey[b.epSquare] ^ epKey[kNoEpSquare];
    b.epSquare = kNoEpSquare;
    return finishMake(b, opponent, move);
  }

  if (piece == kPawn && to == b.epSquare) {
    // Bring the captured pawn onto the square passed over; then it is an ordinary capture.
    movePiece(b, opponent, kPawn, side == kWhite ? to - 1 : to + 1, to, kOn, kOn);
  }
  const int captured = e.captured = b.squares[to];

  if (captured) {
    newAttacks = ~removePiece(b, side, piece, from, kOn, kOn);
    newAttacks &= replacePiece(b, opponent, captured, side, piece, to, kOn, kOn);
    if constexpr (Crazyhouse) {
      const int gained = e.capturedPromoted ? kPawn : captured;
      b.hashKey ^= holdingKey[side][gained][++b.holdings[side][gained]];
    }
  } else {
    movePiece(b, side, piece, from, to, kOn, kOn);
  }

  if (promotion) {
    newAttacks = ~removePiece(b, side, kPawn, to, kOn, kOn);
    newAttacks &= placePiece(b, side, promotion, to, kOn, kOn);
    if constexpr (Crazyhouse) b.promotedBoard |= squareMask[to];
  }

  b.hashKey ^= epKey[b.epSquare];
  b.epSquare = kNoEpSquare;

  if (captured == kRook) {
    const int k = b.kingSquare[opponent];
    if (to == k + 24)
      loseRight(b, opponent, 1);
    else if (to == k - 32)
      loseRight(b, opponent, 0);
  }

  switch (piece) {
    case kKing:
      if (to == from + 16) movePiece(b, side, kRook, from + 24, from + 8, kOn, kOn);
      if (to == from - 16) movePiece(b, side, kRook, from - 32, from - 8, kOn, kOn);
      loseRight(b, side, 1);
      loseRight(b, side, 0);
      b.kingSquare[side] = to;
      break;
    case kRook:
      if (from == (side == kWhite ? 0 : 7)) loseRight(b, side, 0);
      if (from == (side == kWhite ? 56 : 63)) loseRight(b, side, 1);
      break;
    case kPawn:
      if (to == from + 2) b.epSquare = to - 1;
      if (to == from - 2) b.epSquare = to + 1;
      break;
  }
  b.hashKey ^= epKey[b.epSquare];
  return finishMake(b, opponent, move);
}

template <bool Crazyhouse>
void unmakeVariant(Board& b) {
  b.ply--;
  const int mover = b.sideToMove = otherColor(b.sideToMove);
  const int opponent = otherColor(mover);
  const Move m = b.moveHistory[b.ply];
  const HistoryEntry& e = b.history[b.ply];
  const int from = fromSquare(m), to = toSquare(m), piece = movingPiece(m), promotion = promotionPiece(m);

  if (from == kDropFrom) {
    removePiece(b, mover, piece, to, kOff, kOff);
    b.holdings[mover][piece]++;
    b.material += (mover == kWhite ? 1 : -1) * pieceValue[piece];
    b.epSquare = e.epSquare;
    b.hashKey = e.hashKey;
    std::memcpy(b.attackCount, e.attackCount, sizeof b.attackCount);
    return;
  }

  if (piece == kKing) {
    if (to == from + 16) movePiece(b, mover, kRook, from + 8, from + 24, kOff, kOff);
    if (to == from - 16) movePiece(b, mover, kRook, from - 8, from - 32, kOff, kOff);
    b.kingSquare[mover] = from;
  }
  if (promotion) {
    removePiece(b, mover, promotion, to, kOff, kOff);
    placePiece(b, mover, kPawn, to, kOff, kOff);
    if constexpr (Crazyhouse) b.promotedBoard ^= squareMask[to];
  }
  if constexpr (Crazyhouse) {
    if (b.promotedBoard & squareMask[to]) b.promotedBoard ^= squareMask[to] | squareMask[from];
  }
  if (e.captured) {
    replacePiece(b, mover, piece, opponent, e.captured, to, kOff, kOff);
    placePiece(b, mover, piece, from, kOff, kOff);
    if constexpr (Crazyhouse) {
      if (e.capturedPromoted) {
        b.holdings[mover][kPawn]--;
        b.promotedBoard |= squareMask[to];
      } else {
        b.holdings[mover][e.captured]--;
      }
    }
  } else {
    movePiece(b, mover, piece, to, from, kOff, kOff);
  }

  std::memcpy(b.attackCount, e.attackCount, sizeof b.attackCount);
  std::memcpy(b.castleRight, e.castleRight, sizeof b.castleRight);
  b.epSquare = e.epSquare;
  b.hashKey = e.hashKey;

  if (e.captured == kPawn && to == b.epSquare) {
    if (mover == kWhite)
      movePiece(b, kBlack, kPawn, b.epSquare, b.epSquare - 1, kOff, kOff);
    else
      movePiece(b, kWhite, kPawn, b.epSquare, b.epSquare + 1, kOff, kOff);
  }
}

}  // namespace

int makeCrazyhouse(Board& board, Move move) { return makeVariant<true>(board, move); }
void unmakeCrazyhouse(Board& board) { unmakeVariant<true>(board); }
int makeBughouse(Board& board, Move move) { return makeVariant<false>(board, move); }
void unmakeBughouse(Board& board) { unmakeVariant<false>(board); }

void makeNullMove(Board& board) {
  board.history[board.ply].epSquare = board.epSquare;
  board.sideToMove = otherColor(board.sideToMove);
  board.epSquare = kNoEpSquare;
  board.ply++;
  board.newAttacks[board.ply] = 0;
}

void unmakeNullMove(Board& board) {
  board.ply--;
  board.sideToMove = otherColor(board.sideToMove);
  board.epSquare = board.history[board.ply].epSquare;
}
