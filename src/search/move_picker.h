// The strong style's move picker: the moves of one node one at a time, best
// first, each list generated only when the moves before it are spent.
#pragma once

#include <algorithm>

#include "movegen/evasions.h"
#include "movegen/exchange.h"
#include "movegen/movegen.h"
#include "search/strong_ordering.h"
#include "search/worker.h"

// Hands out the moves of one node best first: the table's move, the captures
// that do not lose material (most valuable victim first), the quiet moves and
// drops (killers, counter move, then by history), and the losing captures
// last. In check all evasions come in one list, captures of the checker first.
class MovePicker {
 public:
  static constexpr int kKillerScore = 1 << 29;       // quiet moves: the killers, then the counter move,
  static constexpr int kCounterScore = 1 << 28;      // then by history
  static constexpr int kGoodCaptureScore = 1 << 30;  // evasions: captures of the checker before the rest

  MovePicker(Worker& worker, int height, Move tableMove, bool inCheck)
      : worker_(worker),
        height_(height),
        tableMove_(tableMove),
        list_(worker.moveStack[height]),
        scores_(worker.strongStack.moveScores[height]) {
    stage_ = isMove(tableMove) ? Stage::kTableMove : inCheck ? Stage::kMakeEvasions : Stage::kMakeCaptures;
    inCheck_ = inCheck;
  }

  // From now on only the quiet moves that give check, in list order (the late quiet moves are pruned).
  void keepOnlyQuietChecks() { checksOnly_ = true; }

  Move next() {
    for (;;) {
      switch (stage_) {
        case Stage::kTableMove: stage_ = inCheck_ ? Stage::kMakeEvasions : Stage::kMakeCaptures; return tableMove_;
        case Stage::kMakeCaptures:
          makeCaptures();
          stage_ = Stage::kGoodCaptures;
          break;
        case Stage::kGoodCaptures:
          if (Move m = pickBest(); isMove(m)) return m;
          stage_ = Stage::kMakeQuiets;
          break;
        case Stage::kMakeQuiets:
          makeQuiets();
          stage_ = Stage::kQuiets;
          break;
        case Stage::kQuiets:
          if (Move m = checksOnly_ ? nextQuietCheck() : pickBest(); isMove(m)) return m;
          stage_ = Stage::kLosingCaptures;
          break;
        case Stage::kLosingCaptures:
          if (losingIndex_ < losingCount_) return worker_.strongStack.losingCaptures[height_][losingIndex_++];
          return kNoMove;
        case Stage::kMakeEvasions:
          makeEvasions();
          stage_ = Stage::kEvasions;
          break;
        case Stage::kEvasions: return pickBest();
      }
    }
  }

 private:
  enum class Stage {
    kTableMove,
    kMakeCaptures,
    kGoodCaptures,
    kMakeQuiets,
    kQuiets,
    kLosingCaptures,
    kMakeEvasions,
    kEvasions
  };

  Move pickBest() {
    while (current_ < end_) {
      int best = current_;
      for (int i = current_ + 1; i < end_; i++)
        if (scores_[i] > scores_[best]) best = i;
      std::swap(list_[current_], list_[best]);
      std::swap(scores_[current_], scores_[best]);
      const Move m = list_[current_++];
      if (m != tableMove_) return m;
    }
    return kNoMove;
  }

  Move nextQuietCheck() {
    while (current_ < end_) {
      const Move m = list_[current_++];
      if (m != tableMove_ && givesDirectCheck(worker_.board, m)) return m;
    }
    return kNoMove;
  }

  void makeCaptures() {
    const Board& b = worker_.board;
    const int count = generateCaptures(b, list_);
    int kept = 0;
    for (int i = 0; i < count; i++) {
      const Move m = list_[i];
      if (m == tableMove_) continue;
      if (b.squares[toSquare(m)] && staticExchange(b, b.sideToMove, m) < 0) {
        worker_.strongStack.losingCaptures[height_][losingCount_++] = m;
        continue;
      }
      list_[kept] = m;
      scores_[kept++] = capturedValue(b, m) * 8 - b.values->piece[movingPiece(m)];
    }
    current_ = 0;
    end_ = kept;
  }

  int quietScore(Move m, Color side, Move counter) const {
    const Move* killers = worker_.strongStack.killers[height_];
    if (m == killers[0]) return kKillerScore + 1;
    if (m == killers[1]) return kKillerScore;
    if (m == counter) return kCounterScore;
    return quietHistory(worker_, side, height_, m);
  }

  void makeQuiets() {
    const Board& b = worker_.board;
    Move* quiet = list_ + end_;
    const int count = generateQuiet(b, quiet, worker_.history.preferred);
    const Move* counter = counterSlot(worker_, height_);
    const Move counterMove = counter ? *counter : kNoMove;
    for (int i = 0; i < count; i++) scores_[end_ + i] = quietScore(quiet[i], b.sideToMove, counterMove);
    current_ = end_;
    end_ += count;
  }

  void makeEvasions() {
    Board& b = worker_.board;
    int count = generateEvasionCaptures(b, list_);
    for (int i = 0; i < count; i++) scores_[i] = kGoodCaptureScore + capturedValue(b, list_[i]) * 8;
    const int blocks = generateEvasionBlocks(b, list_ + count);
    for (int i = count; i < count + blocks; i++)
      scores_[i] = historyEntry(worker_.strongOrdering, b.sideToMove, list_[i]);
    current_ = 0;
    end_ = count + blocks;
  }

  Worker& worker_;
  int height_;
  Move tableMove_;
  Move* list_;
  int32_t* scores_;
  Stage stage_;
  bool inCheck_ = false;
  bool checksOnly_ = false;
  int current_ = 0, end_ = 0;
  int losingCount_ = 0, losingIndex_ = 0;
};
