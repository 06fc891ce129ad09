// State of the strong style's search: the move-ordering tables it learns
// from its own cut-offs and the per-height stack of a running search. Every
// search thread keeps its own (search/worker.h).
#pragma once

#include <cstdint>

#include "eval/network.h"
#include "position/types.h"
#include "search/records.h"

// Ordering knowledge that outlives one search: the history of quiet moves
// and drops by piece and target square, and the reply that refuted a move.
// Moves are told apart by kind (the piece, or 7 + the piece for a drop) and target square.
constexpr int kMoveKinds = 14;
struct StrongOrdering {
  int32_t history[2][2][7][64];  // [side][0 board move, 1 drop][piece][to]
  Move counterMoves[2][7][64];   // [side to reply][piece][to] of the move replied to
  // How well a move did after the opponent's last move (reply) and after
  // the side's own move before that (follow-up): [earlier kind][to][kind][to].
  int16_t replyHistory[kMoveKinds][64][kMoveKinds][64];
  int16_t followUpHistory[kMoveKinds][64][kMoveKinds][64];
};
void resetStrongOrdering(StrongOrdering& ordering);
// Between searches the history fades, so that the next position's cut-offs soon weigh more.
void ageStrongOrdering(StrongOrdering& ordering);

// What one search keeps by height: the move made there, the static score,
// the two killer moves, and the scores and losing captures of its move list.
struct StrongStack {
  Move move[kMaxHeight];  // kNoMove for a null move
  int32_t staticScore[kMaxHeight];
  Move killers[kMaxHeight][2];
  int32_t moveScores[kMaxHeight][kMaxMoves];
  Move losingCaptures[kMaxHeight][kMaxMoves];
};
void resetStrongStack(StrongStack& stack);

// The network's accumulators along the search's path, by height. Entering a
// node notes the changes of the move that led there; the accumulators of a
// height are worked out from those below only when its node is evaluated,
// so that a node cut off before its evaluation costs no update.
struct StrongNetworkStack {
  const Network* network;  // what this search evaluates with; nullptr: the hand-made evaluation
  Accumulator accumulator[kMaxHeight];
  InputChanges changes[kMaxHeight];
  bool computed[kMaxHeight];
};
// The hands or the network changed under the running search (a bughouse
// partner's piece, another network file): the path's accumulators are
// worked out afresh.
void forgetStrongAccumulators(StrongNetworkStack& stack);
