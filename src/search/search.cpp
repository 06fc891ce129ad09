/*
 * Recursive alpha-beta search that makes and unmakes moves on the worker's own board. A node polls
 * for input, consults the transposition table, then takes one of four ways: evasions when in
 * check, quiescence when little depth is left, a null move and then every kind of move when much
 * is left, or forcing moves only in between. Legality is settled one ply later, where the child
 * notices a king left in check. Move lists, lines and capture gains sit in worker arrays indexed
 * by height, so a child does not overwrite its parent's.
 */
#include "search/search.h"

#include <algorithm>

#include "eval/eval.h"
#include "movegen/evasions.h"
#include "movegen/exchange.h"
#include "movegen/legal.h"
#include "movegen/movegen.h"
#include "position/makemove.h"
#include "search/history.h"
#include "search/poll.h"
#include "search/records.h"
#include "search/trans.h"
#include "search/worker.h"

namespace {

enum class Phase { kAllCaptures, kGoodCaptures, kContactChecks };

// What a node keeps while it searches its moves.
struct Node {
  int alpha, beta, best = -kInfinity;
  Move bestMove = kNoMove;
  int height;
};

inline bool sideJustMovedIsInCheck(const Board& b) { return isInCheck(b, otherColor(b.sideToMove)); }

// Ties keep the earlier move, as only a strictly higher score is recorded. The child's line at
// height + 1 is copied behind the move, so this must run before the next sibling is searched and
// overwrites that row.
inline void recordLine(Worker& w, Node& node, Move move, int score) {
  if (score <= node.best) return;
  node.best = score;
  node.bestMove = move;
  const int h = node.height;
  const int k = w.pvLength[h + 1];
  w.pvTable[h][0] = move;
  std::copy(w.pvTable[h + 1], w.pvTable[h + 1] + k, w.pvTable[h] + 1);
  w.pvLength[h] = k + 1;
}

inline void store(Worker& w, int depth, Move move, int score, int alpha, int beta) {
  w.counters.ttFills += storeTrans(*w.table, w.board, depth, move, score, alpha, beta);
}

// Searches one child; true when the node is cut off.
inline bool tryMove(Worker& w, Node& node, Move move, int childDepth) {
  makeMove(w.board, move);
  prefetchTrans(*w.table, w.board);
  // An illegal move comes back as -32000, which is not above the starting best of -kInfinity, so
  // recordLine ignores it.
  const int score = -search(w, -node.beta, -node.alpha, childDepth, node.height + 1, 0);
  unmakeMove(w.board);
  recordLine(w, node, move, score);
  node.alpha = std::max(node.alpha, node.best);
  return node.best >= node.beta;
}

// Searches one class of moves, best exchange value first for captures.
bool searchPhase(Worker& w, Phase phase, Node& node, int newDepth, Move hashMove) {
  Move* list = w.moveStack[node.height];
  Move* end;
  if (phase == Phase::kContactChecks) {
    end = list + generateContactChecks(w.board, list);
  } else {
    const int count = generateCaptures(w.board, list);
    // The gain recorded here is read later by searchQuietMoves, so a node has to search its
    // captures before its quiet moves.
    Move* good = orderCaptures(w.board, list, &w.bestCaptureGain[node.height]);
    end = phase == Phase::kGoodCaptures ? good : list + count;
  }
  for (Move* m = list; m < end; m++)
    if (*m != hashMove && tryMove(w, node, *m, newDepth)) return true;
  return false;
}

int searchInCheck(Worker& w, Node& node, int depth, int delta, Move hashMove) {
  Board& b = w.board;
  w.inCheck[node.height] = 1;
  // The height limit bounds long checking lines: in iteration 5 the extension applies up to height
  // 9.
  if (node.height < 2 * w.control.iteration) delta += w.params->checkExt;
  int newDepth = depth + delta;
  Move* list = w.moveStack[node.height];
  int count = 0;
  if (isMove(hashMove)) list[count++] = hashMove;
  count += generateEvasionCaptures(b, list + count);
  count += generateEvasionBlocks(b, list + count);
  // A lone evasion gets extra depth. Two entries also count as one when the first is the hash
  // move, which the generators can list a second time.
  if (count == 1 || (count == 2 && list[0] == hashMove)) newDepth += w.params->forceExt;
  for (int i = 0; i < count; i++) {
    if (i > 0 && list[i] == hashMove) continue;
    if (tryMove(w, node, list[i], newDepth)) break;
  }
  return newDepth;
}

// Quiet moves that neither check nor change the tactical picture lose half a ply.
inline int quietChildDepth(const Board& b, Move move, int newDepth, int bestCaptureGain) {
  // Expects the move to be made already, so sideToMove is the opponent and the first test asks
  // whether the move gives check.
  if (isInCheck(b, b.sideToMove) || moveCreatesThreat(b, toSquare(move), bestCaptureGain) ||
      moveAnswersThreat(b, fromSquare(move), toSquare(move)))
    return newDepth;
  return newDepth - 2;
}

void searchQuietMoves(Worker& w, Node& node, int newDepth, Move hashMove) {
  Board& b = w.board;
  Move* list = w.moveStack[node.height];
  const int count = generateQuiet(b, list, w.history.preferred);
  for (int i = 0; i < count; i++) {
    const Move move = list[i];
    if (move == hashMove) continue;
    makeMove(b, move);
    prefetchTrans(*w.table, b);
    const int score = -search(w, -node.beta, -node.alpha,
                              quietChildDepth(b, move, newDepth, w.bestCaptureGain[node.height]), node.height + 1, 0);
    unmakeMove(b);
    recordLine(w, node, move, score);
    node.alpha = std::max(node.alpha, node.best);
    if (node.best >= node.beta) return;
  }
}

int finishNode(Worker& w, Node& node, int depth, int alpha0, int beta0) {
  const Board& b = w.board;
  int best = node.best;
  if (best == -kInfinity) best = scoreWithoutMoves(b, w.evalContext);
  // Only the losing side's nodes step the score: a mated node turns -30000 into -29990, its parent
  // passes 29990 on unchanged, and the node above that returns -29980. movesToMate reads 29990 as
  // 1.
  if (best <= -kMateBand) best += 10;
  if (w.control.stopSearch) return best;
  // The window at entry is passed because node.alpha and node.beta may have moved since.
  store(w, std::max(depth, 0), node.bestMove, best, alpha0, beta0);
  if (isMove(node.bestMove) && !b.squares[toSquare(node.bestMove)])
    historyUpdate(w.history, b.sideToMove, node.bestMove, std::max(depth, 0));
  return best;
}

}  // namespace

