#include "search/strong_search.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "eval/network.h"
#include "eval/strong_eval.h"
#include "eval/weights.h"
#include "movegen/evasions.h"
#include "movegen/exchange.h"
#include "movegen/legal.h"
#include "movegen/movegen.h"
#include "position/attacks.h"
#include "position/consolelink.h"
#include "position/game.h"
#include "position/makemove.h"
#include "search/move_picker.h"
#include "search/poll.h"
#include "search/records.h"
#include "search/search.h"
#include "search/strong_ordering.h"
#include "search/strong_state.h"
#include "search/trans.h"
#include "search/worker.h"

namespace {

// Reductions of late quiet moves, in quarter plies, by remaining plies and move number.
struct ReductionTable {
  int8_t value[64][64];
  ReductionTable() {
    for (int d = 1; d < 64; d++)
      for (int m = 1; m < 64; m++) value[d][m] = int8_t(kPly * std::log(d) * std::log(m) / 2.0);
  }
};
const ReductionTable kReductions;

inline int lateMoveReduction(int depth, int moveNumber) {
  return kReductions.value[std::min(depth / kPly, 63)][std::min(moveNumber, 63)];
}

// Quiet moves searched at most, by remaining plies, before the rest are pruned.
inline int lateMoveLimit(int depth, bool improving) {
  const int plies = depth / kPly;
  return (3 + plies * plies) * (improving ? 2 : 1);
}

constexpr int kFutilityMargin = 90;  // centipawns a remaining ply
constexpr int kRazorMargin = 240;
constexpr int kDeltaMargin = 150;  // quiescence: a capture that cannot lift the score this near alpha is skipped

// --- the evaluation: the network, or the hand-made one ------------------------

// A network's score stays far from the mate scores.
constexpr int kNetworkScoreLimit = kMateBand / 2;

// The node at this height has just been reached by a move (or a null move).
// Every path of the tree begins at height 1, whose move the root made: there
// the search takes the network in force and its accumulators start afresh.
inline void enterNode(Worker& w, int height) {
  StrongNetworkStack& n = w.network;
  if (height <= 1) {
    n.network = strongNetwork(*w.evalContext.networks, w.board.crazyhouse);
    n.computed[0] = n.computed[height] = false;
    return;
  }
  if (!n.network) return;
  InputChanges& changes = n.changes[height];
  if (w.nullMoveAt[height - 1])
    changes.added = changes.removed = 0;
  else
    recordLastMoveChanges(w.board, changes);
  n.computed[height] = false;
}

// A network's score, far from the mate scores, and in bughouse with the
// hand-made evaluation's terms for the partner's hands and wishes.
int withTeamTerms(const Board& b, const EvalContext& context, int score) {
  if (!b.crazyhouse) score += strongTeamTerms(b, context);
  return std::clamp(score, -kNetworkScoreLimit, kNetworkScoreLimit);
}

// The accumulators of this height, from the nearest height below whose are
// known and the changes of the moves since, or else from the board.
const Accumulator& accumulatorAt(Worker& w, int height) {
  StrongNetworkStack& n = w.network;
  int known = height;
  while (known > 0 && !n.computed[known]) known--;
  if (!n.computed[known]) {
    refreshAccumulator(*n.network, w.board, n.accumulator[height]);
  } else {
    for (int h = known + 1; h <= height; h++) {
      applyInputChanges(*n.network, n.accumulator[h - 1], n.changes[h], n.accumulator[h]);
      n.computed[h] = true;
    }
  }
  n.computed[height] = true;
  return n.accumulator[height];
}

int staticEvaluation(Worker& w, int height) {
  const Network* network = w.network.network;
  if (!network) return strongEval(w.board, w.evalContext);
  const int score = networkScore(*network, accumulatorAt(w, height), w.board.sideToMove);
  return withTeamTerms(w.board, w.evalContext, score);
}

}  // namespace

int strongStaticScore(const Board& board, const EvalContext& context) {
  const Network* network = strongNetwork(*context.networks, board.crazyhouse);
  if (!network) return strongEval(board, context);
  Accumulator accumulator;
  refreshAccumulator(*network, board, accumulator);
  return withTeamTerms(board, context, networkScore(*network, accumulator, board.sideToMove));
}

