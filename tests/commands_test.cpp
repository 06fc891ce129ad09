// The command interpreter in this process: what each command does to the
// game board, the flags and the parameters, and long scripted games.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "decision/bughouse.h"
#include "decision/engine.h"
#include "decision/gamerecord.h"
#include "eval/weights.h"
#include "front/movetext.h"
#include "front/state.h"
#include "front_fixture.h"
#include "movegen/legal.h"
#include "position/fen.h"
#include "position/placement.h"
#include "position/verify.h"
#include "search/classic_root.h"
#include "search/control.h"
#include "search/records.h"
#include "search/strong_root.h"
#include "search/style.h"
#include "search/threads.h"

namespace {

// Holdings written as "white/black" in piece-code order, e.g. "PNN/p".
std::string holdingsOf(const Board& board) {
  // The index into " PRNBQ" is the piece code itself, with a blank for code 0, so the order is
  // pawn, rook, knight, bishop, queen. One pawn and two knights for white and one pawn for black
  // give "PNN/p"; two empty hands give "/".
  std::string text;
  for (int color = kWhite; color <= kBlack; color++) {
    if (color == kBlack) text += '/';
    for (int piece = kPawn; piece <= kQueen; piece++)
      text += std::string(size_t(board.holdings[color][piece]), color == kWhite ? " PRNBQ"[piece] : " prnbq"[piece]);
  }
  return text;
}

using CommandTest = FrontEndTest;

// A text is taken as a whole: either both bracketed groups are readable and replace both hands, or
// neither hand changes. Letter case does not matter within a group, because the group decides the
// colour: "[qQbr][Pp]" gives "RBQQ/pp".
TEST_F(CommandTest, HoldingTextsSetBothHandsOrNothing) {
  struct Case {
    const char* text;
    const char* holdings;  // after starting from "R/q"
  };
  const std::string sixteen(16, 'P');
  const Case cases[] = {
      {"[PNN][p]", "PNN/p"},
      {"[][]", "/"},
      {"[qQbr][Pp]", "RBQQ/pp"},
      {"x[N]y[B]z", "N/b"},
      {"[PNN] [p]", "PNN/p"},  // anything between the groups is skipped
      {"[K][]", "R/q"},        // a king is no piece in hand
      {"[P N][]", "R/q"},
      {"[PNN]", "R/q"},  // black's group is missing
      {"[PNN][p", "R/q"},
      {"", "R/q"},
      {"PNN", "R/q"},
  };
  run({"variant bughouse"});
  for (const Case& c : cases) {
    // Every row starts again from "R/q", so a refused text shows up as "R/q" and an accepted
    // "[][]" as "/". Hands left over from the row before would make the two hard to tell apart.
    engine().setHoldingsFromText("[R][q]");
    engine().setHoldingsFromText(c.text);
    EXPECT_EQ(holdingsOf(engine().game.board), c.holdings) << c.text;
    // An empty answer means no inconsistency was found; this must hold after a refused text just
    // as after an accepted one.
    EXPECT_EQ(boardInconsistency(engine().game.board), "") << c.text;
  }
}

// Sixteen of one piece in one hand is the most a text may ask for, and both hands may reach it at
// once. One more refuses the whole text, including the group that was in order.
TEST_F(CommandTest, HoldingCountsBeyondSixteenAreRefused) {
  run({"variant bughouse"});
  engine().setHoldingsFromText("[R][q]");
  engine().setHoldingsFromText(("[" + std::string(16, 'P') + "][" + std::string(16, 'n') + "]").c_str());
  EXPECT_EQ(engine().game.board.holdings[kWhite][kPawn], 16);
  EXPECT_EQ(engine().game.board.holdings[kBlack][kKnight], 16);
  // The second text mixes nine capital and eight small queens. They count as one piece, 9 + 8 =
  // 17, so it is refused although neither spelling alone passes sixteen.
  for (const std::string& text :
       {"[" + std::string(17, 'p') + "][]", "[][" + std::string(9, 'Q') + std::string(8, 'q') + "]"}) {
    engine().setHoldingsFromText("[R][q]");
    engine().setHoldingsFromText(text.c_str());
    EXPECT_EQ(holdingsOf(engine().game.board), "R/q") << text;
  }
  EXPECT_EQ(boardInconsistency(engine().game.board), "");
}

// The two boards are treated differently: the game board gets exactly the hands of the text, while
// the main worker's search board gets one pawn and one knight more for the side that is not to
// move.
TEST_F(CommandTest, HoldingCommandActsInBughouseOnlyAndGivesTheWaitingSideAPawnAndKnight) {
  run({"variant crazyhouse", "holding [Q] [r]"});
  EXPECT_EQ(holdingsOf(engine().game.board), "/");

  // Force mode keeps the engine from answering e2e4, so black stays to move and white is the side
  // that waits.
  run({"variant bughouse", "force", "e2e4"});  // black to move: white waits
  // The search board must start as a copy of the game board, with the same side to move and empty
  // hands, for "PN/" below to be just what the command added.
  copyBoard(engine().game.board, engine().mainWorker().board);
  run({"holding [PNN] [p]"});
  EXPECT_EQ(holdingsOf(engine().game.board), "PNN/p");
  EXPECT_EQ(holdingsOf(engine().mainWorker().board), "PN/");
  EXPECT_EQ(boardInconsistency(engine().mainWorker().board), "");

  // However many holding lines come between two searches, the search board
  // never holds more of a piece than a Board can.
  for (int i = 0; i < 40; i++) run({"holding [] []"});
  // The first holding line left one pawn and one knight here and each of the forty others adds
  // another of both, so the counts run into kMaxHolding and stay there.
  EXPECT_EQ(engine().mainWorker().board.holdings[kWhite][kPawn], kMaxHolding);
  EXPECT_EQ(engine().mainWorker().board.holdings[kWhite][kKnight], kMaxHolding);
  EXPECT_EQ(boardInconsistency(engine().mainWorker().board), "");
  // The game board follows the last text alone, so nothing piles up on it.
  EXPECT_EQ(holdingsOf(engine().game.board), "/");
}

// Numbers are read from the leading digits with an optional sign, text without digits counts as 0,
// and values beyond 32 bits stop at the nearest limit instead of wrapping round.
TEST_F(CommandTest, OptionWordsSetTheirParametersFromTheLeadingDigits) {
  struct Case {
    const char* line;
    int32_t* parameter;
    int32_t value;
  };
  // The pointers refer to the live settings of the engine, so each row can both preset and read
  // its parameter. For "rating" the value is the first number minus the second, with a missing
  // second number as 0: 2000 - 1800 = 200. The difference is limited too: 2147483647 + 2147483648
  // does not fit and becomes INT32_MAX.
  const Case cases[] = {
      {"sd 12", &engine().settings.search.maxDepth, 12},
      {"sd 12abc", &engine().settings.search.maxDepth, 12},
      {"sd abc", &engine().settings.search.maxDepth, 0},
      {"sd", &engine().settings.search.maxDepth, 0},
      {"sd -3", &engine().settings.search.maxDepth, -3},
      {"sd +4", &engine().settings.search.maxDepth, 4},
      {"sd 2147483647", &engine().settings.search.maxDepth, INT32_MAX},
      {"sd 2147483648", &engine().settings.search.maxDepth, INT32_MAX},
      {"sd 99999999999999999999999", &engine().settings.search.maxDepth, INT32_MAX},
      {"sd -2147483648", &engine().settings.search.maxDepth, INT32_MIN},
      {"sd -99999999999999999999999", &engine().settings.search.maxDepth, INT32_MIN},
      {"nullreduct 2", &engine().settings.search.nullReduct, 2},
      {"capext 5", &engine().settings.search.capExt, 5},
      {"checkext 6", &engine().settings.search.checkExt, 6},
      {"forceext 7", &engine().settings.search.forceExt, 7},
      {"qvalue 900", &engine().settings.values.piece[kQueen], 900},
      {"rvalue 500", &engine().settings.values.piece[kRook], 500},
      {"bvalue 330", &engine().settings.values.piece[kBishop], 330},
      {"nvalue 320", &engine().settings.values.piece[kKnight], 320},
      {"bcfactor 4", &engine().settings.weights.bcfactor, 4},
      {"nkfactor 11", &engine().settings.weights.nkfactor, 11},
      {"defactor 2", &engine().settings.weights.defactor, 2},
      {"rating 2000 1800", &engine().settings.search.ratingDiff, 200},
      {"rating 1500", &engine().settings.search.ratingDiff, 1500},
      {"rating 2147483647 -2147483648", &engine().settings.search.ratingDiff, INT32_MAX},
      {"rating -2147483648 2147483647", &engine().settings.search.ratingDiff, INT32_MIN},
  };
  // The preset 12345 is no row's expected value, so a command that leaves its parameter alone
  // fails the check, also in the rows that expect 0.
  for (const Case& c : cases) {
    *c.parameter = 12345;
    EXPECT_EQ(run({c.line}), "") << c.line;
    EXPECT_EQ(*c.parameter, c.value) << c.line;
  }
}

// The style comes from its own command or from the interface's option
// dialog; a word that names no style or option is answered and changes nothing.
TEST_F(CommandTest, StyleAndStyleOptionChooseTheSearch) {
  // Styles are compared by address, so "after" must be the very object that classicStyle() or
  // strongStyle() returns.
  struct Case {
    const char* line;
    const Style *before, *after;
    const char* answer;
  };
  // Names are matched exactly, including letter case: "Strong" is no style. An unknown value is
  // quoted alone ("fast"), whereas an unknown option is quoted with its value ("Hash=64"). "option
  // Style" without "=" counts as an unknown option.
  const Case cases[] = {
      {"style strong", &classicStyle(), &strongStyle(), ""},
      {"style classic", &strongStyle(), &classicStyle(), ""},
      {"style Strong", &classicStyle(), &classicStyle(), "Error (unknown style): Strong\n"},
      {"style", &strongStyle(), &strongStyle(), "Error (unknown style): \n"},
      {"option Style=strong", &classicStyle(), &strongStyle(), ""},
      {"option Style=classic", &strongStyle(), &classicStyle(), ""},
      {"option Style=fast", &strongStyle(), &strongStyle(), "Error (unknown style): fast\n"},
      {"option Style", &strongStyle(), &strongStyle(), "Error (unknown option): Style\n"},
      {"option Styles=strong", &classicStyle(), &classicStyle(), "Error (unknown option): Styles=strong\n"},
      {"option Hash=64", &classicStyle(), &classicStyle(), "Error (unknown option): Hash=64\n"},
  };
  for (const Case& c : cases) {
    // The style is set directly and not by a command, so a row does not depend on the row before.
    // Where a change is expected, "before" is the other style; where the line is refused, the
    // style must still be the one set here.
    engine().settings.style = c.before;
    EXPECT_EQ(run({c.line}), c.answer) << c.line;
    EXPECT_EQ(engine().settings.style, c.after) << c.line;
  }
}

// The spin options of the features take a whole number within their bounds
// and keep it from search to search; anything else is answered and changes nothing.
TEST_F(CommandTest, TheLinesAndSkillOptionsTakeANumberWithinTheirBounds) {
  struct Case {
    const char* line;
    int32_t lines, skill;
    const char* answer;
  };
  // The rows build on one another, as nothing is reset between them. MultiPV=1 brings the 64 back
  // to 1, and the refused values after it must leave that 1 in place; Skill Level=0 likewise stays
  // through the refused 21 and -1 until the row with 20. Reordering the rows changes what they
  // must expect.
  const Case cases[] = {
      {"option MultiPV=3", 3, 20, ""},
      {"option MultiPV=64", 64, 20, ""},
      {"option MultiPV=1", 1, 20, ""},
      {"option MultiPV=0", 1, 20, "Error (MultiPV must be a number from 1 to 64): 0\n"},
      {"option MultiPV=65", 1, 20, "Error (MultiPV must be a number from 1 to 64): 65\n"},
      {"option MultiPV=2x", 1, 20, "Error (MultiPV must be a number from 1 to 64): 2x\n"},
      {"option MultiPV=", 1, 20, "Error (MultiPV must be a number from 1 to 64): \n"},
      {"option Skill Level=0", 1, 0, ""},
      {"option Skill Level=21", 1, 0, "Error (Skill Level must be a number from 0 to 20): 21\n"},
      {"option Skill Level=-1", 1, 0, "Error (Skill Level must be a number from 0 to 20): -1\n"},
      {"option Skill Level=20", 1, 20, ""},
      {"option Skill=5", 1, 20, "Error (unknown option): Skill=5\n"},
      {"option MultiPVs=5", 1, 20, "Error (unknown option): MultiPVs=5\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run({c.line}), c.answer) << c.line;
    // A number must show both in the stored choices and in what xboardLimits() returns, for a
    // refused line as well as for an accepted one.
    EXPECT_EQ(searchChoices().lines, c.lines) << c.line;
    EXPECT_EQ(searchChoices().skill, c.skill) << c.line;
    EXPECT_EQ(xboardLimits().lines, c.lines) << c.line;
    EXPECT_EQ(xboardLimits().skill, c.skill) << c.line;
  }
}

// The strong style plays without the random draws of the default parameters.
TEST_F(CommandTest, TheStrongStyleFixesTheDrawnParameters) {
  // With 12345 in all four parameters beforehand, the fixed values checked below can only have
  // been set by the command.
  engine().modes.gameInProgress = 0;
  engine().settings.search.nullReduct = engine().settings.weights.nkfactor = engine().settings.weights.bcfactor =
      engine().settings.weights.defactor = 12345;
  run({"style strong"});
  EXPECT_EQ(engine().settings.search.nullReduct, 2);
  EXPECT_EQ(engine().settings.weights.nkfactor, 9);
  EXPECT_EQ(engine().settings.weights.bcfactor, 6);
  EXPECT_EQ(engine().settings.weights.defactor, 2);
}

// "level MPS BASE INC": the moves per session and the increment, in
// seconds with or without a fraction; a bad increment is none.
TEST_F(CommandTest, LevelSetsTheMovesPerSessionAndTheIncrement) {
  struct Case {
    const char* line;
    int32_t movesPerSession, incrementMs;
  };
  // Increments are turned into milliseconds, so 0.1 becomes 100 and 2.5 becomes 2500. Negative,
  // unreadable, missing and "nan" increments become 0, and 1e30 is held at 86400000, which is 24
  // hours. A negative number of moves per session becomes 0 without spoiling the increment on the
  // same line.
  const Case cases[] = {
      {"level 0 1 0", 0, 0},           {"level 40 5 0", 40, 0},    {"level 0 2:30 1", 0, 1000},
      {"level 0 10 0.1", 0, 100},      {"level 0 1 2.5", 0, 2500}, {"level 0 1 -3", 0, 0},
      {"level 0 1 x", 0, 0},           {"level 0 1", 0, 0},        {"level -5 1 1", 0, 1000},
      {"level 0 1 1e30", 0, 86400000}, {"level 0 1 nan", 0, 0},
  };
  for (const Case& c : cases) {
    // Both fields are preset to a value no row expects, so a 0 below was written by the command
    // and is not just left over.
    timeControl().movesPerSession = timeControl().incrementMs = 12345;
    EXPECT_EQ(run({c.line}), "") << c.line;
    EXPECT_EQ(timeControl().movesPerSession, c.movesPerSession) << c.line;
    EXPECT_EQ(timeControl().incrementMs, c.incrementMs) << c.line;
  }
}

// "time" sets the engine's own clock and "otim" the opponent's, so the colour command before it
// decides which entry changes. The unit goes from hundredths to thousandths of a second: 12345
// becomes 123450.
TEST_F(CommandTest, ClocksTakeCentisecondsWithoutGoingNegativeOrOverflowing) {
  struct Case {
    const char* colourLine;
    const char* clockLine;
    Color color;
    int32_t milliseconds;
  };
  // 214748365 is the first value whose tenfold, 2147483650, no longer fits in 32 signed bits, so
  // the limit has to be applied before or without a 32-bit multiplication. Negative values become
  // 0, however long they are.
  const Case cases[] = {
      {"white", "time 12345", kBlack, 123450},  // "white": the engine plays black
      {"white", "otim 100", kWhite, 1000},
      {"black", "time 100", kWhite, 1000},
      {"black", "otim 7", kBlack, 70},
      {"black", "time -5", kWhite, 0},
      {"black", "time 0", kWhite, 0},
      {"black", "time 100000000", kWhite, kLongestClockMs},
      {"black", "time 100000001", kWhite, kLongestClockMs},
      {"black", "time 214748365", kWhite, kLongestClockMs},
      {"black", "otim 99999999999999", kBlack, kLongestClockMs},
      {"black", "otim -99999999999999", kBlack, 0},
  };
  run({"variant crazyhouse"});
  for (const Case& c : cases) {
    // Both clocks start at 777, so the test also sees it when a command touches the clock of the
    // other colour.
    engine().game.clock.clock[kWhite] = engine().game.clock.clock[kBlack] = 777;
    run({c.colourLine, c.clockLine});
    EXPECT_EQ(engine().game.clock.clock[c.color], c.milliseconds) << c.colourLine << ", " << c.clockLine;
    EXPECT_EQ(engine().game.clock.clock[otherColor(c.color)], 777) << c.colourLine << ", " << c.clockLine;
  }
}

// The two colour commands name the side to move, and the engine takes the opposite colour: after
// "white" it plays black, after "black" white.
TEST_F(CommandTest, WhiteAndBlackSetTheSideToMoveAndTheEngineColour) {
  run({"variant crazyhouse", "force", "e2e4"});
  // The double step has to leave an en passant square first, or the check after "white" would
  // prove nothing. That square lies behind white's own pawn and means nothing once white is to
  // move, so the command has to clear it.
  ASSERT_NE(engine().game.board.epSquare, kNoEpSquare);
  run({"white"});
  EXPECT_EQ(engine().game.board.sideToMove, kWhite);
  EXPECT_EQ(engine().game.clock.engineColor, kBlack);
  EXPECT_EQ(engine().game.board.epSquare, kNoEpSquare);
  run({"black"});
  EXPECT_EQ(engine().game.board.sideToMove, kBlack);
  EXPECT_EQ(engine().game.clock.engineColor, kWhite);
}

TEST_F(CommandTest, GoForceAnalyzeAndMoveNowSetTheModes) {
  run({"result 1-0", "force"});  // no game
  // Force mode is written directly, so the check on "go" does not rest on what "force" does when
  // no game is running.
  engine().modes.forceMode = 1;
  run({"go"});
  EXPECT_EQ(engine().modes.forceMode, 1) << "go outside a game does nothing";
  // Analysis and force mode exclude each other: "analyze" switches force mode off, and "force"
  // afterwards switches analysis off, even outside a game.
  run({"analyze"});
  EXPECT_EQ(engine().modes.analyzeMode, 1);
  EXPECT_EQ(engine().modes.forceMode, 0);
  run({"force"});
  EXPECT_EQ(engine().modes.forceMode, 1);
  EXPECT_EQ(engine().modes.analyzeMode, 0);

  run({"variant crazyhouse", "force", "e2e4"});
  // Both flags are cleared so that "go" is seen to raise them: it stops the search that may be
  // running and asks for another, now for the colour it has just taken over.
  engine().mainWorker().control.stopSearch = engine().mainWorker().control.searchAgain = 0;
  run({"go"});
  EXPECT_EQ(engine().modes.forceMode, 0);
  EXPECT_EQ(engine().game.clock.engineColor, kBlack) << "the engine takes the side to move";
  EXPECT_EQ(engine().mainWorker().control.stopSearch, 1);
  EXPECT_EQ(engine().mainWorker().control.searchAgain, 1);

  // "?" must also get the engine out of sitting. Both the worker's flag and the announced one are
  // raised here, and both have to fall, while moveNow and stopSearch together end the search with
  // a move.
  engine().mainWorker().control.sitting = engine().talk.sitGo.announcedSitting = 1;
  engine().mainWorker().control.moveNow = engine().mainWorker().control.stopSearch = 0;
  run({"?"});
  EXPECT_EQ(engine().mainWorker().control.sitting, 0);
  EXPECT_EQ(engine().talk.sitGo.announcedSitting, 0);
  EXPECT_EQ(engine().mainWorker().control.moveNow, 1);
  EXPECT_EQ(engine().mainWorker().control.stopSearch, 1);
  run({"force"});
}

// "resultx" ends the game too, as the word is recognised by its beginning. For "resign" the test
// checks only that the game is over and leaves the flags of the search open.
TEST_F(CommandTest, GameEndingCommandsAbandonTheDecision) {
  for (const char* line : {"result 1-0", "resultx", "result", "resign"}) {
    run({"variant bughouse"});
    // The flags that must be cleared start at 1 and the flags that must be raised start at 0, so
    // each one has to change for the row to pass.
    engine().mainWorker().control.sitting = engine().talk.sitGo.announcedSitting =
        engine().mainWorker().control.searchAgain = 1;
    engine().mainWorker().control.stopSearch = engine().mainWorker().control.moveNow = 0;
    run({line});
    EXPECT_EQ(engine().modes.gameInProgress, 0) << line;
    if (std::string(line) == "resign") continue;
    // None of these flags is negative, so a sum of 0 means that each is 0; the sum of 2 below
    // means in the same way that both flags are 1.
    EXPECT_EQ(engine().mainWorker().control.sitting + engine().talk.sitGo.announcedSitting +
                  engine().mainWorker().control.searchAgain,
              0)
        << line;
    EXPECT_EQ(engine().mainWorker().control.stopSearch + engine().mainWorker().control.moveNow, 2) << line;
  }
  // The loop ended with "resign", so no game is running, and without "protover 2" the word "new"
  // does not start one.
  run({"new"});
  EXPECT_EQ(engine().modes.gameInProgress, 0);
}

// Protocol 1 starts games only with "variant" and "reset"; after "protover
// 2" every "new" starts one of the variant in force, whatever the old game
// was doing, and ends its search without a move.
TEST_F(CommandTest, NewStartsAGameOfTheVariantInForceOnlyAfterProtocolTwo) {
  struct Case {
    const char* handshake;
    const char* variant;
    bool analysing;
    bool newGame;  // "new" starts one
  };
  // The first two rows leave the protocol at 1, once by saying nothing and once by saying so. The
  // last row adds analysis, which must survive the change of game.
  const Case cases[] = {
      {"", "crazyhouse", false, false},          {"protover 1", "bughouse", false, false},
      {"protover 2", "crazyhouse", false, true}, {"protover 2", "bughouse", false, true},
      {"protover 2", "crazyhouse", true, true},  // and the analysis goes on, of the new game
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.handshake) + " / " + c.variant + (c.analysing ? " / analysing" : ""));
    // The protocol version outlives a game, so it has to be put back before each row; otherwise
    // "protover 2" of one row would still hold in the next.
    resetProtocolState();
    // Two moves and a depth limit make the old game differ from a fresh one, so it can be told
    // whether "new" replaced it or left it alone.
    run({c.handshake, std::string("variant ") + c.variant, "force", "e2e4", "e7e5", "sd 5"});
    if (c.analysing) run({"analyze", "g1f3"});
    // Taken after the optional g1f3, so the rows without a new game can check that no move was
    // lost.
    const int ply = engine().game.board.ply;
    engine().mainWorker().control.stopSearch = engine().mainWorker().control.moveNow = 0;
    EXPECT_EQ(run({"new"}), "") << "the variant that follows greets";
    EXPECT_EQ(engine().game.board.crazyhouse, std::string(c.variant) == "crazyhouse") << "the variant stays";
    EXPECT_EQ(engine().modes.gameInProgress, 1);
    EXPECT_EQ(engine().modes.analyzeMode, c.analysing ? 1 : 0);
    // Under protocol 1 the word must leave everything as it was: position, force mode, depth limit
    // and the running search.
    if (!c.newGame) {
      EXPECT_EQ(engine().game.board.ply, ply);
      EXPECT_EQ(engine().modes.forceMode, 1);
      EXPECT_EQ(engine().settings.search.maxDepth, 5);
      EXPECT_EQ(engine().mainWorker().control.stopSearch + engine().mainWorker().control.moveNow, 0);
      continue;
    }
    EXPECT_EQ(boardToFen(engine().game.board), kInitialFen);
    EXPECT_EQ(engine().modes.forceMode, 0);
    // White is to move in the new game. Normally that leaves black to the engine, but in analysis
    // the engine's colour follows the side to move and is white.
    EXPECT_EQ(engine().game.clock.engineColor, c.analysing ? kWhite : kBlack);
    EXPECT_EQ(engine().settings.search.maxDepth, 0);
    EXPECT_EQ(engine().mainWorker().control.stopSearch + engine().mainWorker().control.moveNow, 2);
  }
  // The last rows leave protocol 2 and analysis switched on, so both are put back for whatever
  // runs next in this process.
  resetProtocolState();
  engine().modes.analyzeMode = 0;
  run({"force"});
}

