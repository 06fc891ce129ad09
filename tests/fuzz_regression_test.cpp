// Inputs the fuzz targets found faults with, each kept with the behaviour
// that replaced the fault.
#include <gtest/gtest.h>

#include <string>

#include "position/fen.h"
#include "position/makemove.h"
#include "position/verify.h"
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

}  // namespace
