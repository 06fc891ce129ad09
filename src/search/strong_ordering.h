// What the strong style's search asks of a move and keeps of its outcome:
// whether it captures, gives check or wins material, and the history, reply,
// follow-up and counter-move tables of the worker that order the quiet moves.
#pragma once

#include <cstdlib>

#include "position/attacks.h"
#include "search/worker.h"

// History scores stay within +-kHistoryLimit: each update moves a score by
// its bonus, less the share of the bonus that the score already holds.
constexpr int kHistoryLimit = 16384;

inline bool isCapture(const Board& b, Move move) {
  if (isDrop(move)) return false;
  if (b.squares[toSquare(move)]) return true;
  return movingPiece(move) == kPawn && fileOf(fromSquare(move)) != fileOf(toSquare(move));  // en passant
}

inline bool isTactical(const Board& b, Move move) { return isCapture(b, move) || promotionPiece(move) != 0; }

inline int capturedValue(const Board& b, Move move) {
  const PieceCode victim = b.squares[toSquare(move)];
  const int32_t* value = b.values->piece;
  return value[victim ? victim : kPawn] + (promotionPiece(move) ? value[promotionPiece(move)] : 0);
}

// The moved or dropped piece attacks the enemy king from its target square
// (discovered checks are not seen).
inline bool givesDirectCheck(const Board& b, Move move) {
  const Color side = b.sideToMove;
  const Square to = toSquare(move);
  const PieceCode piece = promotionPiece(move) ? promotionPiece(move) : movingPiece(move);
  const Bitboard king = squareMask[b.kingSquare[otherColor(side)]];
  if (piece == kPawn) return pawnAttacks(side, to) & king;
  return piece != kKing && (pieceAttacks(b, piece, to) & king);
}

// A quiet move's or a drop's own history.
inline int32_t& historyEntry(StrongOrdering& ordering, Color side, Move move) {
  return ordering.history[side][isDrop(move) ? 1 : 0][movingPiece(move)][toSquare(move)];
}

template <typename Score>
inline void addHistory(Score& entry, int bonus) {
  entry = Score(entry + bonus - entry * std::abs(bonus) / kHistoryLimit);
}

inline int moveKind(Move move) { return movingPiece(move) + (isDrop(move) ? 7 : 0); }

// The reply and follow-up history entries of a move at this height, or
// nullptr where the earlier move is missing (the root, a null move).
struct ContinuationEntries {
  int16_t* reply;
  int16_t* followUp;
};
inline int16_t* continuationEntry(const StrongStack& stack, int16_t (&table)[kMoveKinds][64][kMoveKinds][64],
                                  int earlierHeight, Move move) {
  if (earlierHeight < 0) return nullptr;
  const Move earlier = stack.move[earlierHeight];
  if (!isMove(earlier)) return nullptr;
  return &table[moveKind(earlier)][toSquare(earlier)][moveKind(move)][toSquare(move)];
}
inline ContinuationEntries continuationEntries(Worker& w, int height, Move move) {
  return {continuationEntry(w.strongStack, w.strongOrdering.replyHistory, height - 1, move),
          continuationEntry(w.strongStack, w.strongOrdering.followUpHistory, height - 2, move)};
}

// A quiet move's standing: its own history and how it did after the moves before it.
inline int quietHistory(Worker& w, Color side, int height, Move move) {
  const ContinuationEntries c = continuationEntries(w, height, move);
  return historyEntry(w.strongOrdering, side, move) + (c.reply ? *c.reply : 0) + (c.followUp ? *c.followUp : 0);
}

inline void addQuietHistory(Worker& w, Color side, int height, Move move, int bonus) {
  addHistory(historyEntry(w.strongOrdering, side, move), bonus);
  const ContinuationEntries c = continuationEntries(w, height, move);
  if (c.reply) addHistory(*c.reply, bonus);
  if (c.followUp) addHistory(*c.followUp, bonus);
}

inline Move* counterSlot(Worker& w, int height) {
  if (height == 0) return nullptr;
  const Move previous = w.strongStack.move[height - 1];
  if (!isMove(previous)) return nullptr;
  return &w.strongOrdering.counterMoves[w.board.sideToMove][movingPiece(previous)][toSquare(previous)];
}