TEST_F(CommandTest, PartnerCommandsSetTheSitAndGoFlags) {
  // The remarks fall into groups. "SITTING" and "frozen" say that the partner waits, which ends
  // our own sitting; "Go" stops the search without forcing a move; a move such as e2e4 or Nf3
  // stops it and also sets moveNow. "flag" and "thanks" change none of the six flags. Letter case
  // is ignored in these words.
  struct Case {
    const char* line;
    int32_t sitting, announcedSitting, partnerSitting, partnerSaidGo, moveNow, stopSearch;
  };
  // Every case starts from: told to sit, announced sitting, nothing else.
  const Case cases[] = {
      {"ptell sit", 1, 1, 0, 0, 0, 0}, {"ptell SITTING", 0, 0, 1, 0, 0, 0}, {"ptell frozen", 0, 0, 1, 0, 0, 0},
      {"ptell Go", 0, 0, 0, 1, 0, 1},  {"ptell cancel", 0, 0, 0, 0, 0, 0},  {"ptell e2e4", 0, 0, 0, 0, 1, 1},
      {"ptell Nf3", 0, 0, 0, 0, 1, 1}, {"ptell flag", 1, 1, 0, 0, 0, 0},    {"ptell thanks", 1, 1, 0, 0, 0, 0},
  };
  run({"variant bughouse", "force"});
  for (const Case& c : cases) {
    engine().mainWorker().control.sitting = engine().talk.sitGo.announcedSitting = 1;
    engine().talk.sitGo.partnerSitting = engine().talk.sitGo.partnerSaidGo = engine().mainWorker().control.moveNow =
        engine().mainWorker().control.stopSearch = 0;
    engine().talk.sitGo.partnerMove = kNoMove;
    engine().mainWorker().control.pondering = 0;
    // This overrides the 0 set above for the "cancel" row alone, because that row has to show that
    // a partner's sitting is taken back. In all other rows the partner starts as not sitting.
    engine().talk.sitGo.partnerSitting = std::string(c.line) == "ptell cancel";
    run({c.line});
    EXPECT_EQ(engine().mainWorker().control.sitting, c.sitting) << c.line;
    EXPECT_EQ(engine().talk.sitGo.announcedSitting, c.announcedSitting) << c.line;
    EXPECT_EQ(engine().talk.sitGo.partnerSitting, c.partnerSitting) << c.line;
    EXPECT_EQ(engine().talk.sitGo.partnerSaidGo, c.partnerSaidGo) << c.line;
    EXPECT_EQ(engine().mainWorker().control.moveNow, c.moveNow) << c.line;
    EXPECT_EQ(engine().mainWorker().control.stopSearch, c.stopSearch) << c.line;
    // Any "ptell" line shows that there is a partner, even one whose text means nothing to the
    // engine.
    EXPECT_EQ(engine().modes.partnerPresent, 1) << c.line;
  }
  run({"ptell e2e4"});
  // The suggestion is kept as a move of the current position, so it must equal what parseMove
  // makes of the same text on the game board. Plies count from 1, so a ply of 1 means that nothing
  // was played.
  EXPECT_EQ(engine().talk.sitGo.partnerMove, parseMove(engine().game.board, "e2e4"));
  EXPECT_EQ(engine().game.board.ply, 1) << "a suggested move is not played by the command";
}

