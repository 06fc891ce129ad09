#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decision/engine.h"
#include "engine_process.h"
#include "front/commands.h"
#include "front/console.h"
#include "front/movetext.h"
#include "front/state.h"
#include "search/control.h"
#include "search/history.h"
#include "search/records.h"
#include "search/root.h"
#include "search/threads.h"
#include "search/trans.h"
#include "support.h"

namespace {

// Positions with one clear best move, mostly drops: mates in one to three,
// knight-drop forks that win the queen, and the only defence of a mate threat.
TEST(Tactics, FoundAtModestDepth) {
  useFreshEngine();
  setConsoleOffline(true);
  const std::vector<Tactic> rows = tactics();
  ASSERT_GE(rows.size(), 12u);
  for (const Tactic& t : rows) {
    loadPosition(engine().game.board, t.fen, t.crazyhouse);
    copyBoard(engine().game.board, engine().mainWorker().board);
    clearTrans(engine().table);
    historyReset(engine().mainWorker().history);
    engine().mainWorker().control.stopSearch = 0;
    engine().settings.search.maxDepth = 10;
    SearchResult result{kNoMove, 0};
    {
      OutputCapture quiet;
      engine().mainWorker().limits = xboardLimits();
      rootSearch(engine().mainWorker(), engine().style(), 32, result);
    }
    char move[8];
    moveToText(result.move, move);
    EXPECT_NE((" " + t.best + " ").find(std::string(" ") + move + " "), std::string::npos)
        << t.note << ": played " << move << " (" << result.score << ") in " << t.fen;
    // A crazyhouse mate carries its distance; a bughouse one also the value of what the loser lacks in hand.
    if (t.note.rfind("mate in ", 0) == 0) {
      const int moves = t.note[8] - '0';
      if (t.crazyhouse)
        EXPECT_EQ(result.score, 30000 - 10 * moves) << t.note << " " << t.fen;
      else
        EXPECT_GT(result.score, 20000) << t.note << " " << t.fen;
    }
  }
  setConsoleOffline(false);
}

}  // namespace
