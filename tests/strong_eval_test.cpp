#include "eval/strong_eval.h"

#include <gtest/gtest.h>

#include <string>

#include "eval/eval.h"
#include "front/state.h"
#include "support.h"

namespace {

class StrongEvalTest : public ::testing::Test {
 protected:
  void SetUp() override { initEngineTables(1); }
  void TearDown() override { rules.crazyhouseMode = 1; }
  int scoreOf(const std::string& fen, bool crazyhouse = true, const EvalContext& context = defaultEvalContext()) {
    loadPosition(board, fen, crazyhouse);
    return strongEval(board, context);
  }
  // The cost of the danger to the king of that colour.
  int dangerTo(const std::string& fen, int color) {
    loadPosition(board, fen);
    StrongTerms terms;
    strongTerms(board, terms);
    return kingDangerCost(kStrongWeights, terms.king[color]);
  }
  Board board;
};

// Each position beside itself with the board turned over and the colours
// exchanged (side to move and hands included): the score for the side to
// move must be the same, in both variants.
TEST_F(StrongEvalTest, MirroredPositionWithColoursSwappedScoresTheSame) {
  const struct {
    const char* fen;
    const char* mirrored;
  } pairs[] = {
      {"r6r/pppB1knp/4pp2/3nnp1b/6PB/2PPp2P/P1P1K3/5B1R[PPNRQQ] b - - 0 37",
       "5b1r/p1p1k3/2ppP2p/6pb/3NNP1B/4PP2/PPPb1KNP/R6R[ppnrqq] w - - 0 1"},
      {"r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/3P1N2/PPP2PPP/RNBQK2R[] w KQkq - 0 5",
       "rnbqk2r/ppp2ppp/3p1n2/2b1p3/2B1P3/2N2N2/PPPP1PPP/R1BQK2R[] b KQkq - 0 1"},
      {"r1b2rk1/ppp2ppp/2n5/3qp3/1b1P4/2N2N2/PPP2PPP/R1BQKB1R[Pn] w KQ - 0 8",
       "r1bqkb1r/ppp2ppp/2n2n2/1B1p4/3QP3/2N5/PPP2PPP/R1B2RK1[pN] b kq - 0 1"},
      {"rnr5/ppp1k1pp/3p1b2/4p3/3pn1B1/B6P/PPP2P1P/R4R1K[BNPqqnp] w - - 0 26",
       "r4r1k/ppp2p1p/b6p/3PN1b1/4P3/3P1B2/PPP1K1PP/RNR5[bnpQQNP] b - - 0 1"},
      {"r3k2r/ppp2ppp/8/3pP3/8/8/PPP2PPP/R3K2R[NBb] w KQkq d6 0 12",
       "r3k2r/ppp2ppp/8/8/3Pp3/8/PPP2PPP/R3K2R[nbB] b KQkq d3 0 1"},
  };
  for (bool crazyhouse : {true, false})
    for (const auto& pair : pairs)
      EXPECT_EQ(scoreOf(pair.fen, crazyhouse), scoreOf(pair.mirrored, crazyhouse))
          << pair.fen << (crazyhouse ? " in crazyhouse" : " in bughouse");
}

// The black king on g8 has lost its pawn shelter and the white queen and
// bishop aim at it; each piece more in white's hand must raise the danger,
// and a queen in hand more than a pawn.
TEST_F(StrongEvalTest, PiecesInTheOpponentsHandRaiseTheDangerToAnOpenKing) {
  const std::string board = "r4rk1/pp3p2/2n5/3p4/3P2Q1/2PB4/PP3PPP/R4RK1";
  const char* hands[] = {"[]", "[P]", "[PN]", "[PNB]", "[PNBR]", "[PNBRQ]", "[PNBRQQ]"};
  int previous = -1;
  for (const char* hand : hands) {
    const int danger = dangerTo(board + hand + " b - - 0 20", kBlack);
    EXPECT_GT(danger, previous) << "white holding " << hand;
    previous = danger;
  }
  EXPECT_GT(dangerTo(board + "[Q] b - - 0 20", kBlack), dangerTo(board + "[P] b - - 0 20", kBlack));
  // The same hand against a king behind its pawns costs less.
  EXPECT_LT(dangerTo("r4rk1/pp3ppp/2n5/3p4/3P4/2PB4/PP3PPP/R4RK1[PNBRQ] b - - 0 20", kBlack),
            dangerTo(board + "[PNBRQ] b - - 0 20", kBlack));
}

// The engine's own game: white holds two queens, a rook, a knight and two
// pawns beside black's exposed king, and is ahead in material. The default
// evaluation, with the factors of that game, gave black more than eleven
// pawns here; Fairy-Stockfish at depth 20 gives black -1.36.
TEST_F(StrongEvalTest, DropsBesideAnExposedKingOutweighTheBoard) {
  const std::string fen = "r6r/pppB1knp/4pp2/3nnp1b/6PB/2PPp2P/P1P1K3/5B1R[PPNRQQ] b - - 0 37";
  EXPECT_LT(scoreOf(fen), -100);
  EXPECT_GT(dangerTo(fen, kBlack), dangerTo(fen, kWhite));
}

// A full hand of one kind, up to the 16 the holdings allow, must neither
// overflow nor reach the scores that mean mate; the side holding them is ahead.
TEST_F(StrongEvalTest, FullHandsStayBelowMateScores) {
  const char* fens[] = {
      "4k3/8/8/8/8/8/8/4K3[QQQQQQQQQQQQQQQQ] w - - 0 1",
      "4k3/8/8/8/8/8/8/4K3[PPPPPPPPPPPPPPPP] w - - 0 1",
      "4k3/8/8/8/8/8/8/4K3[RRRRRRRRRRRRRRRRNNNNNNNNNNNNNNNN] w - - 0 1",
      "4k3/8/8/8/8/8/8/4K3[QQQQQQQQQQQQQQQQpppppppppppppppp] w - - 0 1",
      "4k3/8/8/8/8/8/8/4K3[QQQQQQQQQQQQQQQQBBBBBBBBBBBBBBBBpppppppppppppppp] b - - 0 1",
  };
  for (bool crazyhouse : {true, false})
    for (const char* fen : fens) {
      const int score = scoreOf(fen, crazyhouse);
      const int whiteView = board.sideToMove == kWhite ? score : -score;
      EXPECT_GT(whiteView, 0) << fen;
      EXPECT_LT(whiteView, 20000) << fen;
    }
}

}  // namespace