// Wishes in the words of other bughouse engines: the signs give the level
// (+ good, ++ very good, +++ mates for the partner; the same with - when the
// partner's opponent gets the piece), the letters the pieces, "trades" all
// of them; "x" and the sentences other engines use end them.
TEST_F(CommandTest, PartnerWishesSetTheLevelOfEachPiece) {
  // A row may hold several lines, told in order, so that later remarks can change or lift earlier
  // wishes. Trades have a field of their own: "---trades" sets it to -3 and leaves the levels of
  // the single pieces at 0.
  struct Case {
    std::vector<std::string> lines;
    int pawn, rook, knight, bishop, queen, trades;
  };
  // The sentence that a queen no longer mates lifts only the wish it answers: it brings -3 for the
  // queen back to 0 but leaves a +1 alone. Four signs, mixed signs, a space after the sign, a king
  // or a sign without a letter make no wish.
  const Case cases[] = {
      {{"ptell +q"}, 0, 0, 0, 0, 1, 0},
      {{"ptell ++N"}, 0, 0, 2, 0, 0, 0},
      {{"ptell +++p"}, 3, 0, 0, 0, 0, 0},
      {{"ptell -r"}, 0, -1, 0, 0, 0, 0},
      {{"ptell --b"}, 0, 0, 0, -2, 0, 0},
      {{"ptell ---q"}, 0, 0, 0, 0, -3, 0},
      {{"ptell +d"}, 0, 0, 0, 1, 1, 0},      // the diagonal pieces
      {{"ptell ---h"}, 0, -3, 0, 0, -3, 0},  // the heavy ones
      {{"ptell ++qn"}, 0, 0, 2, 0, 2, 0},
      {{"ptell ---trades"}, 0, 0, 0, 0, 0, -3},
      {{"ptell +t"}, 0, 0, 0, 0, 0, 1},
      {{"ptell Mate in 3, give him no more pieces."}, 0, 0, 0, 0, 0, -3},
      {{"ptell ---trades", "ptell You can trade freely."}, 0, 0, 0, 0, 0, 0},
      {{"ptell ---q", "ptell q doesn't mate me anymore"}, 0, 0, 0, 0, 0, 0},
      {{"ptell +q", "ptell q doesn't mate me anymore"}, 0, 0, 0, 0, 1, 0},
      {{"ptell ---q", "ptell +n", "ptell x"}, 0, 0, 0, 0, 0, 0},
      {{"ptell +q", "ptell -q"}, 0, 0, 0, 0, -1, 0},  // the latest wish holds
      // No wishes.
      {{"ptell +"}, 0, 0, 0, 0, 0, 0},
      {{"ptell ----q"}, 0, 0, 0, 0, 0, 0},
      {{"ptell +k"}, 0, 0, 0, 0, 0, 0},
      {{"ptell +-q"}, 0, 0, 0, 0, 0, 0},
      {{"ptell + q"}, 0, 0, 0, 0, 0, 0},
      {{"ptell thanks"}, 0, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines.front());
    // Starting a game again clears the wishes of the row before, which the rows expecting nothing
    // but zeros rely on.
    run({"variant bughouse", "force"});
    for (const std::string& line : c.lines) run({line});
    const TeamWishes& wishes = engine().talk.partner.wishes;
    EXPECT_EQ(wishes.partnerLevel[kPawn], c.pawn);
    EXPECT_EQ(wishes.partnerLevel[kRook], c.rook);
    EXPECT_EQ(wishes.partnerLevel[kKnight], c.knight);
    EXPECT_EQ(wishes.partnerLevel[kBishop], c.bishop);
    EXPECT_EQ(wishes.partnerLevel[kQueen], c.queen);
    EXPECT_EQ(wishes.partnerTrades, c.trades);
    // The evaluation weighs the pieces exactly while a wish holds.
    const bool anyWish = c.pawn || c.rook || c.knight || c.bishop || c.queen || c.trades;
    EXPECT_EQ(wishes.active, anyWish ? 1 : 0);
  }
}

