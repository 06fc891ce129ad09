/*
 * Plays and takes back moves on a Board through the placement routines. Make saves the attack
 * counts, key, balances, castling rights and en-passant square at the current ply, then updates
 * them step by step; unmake moves the pieces alone and copies the saved values back. Holdings,
 * promoted marks and king squares are not saved, so unmake reverses them itself. Moves must
 * therefore be taken back in strict reverse order, a null move by its own unmake.
 */
#include "position/makemove.h"

#include <algorithm>
#include <cstring>

#include "position/placement.h"

namespace {

constexpr Placement kAll = Placement::kUpdateAll;
constexpr Placement kPieces = Placement::kPiecesOnly;

// The key changes only while the right is still held; a second exclusive-or would put the lost
// right back into it.
inline void loseRight(Board& b, Color color, int side) {
  if (b.castleRight[color][side]) b.hashKey ^= castleKey[color][side];
  b.castleRight[color][side] = 0;
}

inline void saveHistory(Board& b, HistoryEntry& e) {
  std::memcpy(e.castleRight, b.castleRight, sizeof e.castleRight);
  std::memcpy(e.attackCount, b.attackCount, sizeof e.attackCount);
  e.epSquare = b.epSquare;
  e.hashKey = b.hashKey;
  e.material = b.material;
  e.positional = b.positional;
}

// Everything unmake does not recompute; a drop leaves the castling rights as they were.
inline void restoreFromHistory(Board& b, const HistoryEntry& e) {
  std::memcpy(b.attackCount, e.attackCount, sizeof b.attackCount);
  b.epSquare = e.epSquare;
  b.hashKey = e.hashKey;
  b.material = e.material;
  b.positional = e.positional;
}

// The move is stored under the ply it was made from, the same index as its history entry, before
// the ply goes up.
inline int finishMake(Board& b, Color opponent, Move move) {
  b.sideToMove = opponent;
  b.moveHistory[b.ply] = move;
  return ++b.ply;
}

template <bool Crazyhouse>
int makeVariant(Board& b, Move move) {
  const Color side = b.sideToMove, opponent = otherColor(side);
  const Square from = fromSquare(move), to = toSquare(move);
  const PieceCode piece = movingPiece(move), promotion = promotionPiece(move);
  const bool drop = from == kDropFrom;
  HistoryEntry& e = b.history[b.ply];
  Bitboard& newAttacks = b.newAttacks[b.ply + 1];

  if constexpr (Crazyhouse) {
    const Bitboard toMask = squareMask[to];
    e.capturedPromoted = (b.promotedBoard & toMask) != 0;
    // The target's mark is cleared first: the exclusive-or below moves the mover's mark from one
    // square to the other, and would erase it if the target's were still set.
    b.promotedBoard &= ~toMask;
    if (!drop && (b.promotedBoard & squareMask[from])) b.promotedBoard ^= squareMask[from] | toMask;
  }
  // Must come before the first placement call, which already changes the counts, key and balances.
  saveHistory(b, e);

  if (drop) {
    newAttacks = placePiece(b, side, piece, to, kAll);
    // The key removed is that of the old count: dropping one of three pawns takes out key 3 and
    // leaves keys 1 and 2.
    b.hashKey ^= holdingKey[side][piece][b.holdings[side][piece]--];
    // placePiece has just added the piece's value on the board, so taking it off the hand leaves
    // the material balance as it was.
    b.material -= handValue(b, side, piece);
    b.hashKey ^= epKey[b.epSquare] ^ epKey[kNoEpSquare];
    b.epSquare = kNoEpSquare;
    return finishMake(b, opponent, move);
  }

  // Squares are numbered up the files, so one rank is 1 and one file is 8. For e5xd6 the black
  // pawn goes from d5 (28) to d6 (29).
  if (piece == kPawn && to == b.epSquare) {
    // Bring the captured pawn onto the square passed over; then it is an ordinary capture.
    movePiece(b, opponent, kPawn, side == kWhite ? to - 1 : to + 1, to, kAll);
  }
  const PieceCode captured = b.squares[to];
  e.captured = captured;

  if (captured) {
    newAttacks = ~removePiece(b, side, piece, from, kAll);
    newAttacks &= replacePiece(b, opponent, captured, side, piece, to, kAll);
    if constexpr (Crazyhouse) {
      // A captured promoted piece enters the hand as a pawn.
      const int gained = e.capturedPromoted ? kPawn : captured;
      b.hashKey ^= holdingKey[side][gained][++b.holdings[side][gained]];
    }
  } else {
    movePiece(b, side, piece, from, to, kAll);
  }

  if (promotion) {
    newAttacks = ~removePiece(b, side, kPawn, to, kAll);
    newAttacks &= placePiece(b, side, promotion, to, kAll);
    if constexpr (Crazyhouse) b.promotedBoard |= squareMask[to];
  }

  b.hashKey ^= epKey[b.epSquare];
  b.epSquare = kNoEpSquare;

  // The offsets hold for a king on its home square: e1 is 32, h1 56 and a1 0. For a king that has
  // moved, both rights are already gone and loseRight changes nothing.
  if (captured == kRook) {
    const Square k = b.kingSquare[opponent];
    if (to == k + 24)
      loseRight(b, opponent, 1);
    else if (to == k - 32)
      loseRight(b, opponent, 0);
  }

  switch (piece) {
    case kKing:
      // Castling is recognised by the king's two-file step: from e1 (32) to g1 (48), the rook goes
      // from h1 (56) to f1 (40).
      if (to == from + 16) movePiece(b, side, kRook, from + 24, from + 8, kAll);
      if (to == from - 16) movePiece(b, side, kRook, from - 32, from - 8, kAll);
      loseRight(b, side, 1);
      loseRight(b, side, 0);
      b.kingSquare[side] = to;
      break;
    case kRook:
      if (from == (side == kWhite ? 0 : 7)) loseRight(b, side, 0);
      if (from == (side == kWhite ? 56 : 63)) loseRight(b, side, 1);
      break;
    case kPawn:
      // The en-passant square is the one passed over: e2 (33) to e4 (35) gives e3 (34). It is set
      // whether or not an enemy pawn could capture there.
      if (to == from + 2) b.epSquare = to - 1;
      if (to == from - 2) b.epSquare = to + 1;
      break;
    default: break;
  }
  b.hashKey ^= epKey[b.epSquare];
  return finishMake(b, opponent, move);
}

template <bool Crazyhouse>
void unmakeVariant(Board& b) {
  b.ply--;
  const Color mover = otherColor(b.sideToMove), opponent = otherColor(mover);
  b.sideToMove = mover;
  const Move m = b.moveHistory[b.ply];
  const HistoryEntry& e = b.history[b.ply];
  const Square from = fromSquare(m), to = toSquare(m);
  const PieceCode piece = movingPiece(m), promotion = promotionPiece(m);

  // Holdings are not in the history entry, so the piece is returned to the hand here.
  if (from == kDropFrom) {
    removePiece(b, mover, piece, to, kPieces);
    b.holdings[mover][piece]++;
    restoreFromHistory(b, e);
    return;
  }

  if (piece == kKing) {
    if (to == from + 16) movePiece(b, mover, kRook, from + 8, from + 24, kPieces);
    if (to == from - 16) movePiece(b, mover, kRook, from - 8, from - 32, kPieces);
    b.kingSquare[mover] = from;
  }
  // Turns the promoted piece back into a pawn first, so that the steps below can move `piece` back
  // as for an ordinary move.
  if (promotion) {
    removePiece(b, mover, promotion, to, kPieces);
    placePiece(b, mover, kPawn, to, kPieces);
    if constexpr (Crazyhouse) b.promotedBoard ^= squareMask[to];
  }
  if constexpr (Crazyhouse) {
    // Any mark left on the target belongs to the mover and goes back with it. This has to precede
    // the marking of a captured promoted piece on the same square below.
    if (b.promotedBoard & squareMask[to]) b.promotedBoard ^= squareMask[to] | squareMask[from];
  }
  if (e.captured) {
    replacePiece(b, mover, piece, opponent, e.captured, to, kPieces);
    placePiece(b, mover, piece, from, kPieces);
    if constexpr (Crazyhouse) {
      if (e.capturedPromoted) {
        b.holdings[mover][kPawn]--;
        b.promotedBoard |= squareMask[to];
      } else {
        b.holdings[mover][e.captured]--;
      }
    }
  } else {
    movePiece(b, mover, piece, to, from, kPieces);
  }

  // Comes before the en-passant test, which needs the square as it stood before the move.
  restoreFromHistory(b, e);
  std::memcpy(b.castleRight, e.castleRight, sizeof b.castleRight);

  // The en-passant square is empty before the move, so a pawn captured there was brought onto it
  // by make; it now returns to the square it really stood on.
  if (e.captured == kPawn && to == b.epSquare) {
    if (mover == kWhite)
      movePiece(b, kBlack, kPawn, b.epSquare, b.epSquare - 1, kPieces);
    else
      movePiece(b, kWhite, kPawn, b.epSquare, b.epSquare + 1, kPieces);
  }
}

}  // namespace

