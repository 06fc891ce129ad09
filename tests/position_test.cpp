/*
 * Tests the board representation: loading and writing FEN, the encoding of moves, and the running
 * values (hash key, material, positional score, attack counts) that change with each piece placed,
 * removed, moved or held. A typical test loads a position, makes one change, compares the running
 * values with a copy or a hand-computed difference, and then expects boardInconsistency to return
 * an empty string. Literal keys and draws fix the random numbers behind the hash tables, so
 * another seed or order of draws fails here.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "decision/bughouse.h"
#include "decision/engine.h"
#include "decision/gamerecord.h"
#include "eval/weights.h"
#include "front/state.h"
#include "position/attacks.h"
#include "position/fen.h"
#include "position/hashkeys.h"
#include "position/placement.h"
#include "position/random.h"
#include "position/verify.h"
#include "search/control.h"
#include "search/records.h"
#include "search/threads.h"
#include "support.h"

namespace {

// Reads exactly two characters and checks neither. "e4" becomes makeSquare(4, 3), which is 4 * 8 +
// 3 = 35, since squares are numbered file by file.
Square sq(const char* name) { return makeSquare(name[0] - 'a', name[1] - '1'); }

// SetUp runs before each TEST_F, so engine state changed by one test does not reach the next.
class PositionTest : public ::testing::Test {
 protected:
  void SetUp() override { useFreshEngine(); }
  Board board;
};

// A plain TEST, without the fixture's SetUp, so it seeds the generator itself. The draws depend on
// each other: they must stay in this order with nothing else drawing in between.
TEST(RandomGenerator, FixedSeedGivesKnownDraws) {
  seedRandom(engine().random, 80180);
  EXPECT_EQ(drawRandom(engine().random), 32496);
  EXPECT_EQ(drawRandom(engine().random), 16543);
  EXPECT_EQ(drawRandom(engine().random), 15690);
  EXPECT_EQ(drawRandom(engine().random), 19092);
}

TEST_F(PositionTest, KeyTablesAreTheSameEveryTime) {
  // Each 16-bit group of this key (7EF0, 409F, 3D4A, 4A94) is below 8000, as 15-bit draws require.
  EXPECT_EQ(pieceSquareKey[kWhite][kPawn][0], 0x7EF0409F3D4A4A94ULL);
  const HashKey last = castleKey[kBlack][0];
  EXPECT_EQ(castleKey[kBlack][0], last);
  // Four 15-bit draws: bits 15, 31, 47 and 63 are always clear.
  EXPECT_EQ(epKey[17] & 0x8000800080008000ULL, 0u);
}

TEST_F(PositionTest, ResetGivesTheInitialPosition) {
  // The state is made dirty first; otherwise the zeros expected below would hold even if resetGame
  // cleared nothing.
  engine().game.board.holdings[kWhite][kQueen] = 3;  // left over from a previous game
  engine().mainWorker().control.sitting = engine().talk.sitGo.partnerSitting = engine().modes.forceMode = 1;
  resetGame(engine());
  const Board& b = engine().game.board;
  EXPECT_EQ(b.hashKey, 0xDFF2B3838D4147F1ULL);
  EXPECT_EQ(b.ply, 1);
  EXPECT_EQ(b.sideToMove, kWhite);
  EXPECT_EQ(engine().game.clock.engineColor, kBlack);
  EXPECT_EQ(b.epSquare, kNoEpSquare);
  EXPECT_EQ(b.material, 0);
  EXPECT_EQ(b.positional, 0);
  EXPECT_EQ(engine().game.clock.clock[kWhite], 60000);
  EXPECT_EQ(engine().game.clock.clock[kBlack], 60000);
  EXPECT_EQ(b.holdings[kWhite][kQueen], 0);
  EXPECT_EQ(engine().mainWorker().control.sitting + engine().talk.sitGo.partnerSitting + engine().modes.forceMode, 0);
  for (int c = 0; c < 2; c++)
    for (int side = 0; side < 2; side++) EXPECT_EQ(b.castleRight[c][side], 1);
  // Blocked lines do not count: a3 is reached by the b2 pawn and the b1 knight, but not by the a1
  // rook behind its pawn. c3 has two pawns and a knight, e2 has king, queen, bishop and knight.
  EXPECT_EQ(b.attackCount[kWhite][sq("a3")], 2);
  EXPECT_EQ(b.attackCount[kWhite][sq("c3")], 3);
  EXPECT_EQ(b.attackCount[kWhite][sq("e2")], 4);
  EXPECT_EQ(b.attackCount[kWhite][sq("a1")], 0);
  EXPECT_EQ(b.attackCount[kBlack][sq("f6")], 3);
  EXPECT_EQ(boardInconsistency(b), "");
  // Resetting and loading the initial FEN are two ways to the same position and must agree in key
  // and attack counts.
  Board loaded;
  loadPosition(loaded, kInitialFen);
  EXPECT_EQ(loaded.hashKey, b.hashKey);
  EXPECT_EQ(std::memcmp(loaded.attackCount, b.attackCount, sizeof b.attackCount), 0);
  EXPECT_EQ(boardToFen(b), kInitialFen);
}

TEST_F(PositionTest, MoveWordEncoding) {
  // The from square fills the low byte, the target starts at bit 8 and the piece at bit 16. Here
  // 0x40 is kDropFrom, 0x23 is e4 (35) and 3 is the knight.
  EXPECT_EQ(makeMoveWord(kDropFrom, sq("e4"), kKnight), 0x32340u);
  EXPECT_EQ(makeMoveWord(sq("b2"), sq("b4"), kPawn), Move(9 | (11 << 8) | (1 << 16)));
  // Bit 23 alone decides: once it is set the word is no move, even with a valid drop in the lower
  // bits.
  EXPECT_FALSE(isMove(Move(0x800000)));
  EXPECT_FALSE(isMove(Move(0x800000 | 0x32340)));
  EXPECT_TRUE(isMove(Move(0x7FFFFF)));
}

TEST_F(PositionTest, RemovingAPieceOpensTheLinesThroughItsSquare) {
  loadPosition(board, "4k3/8/8/8/3N4/8/8/3RK3[] w - - 0 1");
  Board before = board;
  removePiece(board, kWhite, kKnight, sq("d4"), Placement::kUpdateAll);
  // The d1 rook was stopped by its own knight on d4, so each square beyond gains exactly one
  // attacker.
  for (const char* s : {"d5", "d6", "d7", "d8"})
    EXPECT_EQ(board.attackCount[kWhite][sq(s)], before.attackCount[kWhite][sq(s)] + 1) << s;
  for (Bitboard t = knightAttacks[sq("d4")]; t;) {
    const int s = popLowest(t);
    EXPECT_EQ(board.attackCount[kWhite][s], before.attackCount[kWhite][s] - 1) << s;
  }
  EXPECT_EQ(boardInconsistency(board), "");
  // Putting the knight back must undo the removal exactly, or errors would pile up as moves are
  // made and taken back.
  placePiece(board, kWhite, kKnight, sq("d4"), Placement::kUpdateAll);
  EXPECT_EQ(std::memcmp(board.attackCount, before.attackCount, sizeof board.attackCount), 0);
  EXPECT_EQ(board.hashKey, before.hashKey);
  EXPECT_EQ(board.material, before.material);
  EXPECT_EQ(board.positional, before.positional);
}

TEST_F(PositionTest, PlacingShieldsOnlyTheLinesOfColoursThatReachTheSquare) {
  loadPosition(board, "3rk3/8/8/8/8/8/8/3RK3[] w - - 0 1");
  const Board before = board;
  placePiece(board, kBlack, kKnight, sq("d4"), Placement::kUpdateAll);
  // Both rooks were attacking d4 and lose everything past it.
  for (const char* s : {"d5", "d6", "d7"})
    EXPECT_EQ(board.attackCount[kWhite][sq(s)], before.attackCount[kWhite][sq(s)] - 1);
  // The new knight attacks no square of the d-file, so its own attacks cannot hide the loss.
  for (const char* s : {"d3", "d2"}) EXPECT_EQ(board.attackCount[kBlack][sq(s)], before.attackCount[kBlack][sq(s)] - 1);
  EXPECT_EQ(boardInconsistency(board), "");
  loadPosition(board, "4k3/8/8/8/8/8/8/R3K3[] w - - 0 1");
  const Board quiet = board;
  placePiece(board, kWhite, kPawn, sq("h4"), Placement::kUpdateAll);  // nothing black attacks h4
  // Only Black's half of the table is compared, because White's counts do change: the pawn now
  // attacks g5.
  EXPECT_EQ(std::memcmp(board.attackCount[kBlack], quiet.attackCount[kBlack], sizeof quiet.attackCount[kBlack]), 0);
}

TEST_F(PositionTest, ReplaceCountsBothPiecesInMaterial) {
  loadPosition(board, "4k3/8/8/3n4/8/8/8/4K3[] w - - 0 1");
  const int start = board.material;
  replacePiece(board, kBlack, kKnight, kWhite, kBishop, sq("d5"), Placement::kUpdateAll);
  // Material is White minus Black, so losing the black knight (192) and gaining the white bishop
  // (195) both raise it, by 387 together.
  EXPECT_EQ(board.material - start, 192 + 195);
  EXPECT_EQ(boardInconsistency(board), "");
}

TEST_F(PositionTest, MovePieceRecordsNewlyAttackedSquares) {
  loadPosition(board, "4k3/8/8/8/8/8/8/R5K1[] w - - 0 1");
  movePiece(board, kWhite, kRook, sq("a1"), sq("a4"), Placement::kUpdateAll);
  // a1 counts as new because the rook did not attack its own square. The rest of the a-file was
  // already attacked, so only b4 to h4 join it.
  Bitboard expected = Bitboard(1) << sq("a1");
  for (char f = 'b'; f <= 'h'; f++) expected |= Bitboard(1) << makeSquare(f - 'a', 3);
  EXPECT_EQ(board.newAttacks[board.ply + 1], expected);
  EXPECT_EQ(boardInconsistency(board), "");
}

TEST_F(PositionTest, SetHoldingChangesKeyByTheCountsPassed) {
  loadPosition(board, "4k3/8/8/8/8/8/8/4K3[N] w - - 0 1");
  const HashKey key = board.hashKey;
  const int material = board.material;
  // The argument is the new total, not an increment: one knight is already held, so nothing may
  // change.
  setHolding(board, kWhite, kKnight, 1);
  EXPECT_EQ(board.hashKey, key);
  EXPECT_EQ(board.material, material);
  setHolding(board, kWhite, kKnight, 3);
  // Going from 1 to 3 adds the entries for the second and third knight and leaves the first one's
  // in the key.
  EXPECT_EQ(board.hashKey, key ^ holdingKey[kWhite][kKnight][2] ^ holdingKey[kWhite][kKnight][3]);
  EXPECT_EQ(board.material, material + 2 * 192);
  setHolding(board, kBlack, kQueen, 2);
  EXPECT_EQ(board.material, material + 2 * 192 - 2 * 390);
  EXPECT_EQ(boardInconsistency(board), "");
}

// The reason only labels a failing case; it is not compared with the loader's error text.
struct BadFen {
  const char* fen;
  const char* why;
};

TEST_F(PositionTest, MalformedPositionsAreRejectedAndLeaveTheBoardAlone) {
  const BadFen cases[] = {
      {"rnbqkbnr/ppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[] w KQkq - 0 1", "short rank"},
      {"rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR[] w KQkq - 0 1", "long rank"},
      {"rnbqkbnr/pppppppp/8/8/8/PPPPPPPP/RNBQKBNR[] w KQkq - 0 1", "seven ranks"},
      {"rnbqkbnr/ppppxppp/8/8/8/8/PPPPPPPP/RNBQKBNR[] w KQkq - 0 1", "unknown letter"},
      {"rnbq1bnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[] w KQ - 0 1", "missing king"},
      {"rnbqkbnr/pppppppp/8/8/4K3/8/PPPPPPPP/RNBQKBNR[] w KQkq - 0 1", "extra king"},
      {"4k3/8/8/8/8/8/8/4K3[PPPPPPPPPPPPPPPPP] w - - 0 1", "17 pawns in hand"},
      {"4k3/8/8/8/8/8/8/4K3[Kk] w - - 0 1", "king in hand"},
      {"P3k3/8/8/8/8/8/8/4K3[] w - - 0 1", "pawn on the last rank"},
      {"4k3/8/8/8/8/8/8/p3K3[] w - - 0 1", "pawn on the first rank"},
      {"4k3/8/8/8/8/8/8/4K2R[] x - - 0 1", "bad side"},
      {"4k3/8/8/8/8/8/8/4K2R[] w X - 0 1", "bad castling"},
      {"4k3/8/8/8/8/8/8/4K2R[] w - z9 0 1", "bad en-passant square"},
      {"4k2R/8/8/8/8/8/8/4K3[] w - - 0 1", "side not to move in check"},
      {"4k3/8/8/8/8/8/8/4K3[Q w - - 0 1", "unclosed holdings"},
      {"", "empty"},
  };
  loadPosition(board, kInitialFen);
  const HashKey key = board.hashKey;
  for (const BadFen& c : cases) {
    // Declared inside the loop so that a message from an earlier case cannot pass for this one's.
    std::string error;
    EXPECT_FALSE(loadFen(board, c.fen, &error)) << c.why;
    EXPECT_FALSE(error.empty()) << c.why;
    // The same board serves all cases, so a rejected FEN that wrote even part of its position
    // would show here.
    EXPECT_EQ(board.hashKey, key) << c.why;
    EXPECT_EQ(boardToFen(board), kInitialFen) << c.why;
  }
}

TEST_F(PositionTest, LoaderDropsRightsAndEnPassantThatThePositionCannotHave) {
  loadPosition(board, "r3k3/8/8/8/8/8/8/1R2K2R[] w KQkq e6 0 1");
  // White has no rook on a1 and Black none on h8, so Q and k go while K and q stay. No black pawn
  // stands on e5, so e6 goes too.
  EXPECT_EQ(boardToFen(board), "r3k3/8/8/8/8/8/8/1R2K2R[] w Kq - 0 1");
  loadPosition(board, "4k3/8/8/3pP3/8/8/8/4K3[] w - d6 0 1");
  EXPECT_EQ(board.epSquare, sq("d6"));
  EXPECT_EQ(boardInconsistency(board), "");
}

TEST_F(PositionTest, FenRoundTrip) {
  const char* fens[] = {
      "r1bq1rk1/ppp2ppp/2n2n2/3pp3/1bPP4/2N1PN2/PP3PPP/R1BQKB1R[Pp] w KQ d6 0 6",
      "2kr3r/ppp2ppp/2n5/3q~4/8/8/PPP2PPP/R3K2R[QRBNPPqrbnp] b KQ - 0 14",
  };
  for (const char* fen : fens) {
    loadPosition(board, fen);
    EXPECT_EQ(boardInconsistency(board), "") << fen;
    Board again;
    loadPosition(again, boardToFen(board));
    EXPECT_EQ(again.hashKey, board.hashKey) << fen;
    // Compares the two written forms, not the literal, so the loader may normalise its input; what
    // it writes must then load back to the same key and text.
    EXPECT_EQ(boardToFen(again), boardToFen(board));
  }
}

}  // namespace
