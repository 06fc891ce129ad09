#include "search/search.h"

#include <algorithm>

#include "eval/eval.h"
#include "movegen/evasions.h"
#include "movegen/exchange.h"
#include "movegen/legal.h"
#include "movegen/movegen.h"
#include "position/makemove.h"
#include "position/state.h"
#include "search/history.h"
#include "search/poll.h"
#include "search/state.h"
#include "search/trans.h"

namespace {

enum class Phase { kAllCaptures, kGoodCaptures, kContactChecks };

// What a node keeps while it searches its moves.
struct Node {
  int alpha, beta, best = -kInfinity;
  Move bestMove = kNoMove;
  int height;
};

inline Board& board() { return searchBoard; }

inline bool sideJustMovedIsInCheck() { return isInCheck(board(), otherColor(board().sideToMove)); }

inline void recordLine(Node& node, Move move, int score) {
  if (score <= node.best) return;
  node.best = score;
  node.bestMove = move;
  const int h = node.height;
  const int k = pvLength[h + 1];
  pvTable[h][0] = move;
  std::copy(pvTable[h + 1], pvTable[h + 1] + k, pvTable[h] + 1);
  pvLength[h] = k + 1;
}

// Searches one child; true when the node is cut off.
inline bool tryMove(Node& node, Move move, int childDepth) {
  makeMove(board(), move);
  prefetchTrans(board());
  const int score = -search(-node.beta, -node.alpha, childDepth, node.height + 1, 0);
  unmakeMove(board());
  recordLine(node, move, score);
  node.alpha = std::max(node.alpha, node.best);
  return node.best >= node.beta;
}

// Searches one class of moves, best exchange value first for captures.
bool searchPhase(Phase phase, Node& node, int newDepth, Move hashMove) {
  Move* list = moveStack[node.height];
  Move* end;
  if (phase == Phase::kContactChecks) {
    end = list + generateContactChecks(board(), list);
  } else {
    const int count = generateCaptures(board(), list);
    Move* good = orderCaptures(board(), list);
    end = phase == Phase::kGoodCaptures ? good : list + count;
  }
  for (Move* m = list; m < end; m++)
    if (*m != hashMove && tryMove(node, *m, newDepth)) return true;
  return false;
}

int searchInCheck(Node& node, int depth, int delta, Move hashMove) {
  board().inCheck[board().ply] = 1;
  if (node.height < 2 * searchControl.iteration) delta += searchParams.checkExt;
  int newDepth = depth + delta;
  Move* list = moveStack[node.height];
  int count = 0;
  if (isMove(hashMove)) list[count++] = hashMove;
  count += generateEvasionCaptures(board(), list + count);
  count += generateEvasionBlocks(board(), list + count);
  if (count == 1 || (count == 2 && list[0] == hashMove)) newDepth += searchParams.forceExt;
  for (int i = 0; i < count; i++) {
    if (i > 0 && list[i] == hashMove) continue;
    if (tryMove(node, list[i], newDepth)) break;
  }
  return newDepth;
}

// Quiet moves that neither check nor change the tactical picture lose half a ply.
inline int quietChildDepth(Move move, int newDepth) {
  if (isInCheck(board(), board().sideToMove) || moveCreatesThreat(board(), toSquare(move)) ||
      moveAnswersThreat(board(), fromSquare(move), toSquare(move)))
    return newDepth;
  return newDepth - 2;
}

void searchQuietMoves(Node& node, int newDepth, Move hashMove) {
  Move* list = moveStack[node.height];
  const int count = generateQuiet(board(), list);
  for (int i = 0; i < count; i++) {
    const Move move = list[i];
    if (move == hashMove) continue;
    makeMove(board(), move);
    prefetchTrans(board());
    const int score = -search(-node.beta, -node.alpha, quietChildDepth(move, newDepth), node.height + 1, 0);
    unmakeMove(board());
    recordLine(node, move, score);
    node.alpha = std::max(node.alpha, node.best);
    if (node.best >= node.beta) return;
  }
}

int finishNode(Node& node, int depth, int alpha0, int beta0) {
  int best = node.best;
  if (best == -kInfinity) best = scoreWithoutMoves(board());
  if (best <= -kMateBand) best += 10;
  if (searchControl.stopSearch) return best;
  storeTrans(board(), std::max(depth, 0), node.bestMove, best, alpha0, beta0);
  if (isMove(node.bestMove) && !board().squares[toSquare(node.bestMove)])
    historyUpdate(node.bestMove, std::max(depth, 0));
  return best;
}

}  // namespace