int makeCrazyhouse(Board& board, Move move) { return makeVariant<true>(board, move); }
void unmakeCrazyhouse(Board& board) { unmakeVariant<true>(board); }
int makeBughouse(Board& board, Move move) { return makeVariant<false>(board, move); }
void unmakeBughouse(Board& board) { unmakeVariant<false>(board); }

namespace {

// The null move keeps the en-passant part of the key (the search's table
// relies on it); the debug build notes the part for its Board check.
void noteNullMoveKeyDrift([[maybe_unused]] Board& board) {
#ifdef TARNWICK_DEBUG
  board.nullMoveKeyDrift ^= epKey[board.epSquare] ^ epKey[kNoEpSquare];
#endif
}

}  // namespace

// Saves only the en-passant square, as the counts, balances and hands do not change. The move
// record keeps whatever it held for this ply.
void makeNullMove(Board& board) {
  board.history[board.ply].epSquare = board.epSquare;
  noteNullMoveKeyDrift(board);
  board.sideToMove = otherColor(board.sideToMove);
  board.epSquare = kNoEpSquare;
  board.ply++;
  board.newAttacks[board.ply] = 0;
}

void unmakeNullMove(Board& board) {
  board.ply--;
  board.sideToMove = otherColor(board.sideToMove);
  board.epSquare = board.history[board.ply].epSquare;
  // Runs after the square is restored, so that it repeats the term noted by makeNullMove and
  // cancels it.
  noteNullMoveKeyDrift(board);
}