int scoreWithoutMoves(const Board& b, const EvalContext& context) {
  return b.crazyhouse || isUnblockableCheck(b) ? kMated + missingHandValue(b, context) : kBlockableMate;
}

int search(Worker& w, int alpha, int beta, int depth, int height, int afterNull) {
  Board& b = w.board;
  Node node{alpha, beta, -kInfinity, kNoMove, height};
  int delta = -4;
  pollInputFromSearch(w);
  w.counters.searchCount++;
  // Cleared before any return, because the parent copies this row when the score improves its
  // best.
  w.pvLength[height] = 0;
  // This 0 is no real score; finishNode and the null-move branch skip the table once the flag is
  // set.
  if (w.control.stopSearch) return 0;
  if (sideJustMovedIsInCheck(b)) return kInfinity;
  w.root.selDepth = std::max(w.root.selDepth, height);
  // An unbroken chain of checks could run past the last row of the search tables.
  if (height >= kMaxHeight - 1) return eval(b, w.evalContext);
  const int alpha0 = alpha, beta0 = beta;

  Move hashMove = kNoMove;
  if (const std::optional<TransEntry> entry = probeTrans(*w.table, b)) {
    w.counters.ttHits++;
    if (isPseudoLegalMove(b, entry->move)) hashMove = entry->move;
    if (entry->depth >= depth) {
      const int score = entry->score;
      switch (entryBound(*entry)) {
        case kBoundExact: return score;
        case kBoundLower:
          if (score >= node.beta) return score;
          // With a window of 10 to 50, a lower bound of 30 leaves 30 to 50 to search.
          if (score > node.alpha) node.alpha = node.best = score;
          break;
        default:
          if (score <= node.alpha) return score;
          if (score < node.beta) node.beta = score;
          break;
      }
    }
  }
  if (!afterNull && recaptureExtends(b, w.inCheck[height - 1])) delta = w.params->capExt - 4;

  // This comes before the depth test, so a node in check searches its evasions even with no depth
  // left.
  if (isInCheck(b, b.sideToMove)) {
    searchInCheck(w, node, depth, delta, hashMove);
    return finishNode(w, node, depth, alpha0, beta0);
  }
  w.inCheck[height] = 0;

  if (depth < 4 || height > 32) {
    const int score = quiesce(w, node.alpha, node.beta, height);
    // Depth 3 is the highest that leads here by depth alone, so the entry can serve later visits
    // at any depth below 4.
    store(w, 3, kNoMove, score, alpha0, beta0);
    return score;
  }

  const int newDepth = depth + delta;
  if (depth > 4 * w.params->nullMinDepth) {
    if (!afterNull && w.params->nullReduct) {
      w.nullMoveAt[height] = 1;
      makeNullMove(b);
      // The null window just below beta asks only whether passing still fails high. With
      // nullReduct 2, depth 16 becomes 4; afterNull 1 keeps the opponent from passing in turn.
      const int score = -search(w, -node.beta, 1 - node.beta, depth - 4 * w.params->nullReduct - 4, height + 1, 1);
      unmakeNullMove(b);
      w.nullMoveAt[height] = 0;
      if (w.control.stopSearch) return 0;
      if (score >= node.beta) {
        store(w, depth, kNoMove, score, alpha0, beta0);
        return score;
      }
    }
    if (isMove(hashMove)) tryMove(w, node, hashMove, newDepth);
    if (node.best < node.beta && !searchPhase(w, Phase::kAllCaptures, node, newDepth, hashMove))
      searchQuietMoves(w, node, newDepth, hashMove);
  } else {
    if (afterNull || staticScoreUsable(b)) {
      node.best = eval(b, w.evalContext);
      node.alpha = std::max(node.alpha, node.best);
      if (node.best >= node.beta) {
        store(w, depth, kNoMove, node.best, alpha0, beta0);
        return node.best;
      }
    } else {
      // Lying above the mate band, this keeps finishNode from scoring a node without a good
      // forcing move as mate.
      node.best = kNoStandPat;
    }
    if (isMove(hashMove)) tryMove(w, node, hashMove, newDepth);
    if (node.best < node.beta && !searchPhase(w, Phase::kGoodCaptures, node, newDepth, hashMove))
      searchPhase(w, Phase::kContactChecks, node, newDepth, hashMove);
  }
  return finishNode(w, node, depth, alpha0, beta0);
}

int quiesce(Worker& w, int alpha, int beta, int height) {
  Board& b = w.board;
  if (w.control.stopSearch) return eval(b, w.evalContext);
  if (sideJustMovedIsInCheck(b)) return kInfinity;
  if (height >= kMaxHeight) return eval(b, w.evalContext);
  w.root.selDepth = std::max(w.root.selDepth, height);
  Move* list = w.moveStack[height];
  if (!generateCaptures(b, list)) return eval(b, w.evalContext);
  w.counters.quiesceCount++;
  int best = eval(b, w.evalContext);
  // Standing pat already fails high: no capture would be searched, and no
  // child reads the best capture gain that the ordering records.
  if (best >= beta) return best;
  Move* good = orderCaptures(b, list, &w.bestCaptureGain[height]);
  // Only the captures before good are tried, and best starts from standing pat, so a losing
  // capture cannot lower it.
  for (Move* m = list; m < good && best < beta; m++) {
    alpha = std::max(alpha, best);
    makeMove(b, *m);
    const int score = -quiesce(w, -beta, -alpha, height + 1);
    unmakeMove(b);
    best = std::max(best, score);
  }
  return best;
}
