// Default parameters, the command-line walk and the idle main-loop cycle.
#include "front/startup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decision/bughouse.h"
#include "decision/engine.h"
#include "engine_process.h"
#include "eval/weights.h"
#include "front/frontend.h"
#include "front/state.h"
#include "position/random.h"
#include "search/clock.h"
#include "search/control.h"
#include "search/records.h"
#include "search/threads.h"

namespace {

// The same seed is planted twice: first to pin the raw draws, then so that setDefaultParameters()
// consumes that very sequence. Which draw feeds which parameter therefore matters: with the middle
// two exchanged, nkfactor would be 15690 % 10 + 5 = 5 and bcfactor 16543 % 7 + 3 = 5, not 8 and 6.
TEST(SetDefaultParameters, DrawsTheFourRandomParametersInOrder) {
  renewFrontEnd();
  seedRandom(engine().random, 80180);
  EXPECT_EQ(drawRandom(engine().random), 32496);
  EXPECT_EQ(drawRandom(engine().random), 16543);
  EXPECT_EQ(drawRandom(engine().random), 15690);
  EXPECT_EQ(drawRandom(engine().random), 19092);

  // A value other than the default, so that the 0 expected below shows the call resets it.
  engine().settings.search.maxDepth = 7;
  seedRandom(engine().random, 80180);
  engine().setDefaultParameters();
  EXPECT_EQ(engine().settings.search.nullReduct, 32496 % 3 + 1);
  EXPECT_EQ(engine().settings.weights.nkfactor, 16543 % 10 + 5);
  EXPECT_EQ(engine().settings.weights.bcfactor, 15690 % 7 + 3);
  EXPECT_EQ(engine().settings.weights.defactor, 19092 % 3 + 1);
  // The same results as plain numbers: 32496 and 19092 are multiples of 3, which leaves 1 for
  // both, and 16543 % 10 = 3 gives 8.
  EXPECT_EQ(engine().settings.search.nullReduct, 1);
  EXPECT_EQ(engine().settings.weights.nkfactor, 8);
  EXPECT_EQ(engine().settings.weights.bcfactor, 6);  // 15690 = 7 * 2241 + 3
  EXPECT_EQ(engine().settings.weights.defactor, 1);
  EXPECT_EQ(engine().settings.search.nullMinDepth, 3);
  EXPECT_EQ(engine().settings.search.maxDepth, 0);
  EXPECT_EQ(engine().settings.search.checkExt, 3);
  EXPECT_EQ(engine().settings.search.capExt, 2);
  EXPECT_EQ(engine().settings.search.forceExt, 2);
  // The list begins at kPawn, hence the index piece - 1 below.
  const int32_t values[] = {100, 200, 192, 195, 390};
  for (int piece = kPawn; piece <= kQueen; piece++)
    EXPECT_EQ(engine().settings.values.piece[piece], values[piece - 1]) << piece;
}

TEST(SetDefaultParameters, RandomParametersStayInTheirRanges) {
  renewFrontEnd();
  seedRandom(engine().random, 1);
  // The generator is seeded once, before the loop, so each run goes on along the sequence and sees
  // new draws. A remainder plus an offset bounds each parameter: % 10 + 5, for example, can give 5
  // to 14. ASSERT ends the test at the first value out of range instead of reporting up to 2000 of
  // them.
  for (int run = 0; run < 2000; run++) {
    engine().setDefaultParameters();
    ASSERT_TRUE(engine().settings.search.nullReduct >= 1 && engine().settings.search.nullReduct <= 3)
        << engine().settings.search.nullReduct;
    ASSERT_TRUE(engine().settings.weights.nkfactor >= 5 && engine().settings.weights.nkfactor <= 14)
        << engine().settings.weights.nkfactor;
    ASSERT_TRUE(engine().settings.weights.bcfactor >= 3 && engine().settings.weights.bcfactor <= 9)
        << engine().settings.weights.bcfactor;
    ASSERT_TRUE(engine().settings.weights.defactor >= 1 && engine().settings.weights.defactor <= 3)
        << engine().settings.weights.defactor;
  }
}

// A word with a leading dash opens a line and loses that one dash; the words after it are joined
// on with blanks, and words before the first option are dropped. So "--x" keeps its second dash,
// and a lone "-" opens an empty line to which "v" is added as " v".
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
    // The walk skips the first entry, the program's name, so it turns up in none of the expected
    // lines.
    std::vector<const char*> argv{"tarnwick"};
    // The pointers refer to the strings in c.arguments, so the loop must take them by reference: a
    // copy would be gone before the call.
    for (const std::string& argument : c.arguments) argv.push_back(argument.c_str());
    EXPECT_EQ(commandLinesFromArguments(int(argv.size()), argv.data()), c.lines)
        << "first argument: " << (c.arguments.empty() ? "(none)" : c.arguments[0]);
  }
}

