// The time budget of a search and the time test.
#include "decision/clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "decision/state.h"
#include "front/state.h"
#include "position/random.h"
#include "position/state.h"
#include "search/state.h"

namespace {

class TimeBudget : public ::testing::Test {
 protected:
  void SetUp() override {
    maxDepth = 0;
    analyzeMode = 0;
    crazyhouseMode = 1;
  }
  void TearDown() override {
    maxDepth = 0;
    analyzeMode = 0;
    crazyhouseMode = 1;
    timeBudget = 0;
  }
  static void setClocks(int engineColor, int own, int opponent) {
    searchBoard.engineColor = engineColor;
    searchBoard.clock[engineColor] = own;
    searchBoard.clock[otherColor(engineColor)] = opponent;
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
  for (int engineColor : {kWhite, kBlack})
    for (const Case& c : cases) {
      setClocks(engineColor, c.own, c.opponent);
      allocateTime();
      EXPECT_EQ(timeBudget, c.budget) << "own " << c.own << ", opponent " << c.opponent << ", colour " << engineColor;
    }
}

TEST_F(TimeBudget, DepthLimitOrAnalysisMeansUnlimited) {
  struct Case {
    int depth, analyzing, crazyhouse;
  };
  for (const Case c : {Case{8, 0, 1}, Case{0, 1, 1}, Case{3, 0, 0}, Case{0, 1, 0}}) {
    maxDepth = c.depth;
    analyzeMode = c.analyzing;
    crazyhouseMode = c.crazyhouse;
    setClocks(kWhite, 500, 90000);
    allocateTime();
    EXPECT_EQ(timeBudget, 100000000.0) << "sd " << c.depth << ", analyze " << c.analyzing;
  }
}

TEST_F(TimeBudget, BughouseDrawsBetween100And279WhateverTheClocks) {
  crazyhouseMode = 0;
  seedRandom(12345);
  double lowest = 1e9, highest = 0;
  for (int i = 0; i < 20000; i++) {
    setClocks(i & 1, i % 3 == 0 ? 100 : 600000, 30000);
    allocateTime();
    ASSERT_EQ(timeBudget, double(int(timeBudget))) << "draw " << i;
    lowest = std::min(lowest, timeBudget);
    highest = std::max(highest, timeBudget);
  }
  EXPECT_EQ(lowest, 100);
  EXPECT_EQ(highest, 279);
}

TEST_F(TimeBudget, BughouseHalvesTheBudgetForAPartnerThatWantsFastMovesOrSitsDead) {
  crazyhouseMode = 0;
  setClocks(kBlack, 60000, 60000);
  const auto budgets = [] {
    seedRandom(777);
    std::vector<double> drawn;
    for (int i = 0; i < 50; i++) {
      allocateTime();
      drawn.push_back(timeBudget);
    }
    return drawn;
  };
  resetPartner();
  const std::vector<double> usual = budgets();
  for (int32_t* flag : {&partner.wantsFast, &partner.dead}) {
    resetPartner();
    *flag = 1;
    const std::vector<double> fast = budgets();
    for (size_t i = 0; i < usual.size(); i++) ASSERT_EQ(fast[i], usual[i] * 0.5) << "draw " << i;
  }
  resetPartner();
}

TEST(TimeUp, HoldsFromTheMomentTheElapsedTimeEqualsTheBudget) {
  const double savedStart = gameBoard.turnStartTime, savedBudget = timeBudget;
  // Retried until one check runs within a single millisecond of the clock.
  for (int attempt = 0;; attempt++) {
    ASSERT_LT(attempt, 1000) << "the clock never stood still for a millisecond";
    const int now = nowMs();
    gameBoard.turnStartTime = now - 1000;
    timeBudget = 1000;
    const bool atBudget = timeUp();
    timeBudget = 1001;
    const bool belowBudget = timeUp();
    if (nowMs() != now) continue;
    EXPECT_TRUE(atBudget);
    EXPECT_FALSE(belowBudget);
    break;
  }
  gameBoard.turnStartTime = savedStart;
  timeBudget = savedBudget;
}

}  // namespace
