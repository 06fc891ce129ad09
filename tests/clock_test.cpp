// The time budget of a search and the time test.
#include "search/clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "decision/bughouse.h"
#include "decision/decide.h"
#include "decision/engine.h"
#include "front/commands.h"
#include "front/frontend.h"
#include "front/state.h"
#include "position/random.h"
#include "search/control.h"
#include "search/limits.h"
#include "search/records.h"
#include "search/strong_time.h"
#include "search/threads.h"

namespace {

class TimeBudget : public ::testing::Test {
 protected:
  void SetUp() override {
    renewFrontEnd();
    engine().mainWorker().board.crazyhouse = 1;
  }
  static void setClocks(Color engineColor, int own, int opponent) {
    engine().game.clock.engineColor = engineColor;
    engine().game.clock.clock[engineColor] = own;
    engine().game.clock.clock[otherColor(engineColor)] = opponent;
  }
};

TEST_F(TimeBudget, CrazyhouseBudgetFollowsTheEnginesClock) {
  struct Case {
    int own, opponent;
    double budget;
  };
  const Case cases[] = {
      {60000, 60000, 750}, {60000, 70000, 375}, {20001, 20001, 250}, {20000, 20000, 400},
      {4001, 4001, 80},    {4000, 4000, 100},   {801, 801, 100},     {800, 800, 20},
      {800, 900, 10},      {0, 0, 20},          {60079, 0, 750},  // integer division
  };
  for (Color engineColor : kColors)
    for (const Case& c : cases) {
      setClocks(engineColor, c.own, c.opponent);
      prepareSearch(engine(), engine().mainWorker(), xboardLimits());
      allocateTime(engine().mainWorker());
      EXPECT_EQ(engine().mainWorker().control.timeBudget, c.budget)
          << "own " << c.own << ", opponent " << c.opponent << ", colour " << engineColor;
    }
}

// An increment (UCI's winc or binc) adds half of itself to the crazyhouse
// budget, never beyond a quarter of the clock; bughouse moves fast whatever
// it gets.
TEST_F(TimeBudget, AnIncrementAddsHalfOfItselfWithinAQuarterOfTheClock) {
  struct Case {
    int own, opponent, increment;
    double budget;
  };
  const Case cases[] = {
      {60000, 60000, 0, 750}, {60000, 60000, 1000, 1250}, {60000, 70000, 1000, 875},
      {4000, 4000, 100, 150}, {2000, 2000, 2000, 500},  // 100 + 1000 is more than a quarter of the clock
      {0, 0, 1000, 0},                                  // nothing left to spend ahead of the increment
  };
  for (const Case& c : cases) {
    timeControl().incrementMs = c.increment;
    setClocks(kBlack, c.own, c.opponent);
    prepareSearch(engine(), engine().mainWorker(), xboardLimits());
    allocateTime(engine().mainWorker());
    EXPECT_EQ(engine().mainWorker().control.timeBudget, c.budget)
        << "own " << c.own << ", opponent " << c.opponent << ", increment " << c.increment;
  }
  engine().mainWorker().board.crazyhouse = 0;
  timeControl().incrementMs = 5000;
  setClocks(kWhite, 600000, 600000);
  prepareSearch(engine(), engine().mainWorker(), xboardLimits());
  allocateTime(engine().mainWorker());
  EXPECT_LE(engine().mainWorker().control.timeBudget, 279);
}

TEST_F(TimeBudget, DepthLimitOrAnalysisMeansUnlimited) {
  struct Case {
    int depth, analyzing, crazyhouse;
  };
  for (const Case c : {Case{8, 0, 1}, Case{0, 1, 1}, Case{3, 0, 0}, Case{0, 1, 0}}) {
    engine().settings.search.maxDepth = c.depth;
    engine().modes.analyzeMode = c.analyzing;
    engine().mainWorker().board.crazyhouse = c.crazyhouse;
    setClocks(kWhite, 500, 90000);
    prepareSearch(engine(), engine().mainWorker(), xboardLimits());
    allocateTime(engine().mainWorker());
    EXPECT_EQ(engine().mainWorker().control.timeBudget, 100000000.0) << "sd " << c.depth << ", analyze " << c.analyzing;
  }
}

// "st": every move gets its time less a margin, with a depth limit too,
// unless the clock holds less; analysis stays unlimited.
TEST_F(TimeBudget, ATimePerMoveGivesEveryMoveThatTimeWhenTheClockHoldsIt) {
  struct Case {
    int moveTimeMs, own, opponent, depth, analyzing;
    double budget;
  };
  const Case cases[] = {
      {1000, 1000000, 1000000, 0, 0, 950},   // a twentieth, at least 50 ms, is kept
      {20000, 60000, 90000, 0, 0, 19000},    // the opponent's clock does not halve it
      {60000, 6000000, 60000, 0, 0, 57000},  // a twentieth of a long time
      {1000, 1000, 1000, 0, 0, 950},         // the clock holds just the move's time
      {1000, 999, 999, 0, 0, 100},           // less: the clock's budget
      {1000, 500, 500, 0, 0, 20},            // less: the clock's budget
      {20000, 10000, 10000, 0, 0, 200},      // less: the clock's budget
      {2000, 100000, 100000, 8, 0, 1900},    // with a depth limit both hold
      {2000, 500, 500, 8, 0, 20},            // and the clock still wins when it holds less
      {2000, 100000, 100000, 0, 1, 1e8},     // analysis has no time limit
      {40, 100000, 100000, 0, 0, 0},         // too short for the margin: one iteration
      {0, 60000, 60000, 0, 0, 750},          // none: the clock's rule
  };
  for (const Case& c : cases) {
    timeControl().moveTimeMs = c.moveTimeMs;
    engine().settings.search.maxDepth = c.depth;
    engine().modes.analyzeMode = c.analyzing;
    setClocks(kWhite, c.own, c.opponent);
    prepareSearch(engine(), engine().mainWorker(), xboardLimits());
    allocateTime(engine().mainWorker());
    EXPECT_EQ(engine().mainWorker().control.timeBudget, c.budget)
        << "st " << c.moveTimeMs << " ms, own " << c.own << ", sd " << c.depth;
  }
}

// The search's own changes of the budget (doubling, the learned bonus)
// never take it past the time per move.
TEST_F(TimeBudget, ChangesDuringTheSearchStayWithinTheTimePerMove) {
  timeControl().moveTimeMs = 1000;
  setClocks(kWhite, 1000000, 1000000);
  prepareSearch(engine(), engine().mainWorker(), xboardLimits());
  allocateTime(engine().mainWorker());
  changeTimeBudget(engine().mainWorker().control, engine().mainWorker().control.timeBudget * 2);
  EXPECT_EQ(engine().mainWorker().control.timeBudget, 950);
  changeTimeBudget(engine().mainWorker().control, engine().mainWorker().control.timeBudget - 300);
  EXPECT_EQ(engine().mainWorker().control.timeBudget, 650);
  changeTimeBudget(engine().mainWorker().control, engine().mainWorker().control.timeBudget * 2);
  EXPECT_EQ(engine().mainWorker().control.timeBudget, 950);
  timeControl().moveTimeMs = 3000;
  setClocks(kWhite, 2000, 2000);  // less than the move's time: the clock's budget and its bound
  prepareSearch(engine(), engine().mainWorker(), xboardLimits());
  allocateTime(engine().mainWorker());
  EXPECT_EQ(engine().mainWorker().control.timeBudget, 100);
  changeTimeBudget(engine().mainWorker().control, engine().mainWorker().control.timeBudget * 100);
  EXPECT_EQ(engine().mainWorker().control.timeBudget, 500) << "a quarter of the clock";
  timeControl().moveTimeMs = 0;
  setClocks(kWhite, 1000000, 1000000);
  prepareSearch(engine(), engine().mainWorker(), xboardLimits());
  allocateTime(engine().mainWorker());
  changeTimeBudget(engine().mainWorker().control, engine().mainWorker().control.timeBudget * 4);
  EXPECT_EQ(engine().mainWorker().control.timeBudget, 4 * 1000000 / 80)
      << "without a time per move only the clock bounds the changes";
}

TEST_F(TimeBudget, BughouseDrawsBetween100And279WhateverTheClocks) {
  engine().mainWorker().board.crazyhouse = 0;
  seedRandom(engine().random, 12345);
  double lowest = 1e9, highest = 0;
  for (int i = 0; i < 20000; i++) {
    setClocks(Color(i & 1), i % 3 == 0 ? 100 : 600000, 30000);
    prepareSearch(engine(), engine().mainWorker(), xboardLimits());
    allocateTime(engine().mainWorker());
    ASSERT_EQ(engine().mainWorker().control.timeBudget, double(int(engine().mainWorker().control.timeBudget)))
        << "draw " << i;
    lowest = std::min(lowest, engine().mainWorker().control.timeBudget);
    highest = std::max(highest, engine().mainWorker().control.timeBudget);
  }
  EXPECT_EQ(lowest, 100);
  EXPECT_EQ(highest, 279);
}

TEST_F(TimeBudget, BughouseHalvesTheBudgetForAPartnerThatWantsFastMovesOrSitsDead) {
  engine().mainWorker().board.crazyhouse = 0;
  setClocks(kBlack, 60000, 60000);
  const auto budgets = [] {
    seedRandom(engine().random, 777);
    std::vector<double> drawn;
    for (int i = 0; i < 50; i++) {
      prepareSearch(engine(), engine().mainWorker(), xboardLimits());
      allocateTime(engine().mainWorker());
      drawn.push_back(engine().mainWorker().control.timeBudget);
    }
    return drawn;
  };
  const std::vector<double> usual = budgets();
  for (int32_t* flag : {&engine().talk.partner.wantsFast, &engine().talk.partner.dead}) {
    engine().talk.partner = PartnerRecord{};
    *flag = 1;
    const std::vector<double> fast = budgets();
    for (size_t i = 0; i < usual.size(); i++) ASSERT_EQ(fast[i], usual[i] * 0.5) << "draw " << i;
  }
}

TEST(TimeUp, HoldsFromTheMomentTheElapsedTimeEqualsTheBudget) {
  renewFrontEnd();
  // Retried until one check runs within a single millisecond of the clock.
  for (int attempt = 0;; attempt++) {
    ASSERT_LT(attempt, 1000) << "the clock never stood still for a millisecond";
    const int now = nowMs();
    engine().game.clock.turnStartTime = now - 1000;
    engine().mainWorker().control.timeBudget = 1000;
    const bool atBudget = engine().timeUp();
    engine().mainWorker().control.timeBudget = 1001;
    const bool belowBudget = engine().timeUp();
    if (nowMs() != now) continue;
    EXPECT_TRUE(atBudget);
    EXPECT_FALSE(belowBudget);
    break;
  }
}

// The strong style's budget: a target of the clock's usable part (less a
// safety margin) over the moves still planned, plus most of the increment,
// and a limit of four targets but never more than a share of the clock.
TEST_F(TimeBudget, StrongBudgetPlansTheClockAndTheIncrement) {
  struct Case {
    const char* name;
    int own, incrementMs, movesPerSession, ply, moveTimeMs, depth, analyzing, crazyhouse;
    double target, limit;
  };
  const Case cases[] = {
      {"a minute", 60000, 0, 0, 1, 0, 0, 0, 1, 2846, 11384},
      {"a minute and a second a move", 60000, 1000, 0, 1, 0, 0, 0, 1, 3746, 14984},
      {"a second left, a tenth a move", 1000, 100, 0, 1, 0, 0, 0, 1, 133.5, 351},
      {"less than the margin", 100, 0, 0, 1, 0, 0, 0, 1, 0.75, 20},
      {"nothing left", 0, 0, 0, 1, 0, 0, 0, 1, 0, 20},
      {"40 moves to go", 60000, 0, 40, 1, 0, 0, 0, 1, 1423, 5692},
      {"1 move to go", 60000, 0, 40, 79, 0, 0, 0, 1, 17076, 17076},
      {"st 5", 60000, 0, 0, 1, 5000, 0, 0, 1, 4750, 4750},
      {"st 5, two seconds left", 2000, 0, 0, 1, 5000, 0, 0, 1, 364, 364},
      {"st 5 with sd 8", 60000, 0, 0, 1, 5000, 8, 0, 1, 4750, 4750},
      {"sd 8", 60000, 0, 0, 1, 0, 8, 0, 1, 1e8, 1e8},
      {"analysis", 60000, 0, 0, 1, 5000, 0, 1, 1, 1e8, 1e8},
      {"bughouse", 60000, 0, 0, 1, 0, 0, 0, 0, 190, 190},
  };
  for (const Case& c : cases) {
    timeControl().incrementMs = c.incrementMs;
    timeControl().movesPerSession = c.movesPerSession;
    timeControl().moveTimeMs = c.moveTimeMs;
    engine().settings.search.maxDepth = c.depth;
    engine().modes.analyzeMode = c.analyzing;
    engine().mainWorker().board.crazyhouse = c.crazyhouse;
    engine().mainWorker().board.ply = c.ply;
    setClocks(kBlack, c.own, 60000);
    prepareSearch(engine(), engine().mainWorker(), xboardLimits());
    const StrongBudget budget = allocateStrongTime(engine().mainWorker());
    EXPECT_DOUBLE_EQ(budget.targetMs, c.target) << c.name;
    EXPECT_DOUBLE_EQ(budget.limitMs, c.limit) << c.name;
    EXPECT_EQ(engine().mainWorker().control.timeBudget, budget.limitMs) << c.name;
  }
}

// An unsettled search stretches the target: by half for each recent change
// of the best move (four at most), and by a hundredth for each point the
// score fell beyond 20 (two hundred at most), never past the limit.
TEST_F(TimeBudget, StrongTargetStretchesWhileTheSearchIsUnsettled) {
  struct Case {
    int changes, drop;
    double target;
  };
  const Case cases[] = {
      {0, 0, 1000},  {1, 0, 1500},   {2, 0, 2000},   {9, 0, 3000},   {0, 20, 1000},
      {0, 21, 1210}, {0, 100, 2000}, {0, 900, 3000}, {0, -50, 1000}, {4, 200, 4000},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(stretchedTarget(StrongBudget{1000, 4000}, c.changes, c.drop), c.target)
        << c.changes << " changes, " << c.drop << " down";
}

// The strong style's bughouse budget from both boards' clocks: the rule of
// thumb (a fifth of a second, half of it for a partner that wants fast
// moves or is short of time: under 10 s, or 10 s behind its own opponent);
// behind on our clock, faster; ahead, unsettled moves may take more, up to
// three rules at a lead of 3 s, and beyond that lead a twentieth of the rest
// on every move and a quarter at most; never more than a tenth of the
// clock's usable part (less a margin of 80 ms and 5 %), and most of an
// increment on top.
TEST(BughouseBudget, FollowsBothBoardsClocks) {
  struct Case {
    const char* name;
    int32_t own, opponent, partner, partnerOpponent;
    bool partnerWantsFast;
    int32_t incrementMs;
    double target, limit;
  };
  constexpr int32_t untold = kClockNotTold;
  const Case cases[] = {
      {"even clocks", 60000, 60000, untold, untold, false, 0, 190, 190},
      {"a second and a half ahead", 60000, 58500, untold, untold, false, 0, 190, 380},
      {"the kept lead of 3 s", 33000, 30000, untold, untold, false, 0, 190, 570},
      {"10 s ahead", 60000, 50000, untold, untold, false, 0, 540, 2320},
      {"23 s ahead: within a tenth of the clock", 50000, 27000, untold, untold, false, 0, 1190, 4742},
      {"behind", 30000, 40000, untold, untold, false, 0, 133, 190},
      {"far behind with 2 s left", 2000, 50000, untold, untold, false, 0, 133, 182},
      {"a second left, ahead", 1000, 500, untold, untold, false, 0, 87, 87},
      {"nothing left", 0, 10000, untold, untold, false, 0, 20, 20},
      {"a partner that wants fast moves", 60000, 60000, untold, untold, true, 0, 95, 95},
      {"a partner with 8 s", 60000, 60000, 8000, 9000, false, 0, 95, 95},
      {"a partner 12 s behind its opponent", 33000, 30000, 20000, 32001, false, 0, 95, 285},
      {"a partner 10 s behind its opponent", 33000, 30000, 20000, 30000, false, 0, 190, 570},
      {"a partner ahead", 33000, 30000, 40000, 20000, false, 0, 190, 570},
      {"a partner's clock without its opponent's", 33000, 30000, 15000, untold, false, 0, 190, 570},
      {"a second a move", 60000, 60000, untold, untold, false, 1000, 1090, 1090},
  };
  for (const Case& c : cases) {
    const StrongBudget budget =
        bughouseBudget({c.own, c.opponent, c.partner, c.partnerOpponent}, c.partnerWantsFast, c.incrementMs);
    EXPECT_DOUBLE_EQ(budget.targetMs, c.target) << c.name;
    EXPECT_DOUBLE_EQ(budget.limitMs, c.limit) << c.name;
  }
}

// Over every pair of clocks: the target within the limit; no search longer
// than a tenth of our clock, so a low clock never plans a move that flags;
// a search at a lead of 3 s or more leaves a lead (of 3 s less the three
// rules of thumb an unsettled move may take); more lead never less time,
// and a partner short of time never more.
TEST(BughouseBudget, NeverFlagsAndKeepsALead) {
  for (int32_t own : {0, 100, 200, 500, 1000, 3000, 10000, 30000, 60000, 120000}) {
    StrongBudget previous{1e9, 1e9};
    for (int32_t opponent = 0; opponent <= 120000; opponent += 250) {
      SCOPED_TRACE(std::to_string(own) + " against " + std::to_string(opponent));
      const StrongBudget budget = bughouseBudget({own, opponent, kClockNotTold, kClockNotTold}, false, 0);
      EXPECT_LE(budget.targetMs, budget.limitMs);
      EXPECT_LE(budget.limitMs, std::max(20.0, 0.1 * own));
      if (own - opponent >= 3000) EXPECT_GE(own - budget.limitMs - opponent, 3000 - 3 * 190);
      EXPECT_LE(budget.targetMs, previous.targetMs);
      EXPECT_LE(budget.limitMs, previous.limitMs);
      previous = budget;
      const StrongBudget hurried = bughouseBudget({own, opponent, 5000, 30000}, false, 0);
      EXPECT_LE(hurried.targetMs, budget.targetMs);
      EXPECT_LE(hurried.limitMs, budget.limitMs);
    }
  }
}

// In a game the plan reads our clock less what the decision has spent of
// the turn before this search (it sat or waited, and restarted the turn's
// budget), and the partner's clocks as it told them.
TEST_F(TimeBudget, TheStrongBughousePlanReadsTheSpentTurnAndThePartnersClocks) {
  struct Case {
    const char* name;
    int32_t spentMs, partnerMs, partnerOpponentMs;  // 0: untold
    double target, limit;
  };
  const Case cases[] = {
      {"ahead by 23 s", 0, 0, 0, 1190, 4742},
      {"40 s of the turn spent: behind by 17 s", 40000, 0, 0, 133, 190},
      {"a partner with 5 s", 0, 5000, 0, 1095, 4742},
      {"a partner far behind its opponent", 0, 20000, 50000, 1095, 4742},
      {"a partner with time", 0, 40000, 20000, 1190, 4742},
  };
  engine().mainWorker().board.crazyhouse = 0;
  for (const Case& c : cases) {
    setClocks(kWhite, 50000, 27000);
    engine().talk.partner = PartnerRecord{};
    engine().game.clock.turnStartTime = nowMs();
    engine().talk.partner.deciding = 1;
    engine().talk.partner.ourTurnStartMs = int(engine().game.clock.turnStartTime) - c.spentMs;
    if (c.partnerMs) {
      engine().talk.partner.clock = kClockTold;
      engine().talk.partner.clockMs = c.partnerMs;
      engine().talk.partner.clockAtMs = nowMs();
    }
    if (c.partnerOpponentMs) {
      engine().talk.partner.opponentClockTold = 1;
      engine().talk.partner.opponentClockMs = c.partnerOpponentMs;
      engine().talk.partner.opponentClockAtMs = nowMs();
    }
    prepareSearch(engine(), engine().mainWorker(), xboardLimits());
    const StrongBudget budget = allocateStrongTime(engine().mainWorker());
    EXPECT_DOUBLE_EQ(budget.targetMs, c.target) << c.name;
    EXPECT_DOUBLE_EQ(budget.limitMs, c.limit) << c.name;
    EXPECT_EQ(engine().mainWorker().control.timeBudget, c.limit) << c.name;
  }
}

}  // namespace