TEST_F(CommandTest, HashLeavesWorkingTablesWhateverTheSize) {
  struct Case {
    const char* line;
    uint32_t entries;
  };
  // The number of entries is a power of two, rounded down: 48 gives the same 1048576 as 32. Sizes
  // up to 16, negative numbers, no number at all and a number too long to hold give 524288, the
  // smallest table here.
  const Case cases[] = {
      {"hash 32", 1048576}, {"hash 8", 524288},  {"hash 0", 524288},
      {"hash -1", 524288},  {"hash", 524288},    {"hash 99999999999999999999", 524288},
      {"hash 48", 1048576}, {"hash 16", 524288},
  };
  for (const Case& c : cases) {
    run({c.line});
    EXPECT_EQ(engine().table.entries, c.entries) << c.line;
    // The entry count alone would not show that there is memory behind it, so the transposition
    // and learn tables of both colours have to exist as well.
    EXPECT_TRUE(engine().table.slots[kWhite] && engine().table.slots[kBlack] && engine().table.learn[kWhite] &&
                engine().table.learn[kBlack])
        << c.line;
  }
}

TEST_F(CommandTest, AnEleventhPersonalityIsRefused) {
  std::string expected;
  // The files may be empty but must exist, since a name without a readable file is not registered
  // and would give another answer.
  for (int i = 1; i <= 11; i++) writeFile(directory() + "/p" + std::to_string(i), "");
  for (int i = 1; i <= 10; i++) expected += "found personality\n";
  expected += "Ignored personality p11: 10 personalities are registered already\n";
  EXPECT_EQ(
      run({"personality p1", "personality p2", "personality p3", "personality p4", "personality p5", "personality p6",
           "personality p7", "personality p8", "personality p9", "personality p10", "personality p11"}),
      expected);
  // The refused name must not push out an earlier one: the count stays at 10, and the names keep
  // the order of their registration, from index 0 to 9.
  EXPECT_EQ(registries().personalityCount, 10);
  EXPECT_STREQ(registries().personalityNames[0], "p1");
  EXPECT_STREQ(registries().personalityNames[9], "p10");
}

