#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_process.h"
#include "front/commands.h"
#include "front/console.h"
#include "front/movetext.h"
#include "front/state.h"
#include "position/state.h"
#include "search/control.h"
#include "search/history.h"
#include "search/root.h"
#include "search/state.h"
#include "search/threads.h"
#include "search/trans.h"
#include "support.h"

namespace {

// Positions with one clear best move, mostly drops: mates in one to three,
// knight-drop forks that win the queen, and the only defence of a mate threat.
TEST(Tactics, FoundAtModestDepth) {
  initEngineAndTables();
  setConsoleOffline(true);
  searchParams.nullReduct = 2;
  searchParams.nullMinDepth = 3;
  searchParams.checkExt = 3;
  searchParams.capExt = 2;
  searchParams.forceExt = 2;
  modes.learningOn = modes.analyzeMode = modes.forceMode = mainWorker().control.searchAgain =
      mainWorker().control.sitting = mainWorker().control.pondering = 0;
  const std::vector<Tactic> rows = tactics();
  ASSERT_GE(rows.size(), 12u);
  for (const Tactic& t : rows) {
    loadPosition(gameBoard, t.fen, t.crazyhouse);
    copyBoard(gameBoard, mainWorker().board);
    clearTrans();
    historyReset(mainWorker().history);
    mainWorker().control.stopSearch = 0;
    searchParams.maxDepth = 10;
    SearchResult result{kNoMove, 0};
    {
      OutputCapture quiet;
      mainWorker().limits = xboardLimits();
      rootSearch(mainWorker(), styleInForce(), 32, result);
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
  searchParams.maxDepth = 0;
}

}  // namespace
