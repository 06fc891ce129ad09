/*
 * Runs the move generators on chosen positions and checks which moves they list and in what order,
 * then plays random games in which independent ways of finding moves must agree. The fixture keeps
 * one board and one move list; a generator fills the list from a given place and returns the
 * count, and most expectations compare the moves as text. The generators may list moves that leave
 * the king in check, so legality is tested separately by making the move, looking for check and
 * unmaking it. Exchange scores, mate, contact checks and the acceptance of a foreign move are
 * checked on the same board.
 */
#include "movegen/movegen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "front/movetext.h"
#include "front/state.h"
#include "movegen/evasions.h"
#include "movegen/exchange.h"
#include "movegen/legal.h"
#include "position/attacks.h"
#include "position/fen.h"
#include "search/history.h"
#include "search/records.h"
#include "support.h"
#include "tools/perft.h"

namespace {

std::vector<std::string> texts(const Move* list, int count) {
  std::vector<std::string> out;
  for (int i = 0; i < count; i++) {
    // The longest text used here, such as a7a8Q, has five characters, so eight bytes leave room
    // for the closing zero.
    char t[8];
    moveToText(list[i], t);
    out.push_back(t);
  }
  return out;
}

using Texts = std::vector<std::string>;

class MoveGenTest : public ::testing::Test {
 protected:
  void SetUp() override { useFreshEngine(); }
  // This helper and the three below write from the start of the shared list, so each call
  // overwrites the moves of the one before; only the returned texts last.
  Texts captures() { return texts(list, generateCaptures(board, list)); }
  Texts quiet() { return texts(list, generateQuiet(board, list, preferred)); }
  Texts underPromotions() { return texts(list, generateUnderPromotions(board, list)); }
  Texts legal() { return texts(list, generateLegalMoves(board, list)); }
  Board board;
  Move list[kMaxMoves];
  // Read by quiet() alone; a test may change it to move drops or steps between the passes.
  PreferredSquares preferred = kNewGamePreference;
};

TEST_F(MoveGenTest, InitialPositionListsCentrePushesFirst) {
  loadPosition(board, kInitialFen);
  EXPECT_EQ(captures(), Texts{});
  // An empty result still ends with a word that is not a move, so code that walks the list without
  // a count stops at once.
  EXPECT_FALSE(isMove(list[0]));
  EXPECT_EQ(underPromotions(), Texts{});
  // Centre pawn steps and knight moves come before the other pawn moves, and inside each pawn
  // group single steps come before double ones. The order is part of the expectation, because the
  // search tries moves as listed.
  const Texts expected = {"d2d3", "e2e3", "d2d4", "e2e4", "b1a3", "b1c3", "g1f3", "g1h3", "a2a3", "b2b3",
                          "c2c3", "f2f3", "g2g3", "h2h3", "a2a4", "b2b4", "c2c4", "f2f4", "g2g4", "h2h4"};
  EXPECT_EQ(quiet(), expected);
  EXPECT_EQ(legal(), expected);
}

TEST_F(MoveGenTest, PromotionsSplitBetweenCapturesAndUnderPromotions) {
  loadPosition(board, "r7/1PN5/8/7k/8/8/8/4K3[] w - - 0 1");
  // Queen and knight promotions belong to the capture list even when they take nothing, as b7b8Q
  // does; rook and bishop promotions are left to the other generator.
  EXPECT_EQ(captures(), (Texts{"c7a8", "b7b8Q", "b7a8Q", "b7b8N", "b7a8N"}));
  EXPECT_EQ(underPromotions(), (Texts{"b7b8R", "b7a8R", "b7b8B", "b7a8B"}));
  // The quiet list must leave the pawn on b7 alone, or its promotions would be listed twice.
  for (const std::string& m : quiet()) EXPECT_NE(m.substr(0, 2), "b7");
}

TEST_F(MoveGenTest, EnPassantComesWithThePawnCapturesBetweenThePromotions) {
  loadPosition(board, "1r2k3/P7/8/3pP3/8/8/8/4K3[] w - d6 0 1");
  EXPECT_EQ(captures(), (Texts{"a7a8Q", "a7b8Q", "e5d6", "a7a8N", "a7b8N"}));
}

TEST_F(MoveGenTest, DropsAndCastlingRules) {
  loadPosition(board, "4k3/8/8/8/8/8/8/4K3[P] w - - 0 1");
  // In a drop such as P@e4 the rank is the fourth character, and pawns may not be dropped on the
  // first or last rank.
  for (const std::string& m : quiet()) {
    if (m[1] == '@') {
      EXPECT_TRUE(m[3] != '1' && m[3] != '8') << m;
    }
  }
  // A bishop aims at f1: no kingside castling although the king is not in check.
  loadPosition(board, "4k3/8/8/8/8/8/6b1/R3K2R[] w KQ - 0 1");
  Texts moves = quiet();
  EXPECT_EQ(std::count(moves.begin(), moves.end(), "e1g1"), 0);
  // From g2 the bishop reaches neither d1 nor c1, so the other wing stays open.
  EXPECT_EQ(std::count(moves.begin(), moves.end(), "e1c1"), 1);
  // An attack on b1 does not stop queenside castling; a piece there does.
  loadPosition(board, "4k3/8/8/8/8/8/8/RN2K2R[] w KQ - 0 1");
  moves = quiet();
  EXPECT_EQ(std::count(moves.begin(), moves.end(), "e1c1"), 0);
  loadPosition(board, "1r2k3/8/8/8/8/8/8/R3K2R[] w KQ - 0 1");
  moves = quiet();
  EXPECT_EQ(std::count(moves.begin(), moves.end(), "e1c1"), 1);
  // King steps onto attacked squares are listed; the legal list removes them.
  loadPosition(board, "3rk3/8/8/8/8/8/8/4K3[] w - - 0 1");
  moves = quiet();
  EXPECT_EQ(std::count(moves.begin(), moves.end(), "e1d1"), 1);
  moves = legal();
  EXPECT_EQ(std::count(moves.begin(), moves.end(), "e1d1"), 0);
}

TEST_F(MoveGenTest, PreferredSquaresSplitTheQuietPasses) {
  loadPosition(board, "4k3/8/8/8/8/8/8/4K3[N] w - - 0 1");
  // With every square preferred all knight drops fall in one pass, and with none they all fall in
  // the other.
  preferred.squares[kWhite][1][kKnight] = ~Bitboard(0);
  const Texts all = quiet();
  preferred.squares[kWhite][1][kKnight] = 0;
  EXPECT_EQ(quiet(), all);  // the same moves in the same order: only one pass holds them
  // Bit 63 is h8, so this one drop alone is preferred and moves to the front.
  preferred.squares[kWhite][1][kKnight] = Bitboard(1) << 63;
  const Texts moves = quiet();
  EXPECT_EQ(moves.front(), "N@h8");
}

// The score is seen from the side that captures, which is White in all cases.
struct Exchange {
  const char* fen;
  const char* move;
  int score;
};

TEST_F(MoveGenTest, StaticExchange) {
  // Captures add the piece taken and recaptures subtract the piece lost. The queen takes a pawn on
  // d6 and is retaken: 100 - 390 = -290. The bishop takes on d5, is retaken, and the queen behind
  // it takes again: 100 - 195 + 100 = 5. When the bishop on c3 leaves for e5 it opens the line of
  // the bishop on a1: 192 - 195 = -3.
  const Exchange cases[] = {
      {"4k3/8/8/3n4/4P3/8/8/4K3[] w - - 0 1", "e4d5", 192},
      {"4k3/4p3/3p4/8/8/8/8/3QK3[] w - - 0 1", "d1d6", -290},
      {"4k3/r2r4/8/8/8/8/3R4/3RK3[] w - - 0 1", "d2d7", 200},
      {"4k3/r2r4/8/8/8/8/3R4/4K3[] w - - 0 1", "d2d7", 0},
      {"4k3/8/8/8/8/8/3p4/4K3[] w - - 0 1", "e1d2", 100},
      // Sliders behind the capturer on rays that run up and down the square
      // numbers; an enemy one behind it recaptures although no enemy piece
      // attacks the target yet, unless a piece nearer the capturer shields it.
      {"4k3/8/8/4n3/8/2B5/8/b3K3[] w - - 0 1", "c3e5", -3},
      {"4k3/8/8/4n3/8/2B5/1p6/b3K3[] w - - 0 1", "c3e5", 192},
      {"4k3/8/8/3n2Rr/8/8/8/4K3[] w - - 0 1", "g5d5", -8},
      {"4k3/8/8/3n1RNr/8/8/8/4K3[] w - - 0 1", "f5d5", 192},
      {"4k3/8/4p3/3p4/8/8/6B1/4K2Q[] w - - 0 1", "g2d5", 5},
  };
  for (const Exchange& c : cases) {
    loadPosition(board, c.fen);
    EXPECT_EQ(staticExchange(board, kWhite, moveFromText(board, c.move)), c.score) << c.fen;
  }
}

TEST_F(MoveGenTest, CaptureOrderingIsStableAndMarksTheGoodCaptures) {
  // Two pawns take undefended knights (equal scores), a queen takes a defended pawn.
  loadPosition(board, "4k3/8/2p5/1n1n4/P1P5/3Q4/8/4K3[] w - - 0 1");
  // Four captures arise. The three by pawns win 192 even if c6 retakes, since White takes back:
  // 192 - 100 + 100. The queen on d5 is lost for a knight and a pawn: 192 - 390 + 100 = -98.
  const int n = generateCaptures(board, list);
  const Texts generated = texts(list, n);
  int bestGain = -1;
  Move* good = orderCaptures(board, list, &bestGain);
  const Texts ordered = texts(list, n);
  EXPECT_EQ(ordered.back(), "d3d5");
  EXPECT_EQ(ordered.size(), generated.size());
  // The returned pointer stands just past the last good capture, here on d3d5 at index 3.
  EXPECT_EQ(good - list, n - 1);
  EXPECT_EQ(bestGain, 192);
  // Equal scores keep generation order.
  std::vector<std::string> pawnCaptures;
  // The pawn on c4 blocks the queen's way to b5, so d3d5 is the only move filtered out here.
  for (const std::string& m : generated)
    if (m != "d3d5" && m != "d3b5") pawnCaptures.push_back(m);
  EXPECT_EQ(std::vector<std::string>(ordered.begin(), ordered.begin() + int(pawnCaptures.size())), pawnCaptures);
  // A quiet promotion and an en-passant capture score a knight.
  loadPosition(board, "4k3/P7/8/3pP3/8/8/8/4K3[] w - d6 0 1");
  generateCaptures(board, list);
  orderCaptures(board, list, &bestGain);
  EXPECT_EQ(bestGain, 192);
  // An empty list returns its start and records nothing won.
  list[0] = kNoMove;
  // The old value 55 shows that the result is written even when there is nothing to order.
  bestGain = 55;
  EXPECT_EQ(orderCaptures(board, list, &bestGain), list);
  EXPECT_EQ(bestGain, 0);
}

// One position carries two verdicts, because without crazyhouse an empty hand may still be filled
// from the other board.
struct MateCase {
  const char* fen;
  bool crazyhouseMate;
  bool bughouseMate;
};

TEST_F(MoveGenTest, MateUnderEachVariant) {
  const MateCase cases[] = {
      {"R5k1/5ppp/8/8/8/8/8/6K1[] b - - 0 1", true, false},    // back rank: a drop could block in bughouse
      {"R5k1/5ppp/8/8/8/8/8/6K1[n] b - - 0 1", false, false},  // a knight in hand blocks
      {"6rk/5Npp/8/8/8/8/8/6K1[] b - - 0 1", true, true},      // smothered
      {"6k1/6Q1/5P2/8/8/8/8/6K1[] b - - 0 1", true, true},     // protected queen next to the king
      {"k7/8/1Q6/8/8/8/8/6K1[] b - - 0 1", false, false},      // stalemate is not mate
  };
  for (const MateCase& c : cases) {
    for (bool crazyhouse : {true, false}) {
      loadPosition(board, c.fen, crazyhouse);
      EXPECT_EQ(isMate(board), crazyhouse ? c.crazyhouseMate : c.bughouseMate) << c.fen << " " << crazyhouse;
    }
  }
  loadPosition(board, "R5k1/5ppp/8/8/8/8/8/6K1[n] b - - 0 1");
  // The rook on a8 and the king on g8 have five squares between them, and the knight can be
  // dropped on each; the king itself has no legal step.
  EXPECT_EQ(legal(), (Texts{"N@b8", "N@c8", "N@d8", "N@e8", "N@f8"}));
  loadPosition(board, "k7/8/1Q6/8/8/8/8/6K1[] b - - 0 1");
  // No legal move but also no check: an empty list alone does not prove mate.
  EXPECT_EQ(generateLegalMoves(board, list), 0);
  EXPECT_EQ(isInCheck(board, kBlack), 0);
  loadPosition(board, "R5k1/5ppp/8/8/8/8/8/6K1[] b - - 0 1", false);
  EXPECT_FALSE(isUnblockableCheck(board));
}

TEST_F(MoveGenTest, LegalityTestComparesTheWholeWord) {
  loadPosition(board, "4k3/P7/8/8/8/8/8/4K3[] w - - 0 1");
  EXPECT_TRUE(isLegalMove(board, moveFromText(board, "a7a8Q")));
  // Extra bits are set in an otherwise legal word. A test of squares and promotion alone would
  // accept it, though no generator produces it.
  EXPECT_FALSE(isLegalMove(board, Move(moveFromText(board, "a7a8Q") | uint32_t(kKing) << 19)));
  EXPECT_FALSE(isLegalMove(board, kNoMove));
}

struct EvasionCase {
  const char* fen;
  // Both lists are in generation order, and the second holds king steps to empty squares as well
  // as blocks.
  Texts captures;
  Texts blocks;
};

TEST_F(MoveGenTest, EvasionLists) {
  // In the first row only the queen and knight promotions on a8 are listed, which is why later
  // comparisons leave out the rook and bishop ones. In the last row e5d6 is an answer to check
  // although it does not land on d5: en passant removes the checking pawn.
  const EvasionCase cases[] = {
      {"r7/1PN5/8/8/8/8/8/K6k[] w - - 0 1", {"c7a8", "b7a8Q", "b7a8N"}, {"c7a6", "a1b1", "a1b2"}},
      {"4r1k1/8/8/8/8/3n4/8/4K3[] w - - 0 1", {}, {"e1d1", "e1d2", "e1f1"}},  // double check: king steps only
      {"4r1k1/8/8/8/8/8/8/4K3[PRNBQ] w - - 0 1",
       {},
       {"P@e2", "P@e3", "P@e4", "P@e5", "P@e6", "P@e7", "R@e2", "R@e3", "R@e4", "R@e5", "R@e6", "R@e7",
        "N@e2", "N@e3", "N@e4", "N@e5", "N@e6", "N@e7", "B@e2", "B@e3", "B@e4", "B@e5", "B@e6", "B@e7",
        "Q@e2", "Q@e3", "Q@e4", "Q@e5", "Q@e6", "Q@e7", "e1d1", "e1d2", "e1f1", "e1f2"}},
      {"4k3/8/8/8/1q6/8/2N5/rR2K3[] w - - 0 1",
       {"c2b4"},
       {"e1d1", "e1e2", "e1f1", "e1f2"}},  // the pinned rook may not take
      {"4k3/8/8/8/K6r/8/3PP3/8[] w - - 0 1", {}, {"d2d4", "e2e4", "a4a3", "a4a5", "a4b3", "a4b5"}},
      {"4k3/8/8/3pP3/4K3/8/8/8[] w - d6 0 1", {"e5d6", "e4d5"}, {"e4d3", "e4d4", "e4e3", "e4f3", "e4f4", "e4f5"}},
  };
  for (const EvasionCase& c : cases) {
    loadPosition(board, c.fen);
    // The evasion generators are meant for a side in check, so a row without check would prove
    // nothing.
    ASSERT_TRUE(isInCheck(board, board.sideToMove)) << c.fen;
    EXPECT_EQ(texts(list, generateEvasionCaptures(board, list)), c.captures) << c.fen;
    EXPECT_EQ(texts(list, generateEvasionBlocks(board, list)), c.blocks) << c.fen;
  }
}

TEST_F(MoveGenTest, ContactChecks) {
  loadPosition(board, "6k1/8/8/8/8/8/8/K7[N] w - - 0 1");
  // A knight check cannot be blocked, so its three squares count although no white piece supports
  // them.
  EXPECT_EQ(texts(list, generateContactChecks(board, list)), (Texts{"N@e7", "N@f6", "N@h6"}));
  loadPosition(board, "6k1/8/8/8/8/8/8/K6R[QR] w - - 0 1");
  // A rook on h7 would touch the king only diagonally and give no check, so that square is listed
  // for the queen alone.
  EXPECT_EQ(texts(list, generateContactChecks(board, list)), (Texts{"h1h8", "Q@h7", "Q@h8", "R@h8"}));
  loadPosition(board, "6k1/8/8/8/3Q4/8/8/K7[] w - - 0 1");
  EXPECT_EQ(texts(list, generateContactChecks(board, list)), (Texts{"d4g7", "d4h8"}));
}

// Appends to out without clearing it, and the return value is the size of out, so pass an empty
// vector to get the count of this position.
int legalFromEvasions(Board& b, std::vector<Move>& out) {
  Move moves[kMaxMoves];
  const int n = generateEvasionCaptures(b, moves);
  // The blocks are written straight after the captures, so one loop can run over both.
  const int total = n + generateEvasionBlocks(b, moves + n);
  // Taken before the loop, because making a move passes the turn and the check must be looked for
  // on the side that moved.
  const Color mover = b.sideToMove;
  for (int i = 0; i < total; i++) {
    makeMove(b, moves[i]);
    if (!isInCheck(b, mover)) out.push_back(moves[i]);
    unmakeMove(b);
  }
  return int(out.size());
}

// Over random games in both variants: the evasion lists hold every legal
// move out of check but the rook and bishop under-promotions; every contact
// check gives check from a supported or unguarded square; and the fast
// perft count agrees with the legal move list.
TEST_F(MoveGenTest, RandomPositionsAgreeAcrossGenerators) {
  const char* starts[] = {kInitialFen,
                          "r1bqk2r/pppp1ppp/2n5/4p3/1b2P3/2N5/PPPP1PPP/R1BQKB1R[QRBNNPPqrbnnpp] w KQkq - 0 6"};
  int inCheckPositions = 0;
  for (bool crazyhouse : {true, false})
    for (const char* fen : starts) {
      loadPosition(board, fen, crazyhouse);
      // The callback sees a position before its next move is played and must undo all it makes,
      // since the game goes on from the same board.
      randomPlayout(board, 99u + crazyhouse, 3000, 200, [&](Board& b, Move) {
        Move legalMoves[kMaxMoves];
        const int count = generateLegalMoves(b, legalMoves);
        ASSERT_EQ(countLegalMoves(b), count) << boardToFen(b);
        const Color side = b.sideToMove;
        const Square ek = b.kingSquare[otherColor(side)];
        const int checks = generateContactChecks(b, list);
        for (int i = 0; i < checks; i++) {
          const int to = toSquare(list[i]);
          const bool knight = movingPiece(list[i]) == kKnight;
          // Counts are taken before the move, so the piece's own attack on the target is included:
          // with a lone queen on d4, g7 still has a count of one. An enemy count of exactly 1
          // means that nothing but the king guards the square.
          EXPECT_TRUE(knight ? b.attackCount[otherColor(side)][to] == 0
                             : b.attackCount[side][to] != 0 && b.attackCount[otherColor(side)][to] == 1);
          makeMove(b, list[i]);
          // The turn has passed, so the side to move is now the one that should be in check.
          EXPECT_NE(isInCheck(b, b.sideToMove), 0) << boardToFen(b);
          EXPECT_TRUE((kingAttacks[ek] | knightAttacks[ek]) & squareMask[to]);
          unmakeMove(b);
        }
        // This leaves only the callback: positions without check end here, and the playout
        // continues.
        if (!isInCheck(b, side)) return;
        inCheckPositions++;
        std::vector<Move> evasions, expected;
        legalFromEvasions(b, evasions);
        for (int i = 0; i < count; i++)
          if (promotionPiece(legalMoves[i]) != kRook && promotionPiece(legalMoves[i]) != kBishop)
            expected.push_back(legalMoves[i]);
        // The two lists come from different generators in different orders, so both are sorted and
        // compared as sets of move words.
        std::sort(evasions.begin(), evasions.end());
        std::sort(expected.begin(), expected.end());
        ASSERT_EQ(evasions, expected) << boardToFen(b);
      });
    }
  // Without enough checks in the games the comparison above would pass while testing almost
  // nothing.
  EXPECT_GT(inCheckPositions, 100);
}

// A move from the transposition table may belong to another position: the
// check must accept exactly the moves the generators produce here.
TEST_F(MoveGenTest, PseudoLegalCheckAcceptsExactlyTheGeneratedMoves) {
  std::vector<Move> seen;  // moves of earlier positions stand in for key collisions
  int accepted = 0, rejected = 0;
  for (bool crazyhouse : {true, false}) {
    loadPosition(board, "r1bqk2r/pppp1ppp/2n5/4p3/1b2P3/2N5/PPPP1PPP/R1BQKB1R[QRBNNPPqrbnnpp] w KQkq - 0 6",
                 crazyhouse);
    randomPlayout(board, 7u + crazyhouse, 1500, 120, [&](Board& b, Move) {
      const int captures = generateCaptures(b, list);
      const int quiet = generateQuiet(b, list + captures);
      const int total = captures + quiet + generateUnderPromotions(b, list + captures + quiet);
      // A sorted copy allows the binary search below and leaves the original order in list for the
      // sampling at the end.
      std::vector<Move> generated(list, list + total);
      std::sort(generated.begin(), generated.end());
      for (Move m : generated) ASSERT_TRUE(isPseudoLegalMove(b, m)) << boardToFen(b) << " " << m;
      // Only the last 300 remembered moves are tried: with 1000 stored, the loop starts at 700.
      // The size test keeps the unsigned subtraction from wrapping while fewer are stored.
      for (size_t i = seen.size() > 300 ? seen.size() - 300 : 0; i < seen.size(); i++) {
        const bool expected = std::binary_search(generated.begin(), generated.end(), seen[i]);
        ASSERT_EQ(isPseudoLegalMove(b, seen[i]), expected) << boardToFen(b) << " " << seen[i];
        (expected ? accepted : rejected)++;
      }
      // Every seventh move is kept, and only after the tests, so a position is never tried against
      // its own sample.
      for (int i = 0; i < total; i += 7) seen.push_back(list[i]);
    });
  }
  // Both outcomes must occur often; a check that said yes or no to everything could otherwise go
  // unnoticed.
  EXPECT_GT(accepted, 1000);
  EXPECT_GT(rejected, 100000);
  loadPosition(board, kInitialFen);
  EXPECT_FALSE(isPseudoLegalMove(board, kNoMove));
  EXPECT_FALSE(isPseudoLegalMove(board, makeMoveWord(kDropFrom, kC5, kKnight)));  // nothing in hand
  EXPECT_FALSE(isPseudoLegalMove(board, makeMoveWord(kB5, kB7, kPawn)));          // b5-b7: no pawn on b5
}

TEST_F(MoveGenTest, PerftMatchesTheReferenceCounts) {
  const std::vector<PerftRow> rows = perftRows(30000000);
  // An empty or shortened table would let the loop below pass without testing much.
  ASSERT_GT(rows.size(), 50u);
  for (const PerftRow& row : rows) {
    // Any variant text other than "crazyhouse" loads the position with crazyhouse off.
    loadPosition(board, row.fen, row.variant == "crazyhouse");
    EXPECT_EQ(perft(board, row.depth), row.nodes) << row.variant << " depth " << row.depth << " " << row.fen;
  }
}

}  // namespace