// The four moves are the shortest mate in chess. The single " \n" is the answer to the variant
// line, so neither the moves nor the mate may write a result. White is mated and to move, hence
// the engine's colour at the end.
TEST_F(CommandTest, MateInAnalysisEndsNothing) {
  engine().modes.analyzeMode = 1;
  EXPECT_EQ(run({"variant crazyhouse", "f2f3", "e7e5", "g2g4", "d8h4"}), " \n");
  EXPECT_TRUE(isMate(engine().game.board));
  EXPECT_EQ(engine().modes.gameInProgress, 1);
  EXPECT_EQ(engine().game.clock.engineColor, kWhite) << "analysis follows the side to move";
  run({"force"});
}

// A seeded random game told to the interpreter line by line: moves (with
// castling signs and lower-case drops now and then), take-backs, junk and,
// in bughouse, holdings. The same game is kept on a board of its own through
// the game record and the Board routines, with the answers it must give.
class ScriptedGame {
 public:
  ScriptedGame(bool crazyhouse, unsigned seed) : random_(seed), crazyhouse_(crazyhouse) {}

  // Stops at the first line after which the two boards differ.
  void play(int steps) {
    // A difference is only noted inside the block and reported after it, because the capture would
    // swallow the message.
    std::string written, mismatch;
    {
      OutputCapture capture;  // holds gtest's own messages too, so the checks wait until it ends
      tell(crazyhouse_ ? "variant crazyhouse" : "variant bughouse", " \n");
      // The model never runs the variant command itself, so it takes over the starting position
      // here. This has to come after the variant line and before the first move, or the two games
      // would start apart.
      copyBoard(engine().game.board, expected_);
      // In force mode the engine makes no moves of its own, so the position depends on the told
      // lines alone.
      tell("force", "");
      // Ending at the first difference keeps the report at the line that caused it; later lines
      // are chosen from the model's position and would only add errors that follow from it.
      for (int step = 0; step < steps && mismatch.empty(); step++) {
        nextStep();
        if (boardToFen(engine().game.board) != boardToFen(expected_))
          mismatch = "after line " + std::to_string(lines_.size()) + " (" + lines_.back() +
                     "): " + boardToFen(engine().game.board) + " instead of " + boardToFen(expected_);
      }
      written = capture.standardOutput();
    }
    // A mismatch leaves play() here, so the answers are compared only for games whose positions
    // agree throughout.
    ASSERT_EQ(mismatch, "");
    EXPECT_EQ(written, answers_);
  }

