// The running engine answers in time with a second or less on its clock:
// from the opponent's move (the last line it gets) to its own "move" line it
// takes its budget of 20 or 100 ms plus a small overshoot. The bound checked
// here is generous and on AnswerTime, the time without the turns the
// processes waited for a processor, so that a loaded machine does not fail
// the test; the overshoot itself is printed, for a person to read.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "decision/engine.h"
#include "decision/gamerecord.h"
#include "engine_process.h"
#include "eval/values.h"
#include "front/movetext.h"
#include "front/state.h"
#include "movegen/legal.h"
#include "position/board.h"
#include "support.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kGenerousBoundMs = 500;

// The budget of a crazyhouse search with equal clocks.
int budgetFor(int ownMs) { return ownMs <= 800 ? 20 : ownMs <= 4000 ? 100 : ownMs / 50; }

struct TimedMove {
  int elapsedMs;    // from sending the opponent's move to the engine's move line; -1 without a move
  long answerMs;    // the same as AnswerTime
  int finalBudget;  // the budget when the search ended, from its summary; -1 without one
};

// Plays white with random legal moves against the engine (black), keeping
// the game on a board of its own; a game that ends starts again.
class TimedGame {
 public:
  explicit TimedGame(const char* ponderCommand) : board_(std::make_unique<Board>()), rng_(20261222) {
    initEngineTables();
    engine_.send(ponderCommand);
    newGame();
    // Start-up is not what is timed.
    engine_.send("tellics ready");
    EXPECT_TRUE(engine_.readUntil("\ntellics ready\n"));
  }

  // Plays one white move with both clocks at clockMs and times the answer.
  TimedMove timeOneMove(int clockMs) {
    Move legal[kMaxMoves];
    engine().game.board.crazyhouse = 1;
    const int count = generateLegalMoves(*board_, legal);
    const Move ours = legal[rng_() % unsigned(count)];
    char text[8];
    moveToText(ours, text);
    makeMove(*board_, ours);
    if (generateLegalMoves(*board_, legal) == 0) {  // the engine would have nothing to answer
      newGame();
      return timeOneMove(clockMs);
    }
    const std::string clocks = "time " + std::to_string(clockMs / 10) + "\notim " + std::to_string(clockMs / 10) + "\n";
    engine_.sendRaw(clocks);
    const std::string& out = engine_.output();
    const size_t before = out.size();
    const auto sent = Clock::now();
    const AnswerTime timer(engine_);
    engine_.send(text);
    if (!engine_.readUntil("move ") || !engine_.readUntil("\n")) return {-1, -1, -1};
    const int elapsed = int(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sent).count());
    const long answerMs = timer.ms();
    const size_t at = out.rfind("move ");
    const std::string answer = out.substr(at + 5, out.find('\n', at) - at - 5);
    // An only move comes at once, without a summary.
    const size_t summary = out.find("Time Alloc: ", before);
    const int finalBudget = summary < at ? std::atoi(out.c_str() + summary + 12) : -1;
    const Move theirs = parseMove(*board_, answer.c_str());
    if (!isMove(theirs) || !isLegalMove(*board_, theirs)) {
      ADD_FAILURE() << "the engine answered an illegal move: " << answer;
      return {-1, -1, -1};
    }
    makeMove(*board_, theirs);
    if (generateLegalMoves(*board_, legal) == 0 || board_->ply > 150) newGame();
    return {elapsed, answerMs, finalBudget};
  }

 private:
  void newGame() {
    board_->values = &standardPieceValues();
    resetBoard(*board_);
    setVariant(*board_, true);
    engine_.send("reset");
  }

  EngineProcess engine_;
  std::unique_ptr<Board> board_;
  std::mt19937 rng_;
};

