/*
 * Checks the attack lookups and square-pair tables against squares worked out by hand, and the
 * sliding attacks also against a plain walk over the board. The usual path is a FEN loaded into
 * the fixture's board, a lookup for one square, and a comparison with a bitboard built from square
 * names. The pair, king-zone and pawn tests load no position, since their lookups take only
 * squares, a colour or a piece type.
 */
#include "position/attacks.h"

#include <gtest/gtest.h>

#include "position/fen.h"
#include "support.h"

namespace {

// Takes a lowercase file letter and a rank digit, unchecked: "c5" becomes file 2, rank 4.
Square sq(const char* name) { return makeSquare(name[0] - 'a', name[1] - '1'); }

Bitboard squares(std::initializer_list<const char*> names) {
  Bitboard b = 0;
  // The 1 is widened before the shift, as a plain int is too narrow for the upper squares.
  for (const char* n : names) b |= Bitboard(1) << sq(n);
  return b;
}

// Ranks count from 1 and both ends are included, so ('a', 2, 5) gives a2 to a5; from above to
// gives an empty set.
Bitboard fileRange(char file, int from, int to) {
  Bitboard b = 0;
  for (int r = from; r <= to; r++) b |= Bitboard(1) << makeSquare(file - 'a', r - 1);
  return b;
}

// GoogleTest builds a new fixture for each test, so no position carries over from one test to the
// next.
class AttacksTest : public ::testing::Test {
 protected:
  void SetUp() override { useFreshEngine(); }
  Board board;
};

TEST_F(AttacksTest, RookSeesUpToAndIncludingFirstBlockerOfEitherColour) {
  loadPosition(board, "R7/8/8/2k5/8/8/8/R6K[] w - - 0 1");
  EXPECT_EQ(pieceAttacks(board, kRook, sq("a1")),
            fileRange('a', 2, 8) | squares({"b1", "c1", "d1", "e1", "f1", "g1", "h1"}));
  loadPosition(board, "k7/8/8/p7/8/8/8/R3K3[] w - - 0 1");
  EXPECT_EQ(pieceAttacks(board, kRook, sq("a1")), fileRange('a', 2, 5) | squares({"b1", "c1", "d1", "e1"}));
}

// One of the two diagonals through a8 is the corner alone, so every expected square lies on the
// one towards h1.
TEST_F(AttacksTest, BishopOnA8UsesBothDiagonalPackings) {
  loadPosition(board, "B6k/8/8/8/4p3/8/8/7K[] w - - 0 1");
  EXPECT_EQ(diagA1H8Start[sq("a8")], 63);
  EXPECT_EQ(diagA8H1Start[sq("a8")], 32);
  EXPECT_EQ(pieceAttacks(board, kBishop, sq("a8")), squares({"b7", "c6", "d5", "e4"}));
  loadPosition(board, "B6k/8/8/8/8/8/8/K7[] w - - 0 1");
  EXPECT_EQ(pieceAttacks(board, kBishop, sq("a8")), squares({"b7", "c6", "d5", "e4", "f3", "g2", "h1"}));
}

TEST_F(AttacksTest, SliderAttacksMatchStepping) {
  // Every square and a spread of occupancies: table lookups against a direct walk.
  const char* fens[] = {"r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R[] w KQkq - 0 1",
                        "4k3/8/8/3p4/8/1P6/8/4K3[] w - - 0 1",
                        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R[] w KQkq - 0 1"};
  for (const char* fen : fens) {
    loadPosition(board, fen);
    const Bitboard occ = occupied(board);
    for (Square s = kA1; s <= kH8; ++s) {
      Bitboard expected = 0;
      const int dirs[8][2] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
      for (auto& d : dirs) {
        for (int f = fileOf(s) + d[0], r = rankOf(s) + d[1]; f >= 0 && f < 8 && r >= 0 && r < 8; f += d[0], r += d[1]) {
          expected |= Bitboard(1) << makeSquare(f, r);
          // Tested after the square is added, so the blocker itself counts as attacked, whatever
          // its colour.
          if (occ & (Bitboard(1) << makeSquare(f, r))) break;
        }
      }
      // A queen is asked for on every square, even an empty one, which covers rook and bishop
      // lines together.
      EXPECT_EQ(pieceAttacks(board, kQueen, s), expected) << fen << " square " << s;
    }
  }
}

// A path leaves out its start and includes its end; a knight's jump has only its end.
TEST_F(AttacksTest, PairTables) {
  EXPECT_EQ(pathTo[sq("e1")][sq("e8")], fileRange('e', 2, 8));
  EXPECT_EQ(pathTo[sq("e1")][sq("f3")], squares({"f3"}));
  EXPECT_EQ(pathTo[sq("e1")][sq("f4")], 0u);
  EXPECT_EQ(pathTo[sq("e1")][sq("e1")], 0u);
  EXPECT_EQ(pathTo[sq("a1")][sq("d4")], squares({"b2", "c3", "d4"}));
  EXPECT_EQ(rayBeyond[sq("e1")][sq("e4")], fileRange('e', 5, 8));
  EXPECT_EQ(rayBeyond[sq("e1")][sq("e8")], 0u);
  EXPECT_EQ(rayBeyond[sq("e1")][sq("f3")], 0u);
  EXPECT_EQ(lineType[sq("e1")][sq("h4")], kBishop);
  EXPECT_EQ(lineType[sq("e1")][sq("e5")], kRook);
  EXPECT_EQ(lineType[sq("e1")][sq("f3")], 0);
  EXPECT_EQ(lineType[sq("a1")][sq("a1")], 0);
}

TEST_F(AttacksTest, KingZonesAndPawnAttacksAtTheEdges) {
  EXPECT_EQ(kingZone[kWhite][sq("h8")], kingAttacks[sq("h8")]);
  EXPECT_EQ(kingZone[kBlack][sq("a1")], kingAttacks[sq("a1")]);
  EXPECT_EQ(kingZone[kWhite][sq("e8")], kingAttacks[sq("e8")] | kingAttacks[sq("f1")]);
  // The ring around e2 adds e1, d3, e3 and f3 to that around e1.
  EXPECT_EQ(kingZone[kWhite][sq("e1")], kingAttacks[sq("e1")] | kingAttacks[sq("e2")]);
  EXPECT_EQ(pawnAttacks(kWhite, sq("a8")), squares({"c1"}));
  EXPECT_EQ(pawnAttacks(kBlack, sq("a1")), squares({"a8"}));
  EXPECT_EQ(pawnAttacks(kWhite, sq("e4")), squares({"d5", "f5"}));
  EXPECT_EQ(pawnAttacks(kBlack, sq("h5")), squares({"g4"}));
  EXPECT_EQ(contactSquares(kQueen, sq("g8")), kingAttacks[sq("g8")]);
  EXPECT_EQ(contactSquares(kBishop, sq("a1")), squares({"b2"}));
}

TEST_F(AttacksTest, AttackersOfHoldsBothColoursAndNeverAKing) {
  loadPosition(board, "4k3/8/8/3n4/4K3/3P4/8/8[] w - - 0 1");
  EXPECT_EQ(attackersOf(board, sq("e4")), squares({"d3"}));
  // The white king on e4 also touches e3 but is left out.
  EXPECT_EQ(attackersOf(board, sq("e3")), squares({"d5"}));
  EXPECT_EQ(attackersOf(board, sq("d4")) & board.pieceBoard[kKing], 0u);
}

TEST_F(AttacksTest, AttacksThroughAVacatedSquare) {
  loadPosition(board, "4k3/8/p7/8/8/8/8/R3K3[] w - - 0 1");
  // Only squares behind a4 count, up to the first blocker: a2 and a3, which the rook already sees,
  // are absent.
  EXPECT_EQ(attacksThrough(board, kWhite, sq("a4")), squares({"a5", "a6"}));
  EXPECT_EQ(attacksThrough(board, kBlack, sq("a4")), 0u);
  loadPosition(board, "4k3/8/p7/8/N7/8/8/R3K3[] w - - 0 1");
  EXPECT_EQ(attacksThrough(board, kWhite, sq("a4")), 0u);  // occupied: every line stops on it
}

}  // namespace