namespace {

// A check by a piece the defender cannot take for nothing is followed a
// whole ply further, any other check half a ply (after the move, on its target).
inline int checkExtension(const Board& b, Square to) {
  const bool safe = !b.attackCount[b.sideToMove][to] || b.attackCount[otherColor(b.sideToMove)][to];
  return safe ? kPly : kPly / 2;
}

inline bool ownKingLeftAttacked(const Board& b) { return isInCheck(b, otherColor(b.sideToMove)); }

// The side to move has more than pawns on the board or anything in hand:
// a null move then rarely passes up the only way forward.
inline bool hasPiecesToPlay(const Board& b) {
  const Color side = b.sideToMove;
  const Bitboard pawnsAndKing = b.pieceBoard[kPawn] | b.pieceBoard[kKing];
  if (b.colorBoard[side] & ~pawnsAndKing) return true;
  for (int piece = kPawn; piece <= kQueen; piece++)
    if (b.holdings[side][piece]) return true;
  return false;
}

inline void recordLine(Worker& w, int height, Move move) {
  const int k = w.pvLength[height + 1];
  w.pvTable[height][0] = move;
  std::copy(w.pvTable[height + 1], w.pvTable[height + 1] + k, w.pvTable[height] + 1);
  w.pvLength[height] = k + 1;
}

// A quiet move caused a cut-off: it becomes a killer and the counter move,
// its history rises and that of the quiet moves tried before it falls.
void rewardCutoff(Worker& w, Move move, int height, int depth, const Move* tried, int triedCount) {
  const Color side = w.board.sideToMove;
  const int bonus = std::min(depth * depth / 4, 1600);
  addQuietHistory(w, side, height, move, bonus);
  for (int i = 0; i < triedCount; i++) addQuietHistory(w, side, height, tried[i], -bonus);
  Move* killers = w.strongStack.killers[height];
  if (killers[0] != move) {
    killers[1] = killers[0];
    killers[0] = move;
  }
  if (Move* counter = counterSlot(w, height)) *counter = move;
}

// How far back a repetition is looked for: in crazyhouse no move is for
// good (a captured piece may be dropped back), so only the distance bounds the look.
constexpr int kRepetitionReach = 48;

// The position stood on the board before with the same side to move, since
// the last null move of the search: the game may be drawn by repeating.
bool repeatsEarlierPosition(const Worker& w, int height) {
  const Board& b = w.board;
  const int oldest = std::max(1, b.ply - kRepetitionReach);
  for (int k = b.ply - 2, h = height - 2; k >= oldest; k -= 2, h -= 2) {
    // The moves from ply k on are those made at heights h and h + 1, if they lie in the search.
    if (h + 1 >= 0 && !isMove(w.strongStack.move[h + 1])) return false;
    if (h >= 0 && !isMove(w.strongStack.move[h])) return false;
    if (b.history[k].hashKey == b.hashKey) return true;
  }
  return false;
}

// The table's answer for this node, if its depth and bound settle it.
bool tableCutoff(const TransEntry& entry, int depth, int alpha, int beta) {
  if (entry.depth < depth) return false;
  switch (entryBound(entry)) {
    case kBoundExact: return true;
    case kBoundLower: return entry.score >= beta;
    default: return entry.score <= alpha;
  }
}

// A mate score comes one move nearer the root at every node it passes.
inline int towardsRoot(int score) { return score <= -kMateBand ? score + 10 : score; }

int nullMoveSearch(Worker& w, int beta, int depth, int height, bool cutNode) {
  Board& b = w.board;
  const int reduction = 3 * kPly + depth / 4;
  w.strongStack.move[height] = kNoMove;
  w.nullMoveAt[height] = 1;
  makeNullMove(b);
  const int score = -strongSearch(w, -beta, 1 - beta, depth - reduction, height + 1, !cutNode);
  unmakeNullMove(b);
  w.nullMoveAt[height] = 0;
  return score;
}

}  // namespace