  const Board& expected() const { return expected_; }

 private:
  // Notes the line and the answer it must give before running it. The answers pile up in one text,
  // which play() compares with the whole output, so a surplus line of output is noticed too.
  void tell(const std::string& line, const std::string& answer) {
    lines_.push_back(line);
    answers_ += answer;
    interpretCommand(line.c_str());
  }

  // Of 100 rolls, 6 undo one ply, 3 take back two, 3 tell junk and, in bughouse only, 10 set the
  // hands; the rest are moves. A roll of 15 thus sets the hands in bughouse but plays a move in
  // crazyhouse.
  void nextStep() {
    const unsigned roll = random_() % 100;
    if (roll < 6) return undo();
    if (roll < 9) return remove();
    if (roll < 12) return junk();
    if (!crazyhouse_ && roll < 22) return holdings();
    move();
  }

  void undo() {
    // Plies count from 1, so at ply 1 there is nothing to take back. The question has to be
    // settled before the model takes its move back, as that changes the ply.
    const bool possible = expected_.ply > 1;
    if (possible) takeBackMove(model_);
    tell("undo", possible ? "" : "Cannot undo move\n");
  }

  void remove() {
    // "remove" takes back one move of each side, so it needs two played plies: 1 + 2 = 3. With
    // only one it must refuse and leave that one in place.
    const bool possible = expected_.ply >= 3;
    if (possible) {
      takeBackMove(model_);
      takeBackMove(model_);
    }
    tell("remove", possible ? "" : "Cannot remove last move\n");
  }