TEST(Timing, WithASecondOrLessOnItsClockTheEngineMovesWithinItsBudget) {
  struct Case {
    const char* ponderCommand;
    int clockMs;
  };
  const Case cases[] = {{"easy", 1000}, {"easy", 500}, {"easy", 100}, {"hard", 1000}, {"hard", 500}, {"hard", 100}};
  constexpr int kMovesPerCase = 12;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.ponderCommand) + ", clock " + std::to_string(c.clockMs) + " ms");
    TimedGame game(c.ponderCommand);
    const int budget = budgetFor(c.clockMs);
    std::vector<int> overshoots, pastFinalBudget;
    for (int i = 0; i < kMovesPerCase; i++) {
      const TimedMove move = game.timeOneMove(c.clockMs);
      ASSERT_GE(move.elapsedMs, 0) << "no move came";
      EXPECT_LE(move.answerMs, budget + kGenerousBoundMs) << move.elapsedMs << " ms on the wall clock";
      overshoots.push_back(move.elapsedMs - budget);
      pastFinalBudget.push_back(move.elapsedMs - (move.finalBudget >= 0 ? move.finalBudget : budget));
    }
    std::sort(overshoots.begin(), overshoots.end());
    std::sort(pastFinalBudget.begin(), pastFinalBudget.end());
    std::printf(
        "%s, clock %4d ms, budget %3d ms: past the budget median %3d, max %3d ms; past the budget the search ended "
        "with (the root doubles it when the score falls) median %3d, max %3d ms\n",
        c.ponderCommand, c.clockMs, budget, overshoots[overshoots.size() / 2], overshoots.back(),
        pastFinalBudget[pastFinalBudget.size() / 2], pastFinalBudget.back());
  }
}

// A crazyhouse game of the engine (white) against Sjeng, 30 s each, in which
// black has just promoted on b1: white is lost, and its searches score
// -10000 or worse iteration after iteration.
const char* const kLostForWhite =
    "e2e4 e7e6 d2d4 d8h4 b1c3 f8b4 e4e5 b4c3 b2c3 N@e4 c1e3 e4c3 B@g5 h4e4 d1f3 P@b2 a1d1 e4c2 f1d3 c2a4 g1h3 "
    "P@c2 d3c2 a4c2 e1g1 B@e2 d1d2 b2b1r";

std::string linesOf(const std::string& words) {
  std::string lines = words;
  for (char& c : lines)
    if (c == ' ') c = '\n';
  return lines;
}

// Ten games lost by black after 1. e4 e5 2. Nf3 Nc6, learned: black's
// replies there carry large negative bonuses.
std::string tenLearnedLosses() {
  std::string lines = "learn";
  for (int game = 0; game < 10; game++)
    lines += "\nvariant crazyhouse\nwhite\nforce\ne2e4\ne7e5\ng1f3\nb8c6\nresult 1-0";
  return lines;
}

// The root search doubles the budget while the score is lost, and a learned
// bonus below zero adds time for every root move searched; however often,
// the search never takes more than a quarter of the engine's clock.
TEST(Timing, NoChangeOfTheBudgetTakesMoreThanAQuarterOfTheClock) {
  struct Case {
    const char* name;
    std::string setUp;
    std::string lastLine;  // the line after which the engine searches
    int clockMs;
  };
  const Case cases[] = {
      {"lost position", "variant crazyhouse\neasy\nforce\n" + linesOf(kLostForWhite) + "\ntime 800\notim 800", "go",
       8000},
      {"learned losses", tenLearnedLosses() + "\nvariant crazyhouse\neasy\nwhite\ntime 300\notim 300", "e2e4", 3000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EngineProcess engine;
    engine.send(c.setUp + "\ntellics ready");
    ASSERT_TRUE(engine.readUntil("\ntellics ready\n")) << engine.output();
    const auto sent = Clock::now();
    const AnswerTime timer(engine);
    engine.send(c.lastLine);
    ASSERT_TRUE(engine.readUntil("Time Alloc: ")) << engine.output();
    ASSERT_TRUE(engine.readUntil("move ")) << engine.output();
    const int elapsed = int(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sent).count());
    const long answerMs = timer.ms();
    const std::string& out = engine.output();
    const int finalBudget = std::atoi(out.c_str() + out.rfind("Time Alloc: ") + 12);
    EXPECT_LE(finalBudget, c.clockMs / 4);
    EXPECT_LE(answerMs, c.clockMs / 4 + kGenerousBoundMs) << elapsed << " ms on the wall clock";
    std::printf("%s: clock %d ms, final budget %d ms, move after %d ms\n", c.name, c.clockMs, finalBudget, elapsed);
  }
}

}  // namespace