// A new front end and engine (a crazyhouse game not begun) under xboard.
class MainLoopCycle : public ::testing::Test {
 protected:
  void SetUp() override {
    renewFrontEnd();
    engine().modes.xboardMode = 1;
  }
  // A bughouse game with the opponent to move since thinkingMs ago.
  static void opponentThinking(int thinkingMs) {
    engine().modes.gameInProgress = 1;
    engine().game.board.crazyhouse = 0;
    engine().game.clock.engineColor = kBlack;
    engine().game.board.sideToMove = kWhite;
    // The start of the turn is moved back instead of waiting; time that passes before the cycle
    // only makes the wait longer.
    engine().game.clock.turnStartTime = nowMs() - thinkingMs;
    engine().game.clock.clock[kWhite] = engine().game.clock.clock[kBlack] =
        60000;  // a minute each: the partner can sit
  }
};

constexpr char kGameEndLines[] = "tellics gameend1\ntellics gameend2\ntellics gameend3\ntellics gameend4\n";
constexpr char kSitRequest[] = "tellics ptell sit (my opponent is waiting for something)\n";

TEST_F(MainLoopCycle, GameEndLinesGoOutOncePerGame) {
  OutputCapture capture;
  mainLoopCycle();
  mainLoopCycle();
  EXPECT_EQ(capture.standardOutput(), kGameEndLines);
  // The flag is what kept the second cycle silent. The captured text accumulates, so the lines are
  // expected twice in a row below.
  engine().modes.gameEndSent = 0;  // a new game has started and ended
  mainLoopCycle();
  EXPECT_EQ(capture.standardOutput(), std::string(kGameEndLines) + kGameEndLines);
}

TEST_F(MainLoopCycle, NoGameEndLinesOutsideXboardDuringAGameWithAPartnerOrInAnalysis) {
  int32_t* const blockers[] = {&engine().modes.gameInProgress, &engine().modes.partnerPresent,
                               &engine().modes.analyzeMode};
  engine().modes.forceMode = 1;  // a game in progress would otherwise have the engine think
  // One blocker at a time is raised and then lowered again, so each must suffice by itself. A
  // blocked cycle must also leave gameEndSent at 0, or the lines would be lost once the blocker is
  // gone.
  for (int32_t* blocker : blockers) {
    OutputCapture capture;
    *blocker = 1;
    mainLoopCycle();
    *blocker = 0;
    EXPECT_EQ(capture.standardOutput(), "");
    EXPECT_EQ(engine().modes.gameEndSent, 0);
  }
  OutputCapture capture;
  engine().modes.xboardMode = 0;
  mainLoopCycle();
  EXPECT_EQ(capture.standardOutput(), "");
}

TEST_F(MainLoopCycle, AsksThePartnerToSitOnceWhenTheBughouseOpponentThinksTenSeconds) {
  OutputCapture capture;
  // Exactly the limit, which already counts. The game in progress keeps the game-end lines out of
  // the output, although xboard mode is on.
  opponentThinking(10000);
  mainLoopCycle();
  mainLoopCycle();
  EXPECT_EQ(capture.standardOutput(), kSitRequest);
  EXPECT_EQ(engine().talk.sitGo.askedPartnerToSit, 1);
  EXPECT_EQ(engine().mainWorker().control.timeBudget,
            100000000.0);  // the polls' time test stays quiet between searches
}

// Every case starts from a position in which the request would go out, 20 seconds into the
// opponent's turn, and arrange() then takes away one condition.
TEST_F(MainLoopCycle, NoSitRequestWhenItIsNotCalledFor) {
  struct Case {
    const char* why;
    void (*arrange)();
  };
  const Case cases[] = {
      {"the opponent has thought less than 10 seconds", [] { engine().game.clock.turnStartTime = nowMs() - 5000; }},
      {"the partner sits already", [] { engine().talk.sitGo.partnerSitting = 1; }},
      {"the partner was asked already", [] { engine().talk.sitGo.askedPartnerToSit = 1; }},
      {"crazyhouse",
       [] {
         // opponentThinking() puts this back to 0 for the next case, whereas ponderEnabled stays 0
         // for the rest of the test.
         engine().game.board.crazyhouse = 1;
         engine().modes.ponderEnabled = 0;  // the cycle would think on the opponent's time instead
       }},
      {"force mode", [] { engine().modes.forceMode = 1; }},
      {"no game", [] { engine().modes.gameInProgress = 0; }},
  };
  engine().modes.xboardMode = 0;  // no game-end lines in the way
  for (const Case& c : cases) {
    OutputCapture capture;
    opponentThinking(20000);
    // Clears what earlier cases set; this and opponentThinking() must come before arrange(), or
    // they would undo its change.
    engine().talk.sitGo.partnerSitting = engine().talk.sitGo.askedPartnerToSit = engine().modes.forceMode = 0;
    c.arrange();
    mainLoopCycle();
    EXPECT_EQ(capture.standardOutput(), "") << c.why;
  }
}

}  // namespace