  void junk() {
    // No position makes any of these legal: there is no ninth rank and no z file, a piece cannot
    // move to its own square, a king is not dropped, and "P@" lacks a square. The model therefore
    // stays as it is.
    static const char* const kJunk[] = {"e9e9", "Nz3", "a1a1", "K@e4", "P@", "zzz"};
    const std::string line = kJunk[random_() % std::size(kJunk)];
    tell(line, "Illegal move: " + line + "\n");
  }

  void holdings() {
    // About one time in ten the text is one that must be refused whole, with a king or with more
    // than sixteen pawns. The command is silent about it, and the model keeps its hands.
    if (random_() % 10 == 0) return tell(random_() % 2 ? "holding [K] [p]" : "holding [PPPPPPPPPPPPPPPPP] []", "");
    std::string groups[2];
    for (Color color : kColors)
      for (PieceCode piece : kHandPieces) {
        // Three pieces in four get none straight away and the others 0 to 2, so the hands stay
        // small and are often empty. The model's hand and the text are filled from the same count
        // and cannot drift apart.
        const int count = int(random_() % 4) == 0 ? int(random_() % 3) : 0;
        setHolding(expected_, color, piece, count);
        groups[color] += std::string(size_t(count), (color == kWhite ? " PRNBQ" : " prnbq")[piece]);
      }
    tell("holding [" + groups[0] + "] [" + groups[1] + "]", "");
  }

