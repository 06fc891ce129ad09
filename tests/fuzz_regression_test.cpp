// Inputs the fuzz targets found faults with, each kept with the behaviour
// that replaced the fault.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "decision/bughouse.h"
#include "decision/engine.h"
#include "eval/eval.h"
#include "eval/weights.h"
#include "front/commands.h"
#include "front/console.h"
#include "front/state.h"
#include "front_fixture.h"
#include "position/fen.h"
#include "position/hashkeys.h"
#include "position/makemove.h"
#include "position/verify.h"
#include "search/records.h"
#include "search/root.h"
#include "search/search.h"
#include "search/threads.h"
#include "search/trans.h"
#include "support.h"
#include "tools/perft.h"

namespace {

// A hand of 16 with a piece of that kind left to capture: the capture would
// count a 17th piece, past the hand's keys.
TEST(FuzzRegression, CrazyhousePositionThatCouldOverfillAHandIsRefused) {
  initEngineTables();
  const std::string fifteenQueens(15, 'Q');
  static Board board;
  loadPosition(board, "4k3/8/8/8/8/8/q7/R3K3[" + fifteenQueens + "] w - - 0 1");
  makeMove(board, moveFromText(board, "a1a2"));
  EXPECT_EQ(board.holdings[kWhite][kQueen], 16);
  EXPECT_EQ(boardInconsistency(board), "");
  unmakeMove(board);

  struct Case {
    const char* fen;
    const char* why;
  } cases[] = {
      {"4k3/8/8/8/8/8/q7/R3K3[QQQQQQQQQQQQQQQQ] w - - 0 1", "16 queens in hand and one to capture"},
      {"4k3/8/8/8/8/8/qp1p4/R1N3K1[QqQQQQQQQQQQQQQQQRRRRRRRRRRRRRPPP] w - - 0 1", "the input the fuzzer found"},
      {"4k3/8/8/8/8/8/Q~7/r3K3[pppppppppppppppp] b - - 0 1", "a promoted queen goes to the hand as a pawn"},
      {"4k3/8/8/8/8/8/8/R3K3[qQQQQQQQQQQQQQQQQ] w - - 0 1", "a queen the opponent can drop and lose"},
  };
  for (const Case& c : cases) {
    loadPosition(board, kInitialFen);
    std::string error;
    EXPECT_FALSE(loadFen(board, c.fen, &error)) << c.why;
    EXPECT_EQ(boardToFen(board), kInitialFen) << c.why;
  }
  // Bughouse captures leave the board, so the same text is a bughouse position.
  loadPosition(board, cases[0].fen, false);
  EXPECT_EQ(perft(board, 2), perft(board, 2));
  EXPECT_EQ(boardInconsistency(board), "");
}

// Only a piece a pawn can become carries the promotion mark: make and unmake
// do not keep it on a pawn, so a marked pawn came back from a move unmarked.
TEST(FuzzRegression, PromotionMarkOnAPawnOrKingIsRefused) {
  initEngineTables();
  static Board board;
  for (const char* fen : {"4k3/5P~2/8/8/8/8/8/4K3[] w - - 0 1", "4k3/8/8/8/8/8/3p~4/4K3[] b - - 0 1",
                          "4k~3/8/8/8/8/8/8/4K3[] w - - 0 1"}) {
    loadPosition(board, kInitialFen);
    std::string error;
    EXPECT_FALSE(loadFen(board, fen, &error)) << fen;
    EXPECT_EQ(boardToFen(board), kInitialFen) << fen;
  }
  // The fuzzer's position without the false mark: perft takes back every move exactly.
  loadPosition(board, "1rQ1qkbn/ppB1rPpp/3nb3/1Bp5/5p2/N1n1Pq2/3QPPRP/5KR1[QRBpppp] w - - 0 1");
  const std::string before = boardToFen(board);
  perft(board, 2);
  EXPECT_EQ(boardToFen(board), before);
  EXPECT_EQ(boardInconsistency(board), "");
}

using FuzzFrontEndTest = FrontEndTest;

// "white" and "black" forget the en-passant square; the key forgets it too.
TEST_F(FuzzFrontEndTest, ChangingTheSideToMoveKeepsTheKeyExact) {
  for (const char* side : {"white", "black"}) {
    run({"variant crazyhouse", "force", "e2e4", side});
    EXPECT_EQ(engine().game.board.epSquare, kNoEpSquare) << side;
    EXPECT_EQ(engine().game.board.hashKey, keyFromScratch(engine().game.board)) << side;
    EXPECT_EQ(boardInconsistency(engine().game.board), "") << side;
  }
}

// Unmake takes the side not to move as the mover; after "white" or "black"
// changed the side, taking back (by "undo", "remove" or learning from the
// result) moved the other colour's pieces and broke the board.
TEST_F(FuzzFrontEndTest, TakingBackAfterTheSideWasChangedRestoresThePosition) {
  struct Case {
    std::initializer_list<std::string> lines;
    const char* fen;
  } cases[] = {
      {{"variant crazyhouse", "force", "e2e4", "white", "undo"}, kInitialFen},
      {{"variant crazyhouse", "force", "e2e4", "d7d5", "black", "undo"},
       "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR[] b KQkq e3 0 1"},
      {{"variant bughouse", "force", "e2e4", "d7d5", "e4d5", "white", "remove"},
       "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR[] b KQkq e3 0 1"},
  };
  for (const Case& c : cases) {
    run(c.lines);
    EXPECT_EQ(boardInconsistency(engine().game.board), "") << c.fen;
    Board& expected = engine().mainWorker().board;
    loadPosition(expected, c.fen, engine().game.board.crazyhouse);
    EXPECT_EQ(boardToFen(engine().game.board).substr(0, boardToFen(engine().game.board).rfind(' ')),
              boardToFen(expected).substr(0, boardToFen(expected).rfind(' ')));
    EXPECT_EQ(engine().game.board.hashKey, expected.hashKey) << c.fen;
  }
  engine().settings.search.learning = 1;
  run({"variant crazyhouse", "force", "e2e4", "e7e5", "white", "result 1-0"});
  engine().settings.search.learning = 0;
  EXPECT_EQ(boardInconsistency(engine().game.board), "");
  EXPECT_EQ(engine().game.board.ply, 1);
}

// In bughouse "holding" sets the hands between a move and its take-back:
// taking back a drop gave back the key of the old hands, and could put a
// 17th piece in a full hand, past the hand's keys.
TEST_F(FuzzFrontEndTest, TakingBackADropAfterNewHoldingsKeepsKeyAndHandExact) {
  const std::string sixteenKnights = "holding [" + std::string(16, 'N') + "] []";
  struct Case {
    std::initializer_list<std::string> lines;
    int knights;
  } cases[] = {
      {{"variant bughouse", "force", "holding [N] []", "N@f3", "holding [NN] []", "undo"}, 3},
      {{"variant bughouse", "force", "holding [N] []", "N@f3", sixteenKnights, "undo"}, 16},
      {{"variant bughouse", "force", "holding [N] [p]", "N@f3", "P@e6", "holding [] []", "remove"}, 1},
  };
  for (const Case& c : cases) {
    run(c.lines);
    EXPECT_EQ(engine().game.board.holdings[kWhite][kKnight], c.knights);
    EXPECT_EQ(boardInconsistency(engine().game.board), "");
    run({"N@f3"});
    EXPECT_EQ(engine().game.board.holdings[kWhite][kKnight], c.knights - 1);
    EXPECT_EQ(boardInconsistency(engine().game.board), "");
  }
}

// Values beyond the bound made the evaluation's sums overflow.
TEST_F(FuzzFrontEndTest, EngineParametersAreBoundedWhereTheirSumsCouldOverflow) {
  struct Case {
    const char* line;
    int32_t* parameter;
    int32_t value;
  } cases[] = {
      {"qvalue 2147483647", &engine().settings.values.piece[kQueen], 10000},
      {"rvalue -2147483648", &engine().settings.values.piece[kRook], -10000},
      {"bvalue 10000", &engine().settings.values.piece[kBishop], 10000},
      {"nvalue 10001", &engine().settings.values.piece[kKnight], 10000},
      {"bcfactor 2147483647", &engine().settings.weights.bcfactor, 10000},
      {"nkfactor 99999999999", &engine().settings.weights.nkfactor, 10000},
      {"defactor -10001", &engine().settings.weights.defactor, -10000},
      {"checkext 2147483647", &engine().settings.search.checkExt, 10000},
      {"capext -2147483648", &engine().settings.search.capExt, -10000},
      {"forceext -9999", &engine().settings.search.forceExt, -9999},
      {"nullreduct 2147483647", &engine().settings.search.nullReduct, 10000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run({c.line}), "") << c.line;
    EXPECT_EQ(*c.parameter, c.value) << c.line;
  }
  // The extreme settings together, in a symmetric position with full hands
  // (the sanitizer build reports any overflow): each side sees the same score.
  engine().settings.values.piece[kPawn] = 10000;
  const std::string hands = "[QQQQRRRRBBBBNNNNPPPPqqqqrrrrbbbbnnnnpppp] ";
  loadPosition(engine().mainWorker().board, "r3k2r/8/8/8/8/8/8/R3K2R" + hands + "w KQkq - 0 1");
  const int whiteToMove = eval(engine().mainWorker().board, engine().evalContext());
  loadPosition(engine().mainWorker().board, "r3k2r/8/8/8/8/8/8/R3K2R" + hands + "b KQkq - 0 1");
  EXPECT_EQ(eval(engine().mainWorker().board, engine().evalContext()), whiteToMove);
}

// A clock near the end of the int made the estimate of a sitting partner's
// clock, the mean of the two clocks of our board, overflow (the sanitizer
// build reports it): clocks are read up to the longest one.
TEST_F(FuzzFrontEndTest, ASittingPartnersClockIsEstimatedWithoutOverflowFromClocksOfAnyLength) {
  struct Case {
    const char* time;
    const char* otim;
    int32_t estimate;
  } cases[] = {
      {"time 9999999999", "otim 9999999999", kLongestClockMs},
      {"time 9999999999", "otim 5999", (kLongestClockMs + 59990) / 2},
      {"time 3000", "otim 1000", 20000},
  };
  for (const Case& c : cases) {
    engine().talk.partner = PartnerRecord{};
    run({"variant bughouse", "partner someone", "force", c.time, c.otim, "ptell sitting"});
    EXPECT_EQ(engine().talk.partner.clock, kClockEstimated) << c.time << ", " << c.otim;
    // The turn's running time is taken off the side to move's clock.
    EXPECT_LE(engine().talk.partner.clockMs, c.estimate) << c.time << ", " << c.otim;
    EXPECT_GT(engine().talk.partner.clockMs, c.estimate - 1000) << c.time << ", " << c.otim;
  }
}

// The root entry scores -ratingDiff; "rating" can make the difference any
// int, whose negation overflowed and whose cut to the entry's 16 bits turned
// a large negative score positive.
TEST(FuzzRegression, RootContemptOfAnyRatingDifferenceStaysWithinTheScores) {
  useFreshEngine();
  setConsoleOffline(true);
  const struct {
    int32_t ratingDiff;
    int score;
  } cases[] = {{INT32_MIN, kInfinity}, {INT32_MAX, -kInfinity}, {-40000, kInfinity}, {250, -250}};
  for (const auto& c : cases) {
    loadPosition(engine().game.board, kInitialFen);
    copyBoard(engine().game.board, engine().mainWorker().board);
    clearTrans(engine().table);
    engine().settings.search.ratingDiff = c.ratingDiff;
    engine().settings.search.maxDepth = 1;  // the root entry is stored, then the limit stops the search
    SearchResult result{kNoMove, 0};
    {
      OutputCapture quiet;
      engine().mainWorker().limits = xboardLimits();
      rootSearch(engine().mainWorker(), engine().style(), 32, result);
    }
    const std::optional<TransEntry> root = probeTrans(engine().table, engine().mainWorker().board);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->score, c.score) << c.ratingDiff;
  }
  setConsoleOffline(false);
}

}  // namespace
