// Default parameters, the command-line walk and the idle main-loop cycle.
#include "front/startup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decision/bughouse.h"
#include "engine_process.h"
#include "eval/state.h"
#include "front/state.h"
#include "position/random.h"
#include "position/state.h"
#include "search/clock.h"
#include "search/control.h"
#include "search/state.h"
#include "search/threads.h"

namespace {

TEST(SetDefaultParameters, DrawsTheFourRandomParametersInOrder) {
  const int32_t saved[] = {searchParams.nullReduct, evalWeights.nkfactor, evalWeights.bcfactor, evalWeights.defactor};
  seedRandom(80180);
  EXPECT_EQ(drawRandom(), 32496);
  EXPECT_EQ(drawRandom(), 16543);
  EXPECT_EQ(drawRandom(), 15690);
  EXPECT_EQ(drawRandom(), 19092);

  searchParams.maxDepth = 7;
  seedRandom(80180);
  setDefaultParameters();
  EXPECT_EQ(searchParams.nullReduct, 32496 % 3 + 1);
  EXPECT_EQ(evalWeights.nkfactor, 16543 % 10 + 5);
  EXPECT_EQ(evalWeights.bcfactor, 15690 % 7 + 3);
  EXPECT_EQ(evalWeights.defactor, 19092 % 3 + 1);
  EXPECT_EQ(searchParams.nullReduct, 1);
  EXPECT_EQ(evalWeights.nkfactor, 8);
  EXPECT_EQ(evalWeights.bcfactor, 6);  // 15690 = 7 * 2241 + 3
  EXPECT_EQ(evalWeights.defactor, 1);
  EXPECT_EQ(searchParams.nullMinDepth, 3);
  EXPECT_EQ(searchParams.maxDepth, 0);
  EXPECT_EQ(searchParams.checkExt, 3);
  EXPECT_EQ(searchParams.capExt, 2);
  EXPECT_EQ(searchParams.forceExt, 2);
  const int32_t values[] = {100, 200, 192, 195, 390};
  for (int piece = kPawn; piece <= kQueen; piece++) EXPECT_EQ(pieceValue[piece], values[piece - 1]) << piece;

  searchParams.nullReduct = saved[0];
  evalWeights.nkfactor = saved[1];
  evalWeights.bcfactor = saved[2];
  evalWeights.defactor = saved[3];
}

TEST(SetDefaultParameters, RandomParametersStayInTheirRanges) {
  const int32_t saved[] = {searchParams.nullReduct, evalWeights.nkfactor, evalWeights.bcfactor, evalWeights.defactor};
  seedRandom(1);
  for (int run = 0; run < 2000; run++) {
    setDefaultParameters();
    ASSERT_TRUE(searchParams.nullReduct >= 1 && searchParams.nullReduct <= 3) << searchParams.nullReduct;
    ASSERT_TRUE(evalWeights.nkfactor >= 5 && evalWeights.nkfactor <= 14) << evalWeights.nkfactor;
    ASSERT_TRUE(evalWeights.bcfactor >= 3 && evalWeights.bcfactor <= 9) << evalWeights.bcfactor;
    ASSERT_TRUE(evalWeights.defactor >= 1 && evalWeights.defactor <= 3) << evalWeights.defactor;
  }
  searchParams.nullReduct = saved[0];
  evalWeights.nkfactor = saved[1];
  evalWeights.bcfactor = saved[2];
  evalWeights.defactor = saved[3];
}

TEST(CommandLine, EachOptionWithItsValuesBecomesOneLine) {
  struct Case {
    std::vector<std::string> arguments;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {{"-hash", "64", "-sd", "8", "-learn"}, {"hash 64", "sd 8", "learn"}},
      {{}, {}},
      {{"stray", "words", "-sd", "8"}, {"sd 8"}},
      {{"-personality", "a.txt", "-personality", "b.txt"}, {"personality a.txt", "personality b.txt"}},
      {{"-tellics", "say", "hello", "there"}, {"tellics say hello there"}},
      {{"--x", "-", "v"}, {"-x", " v"}},
  };
  for (const Case& c : cases) {
    std::vector<const char*> argv{"tarnwick"};
    for (const std::string& argument : c.arguments) argv.push_back(argument.c_str());
    EXPECT_EQ(commandLinesFromArguments(int(argv.size()), argv.data()), c.lines)
        << "first argument: " << (c.arguments.empty() ? "(none)" : c.arguments[0]);
  }
}

// Sets the flags the cycle reads, and puts them back afterwards.
class MainLoopCycle : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = {modes.xboardMode,     modes.gameInProgress, modes.partnerPresent, modes.analyzeMode,
              modes.gameEndSent,    modes.forceMode,      rules.crazyhouseMode, sitGo.askedPartnerToSit,
              sitGo.partnerSitting, modes.ponderEnabled};
    savedBoard_ = {gameBoard.sideToMove, gameClock.engineColor};
    savedStart_ = gameClock.turnStartTime;
    savedClocks_ = {gameClock.clock[kWhite], gameClock.clock[kBlack]};
    savedBudget_ = mainWorker().control.timeBudget;
    modes.xboardMode = 1;
    modes.gameInProgress = modes.partnerPresent = modes.analyzeMode = modes.gameEndSent = 0;
    modes.forceMode = 0;
    rules.crazyhouseMode = 1;
    sitGo.askedPartnerToSit = sitGo.partnerSitting = 0;
  }
  void TearDown() override {
    int32_t* flags[] = {&modes.xboardMode,     &modes.gameInProgress, &modes.partnerPresent, &modes.analyzeMode,
                        &modes.gameEndSent,    &modes.forceMode,      &rules.crazyhouseMode, &sitGo.askedPartnerToSit,
                        &sitGo.partnerSitting, &modes.ponderEnabled};
    for (size_t i = 0; i < saved_.size(); i++) *flags[i] = saved_[i];
    gameBoard.sideToMove = Color(savedBoard_[0]);
    gameClock.engineColor = Color(savedBoard_[1]);
    gameClock.turnStartTime = savedStart_;
    gameClock.clock[kWhite] = savedClocks_[0];
    gameClock.clock[kBlack] = savedClocks_[1];
    mainWorker().control.timeBudget = savedBudget_;
  }
  // A bughouse game with the opponent to move since thinkingMs ago.
  static void opponentThinking(int thinkingMs) {
    modes.gameInProgress = 1;
    rules.crazyhouseMode = 0;
    gameClock.engineColor = kBlack;
    gameBoard.sideToMove = kWhite;
    gameClock.turnStartTime = nowMs() - thinkingMs;
    gameClock.clock[kWhite] = gameClock.clock[kBlack] = 60000;  // a minute each: the partner can sit
  }

  std::vector<int32_t> saved_;
  std::vector<int32_t> savedBoard_;
  std::vector<int32_t> savedClocks_;
  double savedStart_ = 0, savedBudget_ = 0;
};