namespace {

// How much more of `piece` the hand of `color` held before the move made
// from ply k than after it: a drop of it gave one away, a crazyhouse
// capture that gained it added one; a null move changes no hand.
int handGivenAwayAtPly(const Board& b, const NullMoveMarks& nullMoves, int k, Color mover, Color color,
                       PieceCode piece) {
  const Move m = b.moveHistory[k];
  // The null-move test matters because the move and capture stored at such a ply may be left from
  // an earlier line.
  if (nullMoves.at(k) || mover != color) return 0;
  if (isDrop(m)) return movingPiece(m) == piece ? 1 : 0;
  const HistoryEntry& e = b.history[k];
  const int gained = e.capturedPromoted ? kPawn : e.captured;
  return b.crazyhouse && e.captured && gained == piece ? -1 : 0;
}

}  // namespace

// Walks back from the current hand to find its count before each earlier move. The limit is tested
// on the largest count before anything changes, so a refusal leaves the board and history intact.
bool addToHandOnPath(Board& b, Color color, PieceCode piece, const NullMoveMarks& nullMoves) {
  int countAt[kMaxPly];
  int count = b.holdings[color][piece], most = count;
  Color mover = b.sideToMove;
  for (int k = b.ply - 1; k >= 1; k--) {
    mover = otherColor(mover);
    count += handGivenAwayAtPly(b, nullMoves, k, mover, color, piece);
    countAt[k] = count;
    most = std::max(most, count);
  }
  if (most >= kMaxHolding) return false;
  addToHolding(b, color, piece, true);
  // Every ply above held the piece too: the key and the balance each saved
  // for its unmake count it.
  const int value = handValue(b, color, piece);
  for (int k = 1; k < b.ply; k++) {
    HistoryEntry& e = b.history[k];
    // With two pawns in hand now and one dropped from ply 3, the count there was 3, so that entry
    // gains key 4, while later entries gain key 3.
    e.hashKey ^= holdingKey[color][piece][countAt[k] + 1];
    e.material += value;
  }
  return true;
}