int strongSearch(Worker& w, int alpha, int beta, int depth, int height, bool cutNode) {
  Board& b = w.board;
  w.pvLength[height] = 0;
  if (depth < kPly) return strongQuiesce(w, alpha, beta, height, true);
  enterNode(w, height);
  pollInputFromSearch(w);
  w.counters.searchCount++;
  if (w.control.stopSearch) return 0;
  w.root.selDepth = std::max(w.root.selDepth, height);
  if (height >= kMaxHeight - 2) return staticEvaluation(w, height);
  if (repeatsEarlierPosition(w, height)) return 0;
  const bool pvNode = beta - alpha > 1;
  const int alpha0 = alpha;

  Move tableMove = kNoMove;
  if (const std::optional<TransEntry> entry = probeTrans(*w.table, b)) {
    w.counters.ttHits++;
    if (isPseudoLegalMove(b, entry->move)) tableMove = entry->move;
    if (!pvNode && tableCutoff(*entry, depth, alpha, beta)) return entry->score;
  }

  const bool inCheck = isInCheck(b, b.sideToMove);
  const int staticScore = inCheck ? -kInfinity : staticEvaluation(w, height);
  w.strongStack.staticScore[height] = staticScore;
  const bool improving = !inCheck && height >= 2 && staticScore > w.strongStack.staticScore[height - 2];
  w.strongStack.killers[height + 1][0] = w.strongStack.killers[height + 1][1] = kNoMove;

  if (!inCheck && !pvNode && std::abs(beta) < kMateBand) {
    // Far below alpha near the leaves: only a capture could help.
    if (depth <= 2 * kPly && staticScore + kRazorMargin * depth / kPly < alpha) {
      const int score = strongQuiesce(w, alpha, alpha + 1, height, true);
      if (score <= alpha) return score;
    }
    // Far above beta near the leaves: the opponent's move cannot bring it down.
    if (depth <= 6 * kPly && staticScore - kFutilityMargin * depth / kPly * (improving ? 1 : 2) / 2 >= beta)
      return staticScore;
    if (depth >= 2 * kPly && staticScore >= beta && height > 0 && isMove(w.strongStack.move[height - 1]) &&
        hasPiecesToPlay(b)) {
      const int score = nullMoveSearch(w, beta, depth, height, cutNode);
      if (w.control.stopSearch) return 0;
      if (score >= beta) return score >= kMateBand ? beta : score;
    }
  }
  // Without a move from the table a deep node is searched a ply less.
  if (!isMove(tableMove) && depth >= 4 * kPly && (pvNode || cutNode)) depth -= kPly;

  MovePicker picker(w, height, tableMove, inCheck);
  Move tried[64];
  int triedCount = 0, moveCount = 0;
  int best = -kInfinity;
  Move bestMove = kNoMove;
  for (Move move = picker.next(); isMove(move); move = picker.next()) {
    const bool quiet = !isTactical(b, move);
    if (height > 0 && best > -kMateBand && !inCheck) {
      if (quiet && givesDirectCheck(b, move)) {
        if (depth <= 8 * kPly && staticExchange(b, b.sideToMove, move) < -50 * depth / kPly) continue;
      } else if (quiet) {
        if (moveCount >= lateMoveLimit(depth, improving) && depth <= 8 * kPly) {
          picker.keepOnlyQuietChecks();
          continue;
        }
        const int reducedDepth = std::max(depth - lateMoveReduction(depth, moveCount), 0);
        if (reducedDepth <= 6 * kPly && staticScore + kFutilityMargin * (1 + reducedDepth / kPly) <= alpha) {
          picker.keepOnlyQuietChecks();
          continue;
        }
        if (depth <= 8 * kPly && staticExchange(b, b.sideToMove, move) < -25 * depth / kPly) continue;
      } else if (depth <= 6 * kPly && b.squares[toSquare(move)] &&
                 staticExchange(b, b.sideToMove, move) < -100 * depth / kPly) {
        continue;
      }
    }
    makeMove(b, move);
    if (ownKingLeftAttacked(b)) {
      unmakeMove(b);
      continue;
    }
    prefetchTrans(*w.table, b);
    moveCount++;
    const bool givesCheck = isInCheck(b, b.sideToMove);
    const int extension = givesCheck && height < 2 * w.control.iteration ? checkExtension(b, toSquare(move)) : 0;
    const int newDepth = depth - kPly + extension;
    w.strongStack.move[height] = move;
    int score;
    if (moveCount == 1) {
      score = -strongSearch(w, -beta, -alpha, newDepth, height + 1, !pvNode && !cutNode);
    } else {
      int reduction = 0;
      if (depth >= 3 * kPly && quiet) {
        reduction = lateMoveReduction(depth, moveCount);
        if (!pvNode) reduction += kPly / 2;
        if (cutNode) reduction += kPly;
        if (improving) reduction -= kPly / 2;
        if (givesCheck) reduction -= kPly;
        if (move == w.strongStack.killers[height][0] || move == w.strongStack.killers[height][1]) reduction -= kPly;
        reduction -= quietHistory(w, otherColor(b.sideToMove), height, move) * kPly / 16384;
        reduction = std::clamp(reduction, 0, newDepth - kPly);
      }
      score = -strongSearch(w, -alpha - 1, -alpha, newDepth - reduction, height + 1, true);
      if (score > alpha && reduction > 0) score = -strongSearch(w, -alpha - 1, -alpha, newDepth, height + 1, !cutNode);
      if (score > alpha && score < beta) score = -strongSearch(w, -beta, -alpha, newDepth, height + 1, false);
    }
    unmakeMove(b);
    if (w.control.stopSearch) return 0;
    if (score > best) {
      best = score;
      if (score > alpha) {
        bestMove = move;
        alpha = score;
        recordLine(w, height, move);
        if (score >= beta) break;
      }
    }
    if (quiet && triedCount < 64) tried[triedCount++] = move;
  }

  if (moveCount == 0) best = scoreWithoutMoves(b, w.evalContext);
  best = towardsRoot(best);
  if (best >= beta && isMove(bestMove) && !isTactical(b, bestMove))
    rewardCutoff(w, bestMove, height, depth, tried, triedCount);
  w.counters.ttFills += storeTrans(*w.table, b, depth, bestMove, best, alpha0, beta);
  return best;
}