namespace {

class StrongBughouseEvalTest : public StrongEvalTest {
 protected:
  // White's score in bughouse with the hands given.
  int whiteScore(const std::string& board, const std::string& hands, const EvalContext& context) {
    loadPosition(this->board, board + hands + " w - - 0 30", false);
    return strongEval(this->board, context);
  }
};

// A queen the partner sends is worth more beside a king that it mates when
// dropped (on g7, covered by the bishop) than beside a king behind its pawns.
TEST_F(StrongBughouseEvalTest, SeesTheMateThatAPieceFromThePartnerWouldGive) {
  const EvalContext context = defaultEvalContext();
  const std::string open = "6k1/5p1p/8/8/8/8/1B3PPP/6K1", sheltered = "6k1/5ppp/8/8/8/8/1B3PPP/6K1";
  const int mateGain = whiteScore(open, "[Q]", context) - whiteScore(open, "[]", context);
  const int quietGain = whiteScore(sheltered, "[Q]", context) - whiteScore(sheltered, "[]", context);
  EXPECT_GT(mateGain, quietGain);
}

// The partner's wishes weigh the pieces by the engine's colour: with the
// colours exchanged (board, hands, side to move and the engine's colour) the
// score for the side to move is the same.
TEST_F(StrongBughouseEvalTest, IsColourSymmetricWithThePartnersWishes) {
  WishValues wishes;
  wishes.active = 1;
  wishes.gain[kKnight] = 500;
  wishes.loss[kQueen] = 800;
  EvalContext context = defaultEvalContext();
  context.wishes = &wishes;
  const struct {
    const char* fen;
    const char* mirrored;
  } pairs[] = {
      {"r1b2rk1/ppp2ppp/2n5/3qp3/1b1P4/2N2N2/PPP2PPP/R1BQKB1R[Pn] w KQ - 0 8",
       "r1bqkb1r/ppp2ppp/2n2n2/1B1p4/3QP3/2N5/PPP2PPP/R1B2RK1[pN] b kq - 0 1"},
      {"rnr5/ppp1k1pp/3p1b2/4p3/3pn1B1/B6P/PPP2P1P/R4R1K[BNPqqnp] w - - 0 26",
       "r4r1k/ppp2p1p/b6p/3PN1b1/4P3/3P1B2/PPP1K1PP/RNR5[bnpQQNP] b - - 0 1"},
  };
  for (Color engine : kColors)
    for (const auto& pair : pairs) {
      context.engineColor = engine;
      const int score = scoreOf(pair.fen, false, context);
      context.engineColor = otherColor(engine);
      EXPECT_EQ(score, scoreOf(pair.mirrored, false, context)) << pair.fen;
    }
  // And the wishes count: taking a knight or keeping a queen changes the score.
  context.engineColor = kWhite;
  EXPECT_NE(scoreOf(pairs[0].fen, false, context), scoreOf(pairs[0].fen, false));
}

}  // namespace
