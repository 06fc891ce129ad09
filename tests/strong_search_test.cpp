// The strong style's search against the default one on the tactics set:
// every position solved, with no more nodes in total than the default
// search needs, and a mate scored with its distance as the default search
// scores it.
#include "search/strong_search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decision/engine.h"
#include "front/console.h"
#include "front/movetext.h"
#include "front/state.h"
#include "position/board.h"
#include "search/classic_root.h"
#include "search/control.h"
#include "search/records.h"
#include "search/root.h"
#include "search/search.h"
#include "search/strong_root.h"
#include "search/strong_state.h"
#include "search/style.h"
#include "search/threads.h"
#include "search/trans.h"
#include "support.h"

namespace {

struct Solution {
  int depth = 0;   // the first depth limit at which the best move was chosen, 0 if none up to 10
  long nodes = 0;  // the nodes of that search
  int score = 0;
};

// Searches with cleared tables and growing depth limits until the move
// chosen is a best one (and, for a mate, scored as a mate).
Solution solve(const Tactic& t, const Style* style) {
  engine().settings.style = style;
  Solution s;
  for (int depth = 2; depth <= 10; depth++) {
    const SearchResult result = searchTactic(t, depth);
    char move[8];
    moveToText(result.move, move);
    if ((" " + t.best + " ").find(std::string(" ") + move + " ") == std::string::npos) continue;
    // A mate counts as solved once it is seen as a mate.
    if (t.note.rfind("mate in ", 0) == 0 && result.score <= 20000) continue;
    s = {depth, long(engine().mainWorker().counters.searchCount) + engine().mainWorker().counters.quiesceCount,
         result.score};
    break;
  }
  engine().settings.style = nullptr;
  return s;
}

TEST(StrongSearch, SolvesTheTacticsWithNoMoreNodesThanTheDefaultSearch) {
  useFreshEngine();
  setConsoleOffline(true);
  long classicNodes = 0, strongNodes = 0;
  for (const Tactic& t : tactics()) {
    const Solution classic = solve(t, &classicStyle());
    const Solution strong = solve(t, &strongStyle());
    ASSERT_GT(classic.depth, 0) << t.note;
    EXPECT_GT(strong.depth, 0) << t.note << ": not solved in " << t.fen;
    classicNodes += classic.nodes;
    strongNodes += strong.nodes;
    if (t.note.rfind("mate in ", 0) == 0 && t.crazyhouse && strong.depth > 0) {
      EXPECT_EQ(strong.score, 30000 - 10 * (t.note[8] - '0')) << t.note << " " << t.fen;
    }
  }
  EXPECT_LE(strongNodes, classicNodes);
  setConsoleOffline(false);
}

}  // namespace

// A move back into a position of the game scores as a draw, however far
// ahead the side that repeats is; the same move without the earlier
// position in the record scores the material.
TEST(StrongSearch, ARepetitionScoresAsADraw) {
  useFreshEngine();
  setConsoleOffline(true);
  struct Case {
    std::vector<std::string> record;  // played before the searched move
    bool draw;
  };
  const Case cases[] = {
      {{"g1f3", "g8f6", "f3g1", "f6g8"}, true},   // g1f3 again: the position after the first move
      {{"b1c3", "g8f6", "c3b1", "f6g8"}, false},  // the knight went elsewhere
      {{}, false},
  };
  for (const Case& c : cases) {
    loadPosition(engine().mainWorker().board, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[QQ] w KQkq - 0 1");
    for (const std::string& move : c.record)
      ASSERT_EQ(makeMove(engine().mainWorker().board, parseMove(engine().mainWorker().board, move.c_str())) > 0, true);
    clearTrans(engine().table);
    resetStrongStack(engine().mainWorker().strongStack);
    resetStrongOrdering(engine().mainWorker().strongOrdering);
    engine().mainWorker().control.stopSearch = 0;
    engine().mainWorker().control.iteration = 3;
    const Move move = parseMove(engine().mainWorker().board, "g1f3");
    makeMove(engine().mainWorker().board, move);
    engine().mainWorker().strongStack.move[0] = move;
    const int score = -strongSearch(engine().mainWorker(), -kInfinity, kInfinity, 2 * kPly, 1, false);
    unmakeMove(engine().mainWorker().board);
    if (c.draw)
      EXPECT_EQ(score, 0) << c.record.size();
    else
      EXPECT_GT(score, 300) << c.record.size();
  }
  setConsoleOffline(false);
}