int scoreWithoutMoves(const Board& b) {
  return rules.crazyhouseMode || isUnblockableCheck(b) ? kMated + missingHandValue(b) : kBlockableMate;
}

int search(int alpha, int beta, int depth, int height, int afterNull) {
  Node node{alpha, beta, -kInfinity, kNoMove, height};
  int delta = -4;
  pollInputFromSearch();
  searchCounters.searchCount++;
  pvLength[height] = 0;
  if (searchControl.stopSearch) return 0;
  if (sideJustMovedIsInCheck()) return kInfinity;
  // An unbroken chain of checks could run past the last row of the search tables.
  if (height >= kMaxHeight - 1) return eval(board());
  const int alpha0 = alpha, beta0 = beta;

  Move hashMove = kNoMove;
  if (const std::optional<TransEntry> entry = probeTrans(board())) {
    searchCounters.ttHits++;
    if (isPseudoLegalMove(board(), entry->move)) hashMove = entry->move;
    if (entry->depth >= depth) {
      const int score = entry->score;
      switch (entryBound(*entry)) {
        case kBoundExact: return score;
        case kBoundLower:
          if (score >= node.beta) return score;
          if (score > node.alpha) node.alpha = node.best = score;
          break;
        default:
          if (score <= node.alpha) return score;
          if (score < node.beta) node.beta = score;
          break;
      }
    }
  }
  if (!afterNull && recaptureExtends(board())) delta = searchParams.capExt - 4;

  if (isInCheck(board(), board().sideToMove)) {
    searchInCheck(node, depth, delta, hashMove);
    return finishNode(node, depth, alpha0, beta0);
  }
  board().inCheck[board().ply] = 0;

  if (depth < 4 || height > 32) {
    const int score = quiesce(node.alpha, node.beta, height);
    storeTrans(board(), 3, kNoMove, score, alpha0, beta0);
    return score;
  }

  const int newDepth = depth + delta;
  if (depth > 4 * searchParams.nullMinDepth) {
    if (!afterNull && searchParams.nullReduct) {
      makeNullMove(board());
      const int score = -search(-node.beta, 1 - node.beta, depth - 4 * searchParams.nullReduct - 4, height + 1, 1);
      unmakeNullMove(board());
      if (searchControl.stopSearch) return 0;
      if (score >= node.beta) {
        storeTrans(board(), depth, kNoMove, score, alpha0, beta0);
        return score;
      }
    }
    if (isMove(hashMove)) tryMove(node, hashMove, newDepth);
    if (node.best < node.beta && !searchPhase(Phase::kAllCaptures, node, newDepth, hashMove))
      searchQuietMoves(node, newDepth, hashMove);
  } else {
    if (afterNull || staticScoreUsable(board())) {
      node.best = eval(board());
      node.alpha = std::max(node.alpha, node.best);
      if (node.best >= node.beta) {
        storeTrans(board(), depth, kNoMove, node.best, alpha0, beta0);
        return node.best;
      }
    } else {
      node.best = kNoStandPat;
    }
    if (isMove(hashMove)) tryMove(node, hashMove, newDepth);
    if (node.best < node.beta && !searchPhase(Phase::kGoodCaptures, node, newDepth, hashMove))
      searchPhase(Phase::kContactChecks, node, newDepth, hashMove);
  }
  return finishNode(node, depth, alpha0, beta0);
}

int quiesce(int alpha, int beta, int height) {
  Board& b = board();
  if (searchControl.stopSearch) return eval(b);
  if (sideJustMovedIsInCheck()) return kInfinity;
  if (height >= kMaxHeight) return eval(b);
  rootState.selDepth = std::max(rootState.selDepth, height);
  Move* list = moveStack[height];
  if (!generateCaptures(b, list)) return eval(b);
  searchCounters.quiesceCount++;
  int best = eval(b);
  // Standing pat already fails high: no capture would be searched, and no
  // child reads the best capture gain that the ordering records.
  if (best >= beta) return best;
  Move* good = orderCaptures(b, list);
  for (Move* m = list; m < good && best < beta; m++) {
    alpha = std::max(alpha, best);
    makeMove(b, *m);
    const int score = -quiesce(-beta, -alpha, height + 1);
    unmakeMove(b);
    best = std::max(best, score);
  }
  return best;
}