int strongQuiesce(Worker& w, int alpha, int beta, int height, bool withChecks) {
  Board& b = w.board;
  w.pvLength[height] = 0;
  enterNode(w, height);
  pollInputFromSearch(w);
  w.counters.quiesceCount++;
  if (w.control.stopSearch) return 0;
  w.root.selDepth = std::max(w.root.selDepth, height);
  if (height >= kMaxHeight - 1) return staticEvaluation(w, height);
  if (const std::optional<TransEntry> entry = probeTrans(*w.table, b); entry && tableCutoff(*entry, 0, alpha, beta))
    return entry->score;
  const bool inCheck = isInCheck(b, b.sideToMove);
  int best = -kInfinity;
  if (!inCheck) {
    best = staticEvaluation(w, height);
    if (best >= beta) return best;
    alpha = std::max(alpha, best);
  }
  const int standPat = best;
  Move* list = w.moveStack[height];
  int32_t* scores = w.strongStack.moveScores[height];
  int count = 0;
  if (inCheck) {
    count = generateEvasionCaptures(b, list);
    count += generateEvasionBlocks(b, list + count);
    for (int i = 0; i < count; i++) scores[i] = isCapture(b, list[i]) ? capturedValue(b, list[i]) : 0;
  } else {
    const int generated = generateCaptures(b, list);
    for (int i = 0; i < generated; i++) {
      const Move m = list[i];
      if (!promotionPiece(m) && standPat + capturedValue(b, m) + kDeltaMargin <= alpha) continue;
      if (b.squares[toSquare(m)] && staticExchange(b, b.sideToMove, m) < 0) continue;
      list[count] = m;
      scores[count++] = capturedValue(b, m) * 8 - b.values->piece[movingPiece(m)];
    }
    // On its first ply the quiescence also tries the checks from next to the
    // king that are defended or answered by the king alone, after the captures.
    if (withChecks) {
      const int checks = generateContactChecks(b, list + count);
      for (int i = count; i < count + checks; i++) scores[i] = -kInfinity;
      count += checks;
    }
  }
  int legal = 0;
  for (int i = 0; i < count; i++) {
    int pick = i;
    for (int j = i + 1; j < count; j++)
      if (scores[j] > scores[pick]) pick = j;
    std::swap(list[i], list[pick]);
    std::swap(scores[i], scores[pick]);
    makeMove(b, list[i]);
    if (ownKingLeftAttacked(b)) {
      unmakeMove(b);
      continue;
    }
    legal++;
    const int score = -strongQuiesce(w, -beta, -alpha, height + 1, false);
    unmakeMove(b);
    if (w.control.stopSearch) return 0;
    if (score > best) {
      best = score;
      if (score > alpha) {
        alpha = score;
        if (score >= beta) break;
      }
    }
  }
  if (inCheck && legal == 0) best = scoreWithoutMoves(b, w.evalContext);
  return towardsRoot(best);
}