constexpr char kGameEndLines[] = "tellics gameend1\ntellics gameend2\ntellics gameend3\ntellics gameend4\n";
constexpr char kSitRequest[] = "tellics ptell sit (my opponent is waiting for something)\n";

TEST_F(MainLoopCycle, GameEndLinesGoOutOncePerGame) {
  OutputCapture capture;
  mainLoopCycle();
  mainLoopCycle();
  EXPECT_EQ(capture.standardOutput(), kGameEndLines);
  modes.gameEndSent = 0;  // a new game has started and ended
  mainLoopCycle();
  EXPECT_EQ(capture.standardOutput(), std::string(kGameEndLines) + kGameEndLines);
}

TEST_F(MainLoopCycle, NoGameEndLinesOutsideXboardDuringAGameWithAPartnerOrInAnalysis) {
  int32_t* const blockers[] = {&modes.gameInProgress, &modes.partnerPresent, &modes.analyzeMode};
  modes.forceMode = 1;  // a game in progress would otherwise have the engine think
  for (int32_t* blocker : blockers) {
    OutputCapture capture;
    *blocker = 1;
    mainLoopCycle();
    *blocker = 0;
    EXPECT_EQ(capture.standardOutput(), "");
    EXPECT_EQ(modes.gameEndSent, 0);
  }
  OutputCapture capture;
  modes.xboardMode = 0;
  mainLoopCycle();
  EXPECT_EQ(capture.standardOutput(), "");
}

TEST_F(MainLoopCycle, AsksThePartnerToSitOnceWhenTheBughouseOpponentThinksTenSeconds) {
  OutputCapture capture;
  opponentThinking(10000);
  mainLoopCycle();
  mainLoopCycle();
  EXPECT_EQ(capture.standardOutput(), kSitRequest);
  EXPECT_EQ(sitGo.askedPartnerToSit, 1);
  EXPECT_EQ(mainWorker().control.timeBudget, 100000000.0);  // the polls' time test stays quiet between searches
}

TEST_F(MainLoopCycle, NoSitRequestWhenItIsNotCalledFor) {
  struct Case {
    const char* why;
    void (*arrange)();
  };
  const Case cases[] = {
      {"the opponent has thought less than 10 seconds", [] { gameClock.turnStartTime = nowMs() - 5000; }},
      {"the partner sits already", [] { sitGo.partnerSitting = 1; }},
      {"the partner was asked already", [] { sitGo.askedPartnerToSit = 1; }},
      {"crazyhouse",
       [] {
         rules.crazyhouseMode = 1;
         modes.ponderEnabled = 0;  // the cycle would think on the opponent's time instead
       }},
      {"force mode", [] { modes.forceMode = 1; }},
      {"no game", [] { modes.gameInProgress = 0; }},
  };
  modes.xboardMode = 0;  // no game-end lines in the way
  for (const Case& c : cases) {
    OutputCapture capture;
    opponentThinking(20000);
    sitGo.partnerSitting = sitGo.askedPartnerToSit = modes.forceMode = 0;
    c.arrange();
    mainLoopCycle();
    EXPECT_EQ(capture.standardOutput(), "") << c.why;
  }
}

}  // namespace