  // A random legal move that does not end the game.
  void move() {
    Move legal[kMaxMoves];
    const int count = generateLegalMoves(expected_, legal);
    // The search for a move starts at a random place in the list and goes once round it, so every
    // legal move is tried before giving up. Without the test for 0 an empty list would divide by
    // zero.
    const int first = count ? int(random_() % unsigned(count)) : 0;
    for (int i = 0; i < count; i++) {
      const Move candidate = legal[(first + i) % count];
      // The move is tried on the bare board and taken back at once. Only the chosen one goes
      // through playMove, whose game record takeBackMove needs later.
      makeMove(expected_, candidate);
      const bool mates = isMate(expected_);
      unmakeMove(expected_);
      if (mates) continue;
      const std::string line = textOf(candidate);
      playMove(model_, candidate, 0);
      return tell(line, "");
    }
    // Without a legal move, or when each one mates, the step turns into an undo, so the game can
    // go on from an earlier position.
    undo();
  }

  std::string textOf(Move move) {
    char text[8];
    moveToText(move, text);
    // Castling shows as a king moving two files. File 6 is the g file, so e1g1 may be told as
    // "O-O", and the other target as "O-O-O"; half of the time the plain squares are kept.
    const bool castling =
        movingPiece(move) == kKing && std::abs(fileOf(toSquare(move)) - fileOf(fromSquare(move))) == 2;
    if (castling && random_() % 2) return fileOf(toSquare(move)) == 6 ? "O-O" : "O-O-O";
    // The first letter of a drop names the piece, so "N@f3" is told as "n@f3" about one time in
    // three and must mean the same.
    if (isDrop(move) && random_() % 3 == 0) text[0] = char(std::tolower(text[0]));
    return text;
  }

  std::mt19937 random_;
  bool crazyhouse_;
  Engine model_;  // keeps the same game through its game record
  // Refers into model_, so every change made through the game record is seen here at once. A
  // memberwise copy of this object would still refer to the board of the original.
  Board& expected_ = model_.game.board;
  std::vector<std::string> lines_;
  std::string answers_;
};

TEST_F(CommandTest, LongScriptedGamesEndOnThePositionTheirLinesReach) {
  struct Case {
    bool crazyhouse;
    unsigned seed;
  };
  // Two seeds for each variant. The generator is the only source of chance in a game, so a failing
  // seed can be played again with the same lines.
  for (const Case c : {Case{true, 1}, Case{true, 2}, Case{false, 3}, Case{false, 4}}) {
    SCOPED_TRACE((c.crazyhouse ? "crazyhouse, seed " : "bughouse, seed ") + std::to_string(c.seed));
    // The object holds a whole Engine, so it is kept on the heap.
    const auto game = std::make_unique<ScriptedGame>(c.crazyhouse, c.seed);
    game->play(900);
    EXPECT_GT(engine().game.board.ply, 200) << "the game should run for hundreds of plies";
    // The FEN compared after every line does not contain the hash key, so a key that went wrong
    // along the way would only show here.
    EXPECT_EQ(engine().game.board.hashKey, game->expected().hashKey);
    EXPECT_EQ(engine().modes.gameInProgress, 1);
  }
  run({"force"});
}

}  // namespace
