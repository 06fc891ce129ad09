/*
 * Makes moves on a board and takes them back, comparing the board each time with a saved copy,
 * with a reload from its written form, or with hand-worked key and material differences. The
 * fixture holds the board; loadPosition starts a case on it and each later move text is read
 * against the position the earlier moves left, so the order of calls matters. A second group of
 * tests walks a scripted path, adds a piece to a hand at its end, and then undoes the path ply by
 * ply. Null moves need their own undo call, so that path is carried along with a flag for each
 * ply.
 */
#include "position/makemove.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decision/engine.h"
#include "eval/weights.h"
#include "front/state.h"
#include "position/attacks.h"
#include "position/fen.h"
#include "position/placement.h"
#include "position/verify.h"
#include "support.h"

namespace {

// Only the first two characters count and nothing is range-checked: "e3" gives file 4 and rank 2,
// both counted from 0.
Square sq(const char* name) { return makeSquare(name[0] - 'a', name[1] - '1'); }

class MakeMoveTest : public ::testing::Test {
 protected:
  void SetUp() override { useFreshEngine(); }
  // A fatal assertion returns from this helper alone, so after a failed check the calling test
  // still runs its next lines.
  void play(const char* text) {
    makeMove(board, moveFromText(board, text));
    ASSERT_EQ(boardInconsistency(board), "") << text;
  }
  Board board;
};

struct RoundTrip {
  const char* fen;
  const char* move;
};

TEST_F(MakeMoveTest, MakeThenUnmakeRestoresEverythingInBothVariants) {
  // The rows cover a quiet move, captures, drops by both sides, promotions with and without
  // capture, castling on both wings, en passant, a rook taken in its corner (which ends a right of
  // each side) and the capture of a promoted piece, marked ~ in the text. Each changes a different
  // set of fields that unmaking has to bring back.
  const RoundTrip cases[] = {
      {kInitialFen, "g1f3"},
      {"rnbqkbnr/ppp1pppp/8/3n4/4P3/8/PPPP1PPP/RNBQKBNR[] w KQkq - 0 1", "e4d5"},
      {"4k3/8/8/8/8/8/8/4K3[QRBNPqrbnp] w - - 0 1", "N@e4"},
      {"4k3/8/8/8/8/8/8/4K3[QRBNPqrbnp] b - - 0 1", "P@d5"},
      {"1n2k3/P7/8/8/8/8/8/4K3[] w - - 0 1", "a7a8Q"},
      {"1n2k3/P7/8/8/8/8/8/4K3[] w - - 0 1", "a7b8N"},
      {"4k3/8/8/8/8/8/p7/1N2K3[] b - - 0 1", "a2b1R"},
      {"r3k2r/8/8/8/8/8/8/R3K2R[] w KQkq - 0 1", "e1g1"},
      {"r3k2r/8/8/8/8/8/8/R3K2R[] w KQkq - 0 1", "e1c1"},
      {"r3k2r/8/8/8/8/8/8/R3K2R[] b KQkq - 0 1", "e8g8"},
      {"r3k2r/8/8/8/8/8/8/R3K2R[] b KQkq - 0 1", "e8c8"},
      {"4k3/8/8/3pP3/8/8/8/4K3[] w - d6 0 1", "e5d6"},
      {"4k3/8/8/8/3Pp3/8/8/4K3[] b - d3 0 1", "e4d3"},
      {"r3k2r/8/8/8/8/8/8/R3K2R[] w KQkq - 0 1", "a1a8"},
      {"2kr4/8/8/3q~4/8/8/8/3RK3[] w - - 0 1", "d1d5"},
  };
  for (bool crazyhouse : {true, false})
    for (const RoundTrip& c : cases) {
      loadPosition(board, c.fen, crazyhouse);
      // One static copy serves all cases; copyBoard must refresh it before each move, or the
      // comparison would be with the previous case.
      static Board before;
      copyBoard(board, before);
      makeMove(board, moveFromText(board, c.move));
      EXPECT_EQ(boardInconsistency(board), "") << c.fen << " " << c.move;
      unmakeMove(board);
      EXPECT_TRUE(sameExceptPoppedPly(before, board, before.ply)) << c.fen << " " << c.move << " " << crazyhouse;
    }
}

TEST_F(MakeMoveTest, CrazyhouseCaptureFillsTheHandWithoutChangingMaterialTwice) {
  loadPosition(board, "rnbqkbnr/ppp1pppp/8/3n4/4P3/8/PPPP1PPP/RNBQKBNR[] w KQkq - 0 1");
  const int material = board.material;
  play("e4d5");
  EXPECT_EQ(board.holdings[kWhite][kKnight], 1);
  // The whole gain from taking the knight is 192. If putting it in the hand were counted once more
  // on top, the difference would exceed that.
  EXPECT_EQ(board.material - material, 192);
  // The last argument turns crazyhouse off: the same capture then leaves the capturer's hand
  // empty.
  loadPosition(board, "rnbqkbnr/ppp1pppp/8/3n4/4P3/8/PPPP1PPP/RNBQKBNR[] w KQkq - 0 1", false);
  play("e4d5");
  EXPECT_EQ(board.holdings[kWhite][kKnight], 0);
}

TEST_F(MakeMoveTest, CapturedPromotedPieceGoesToTheHandAsAPawn) {
  loadPosition(board, "2kr4/8/8/3q~4/8/8/8/3RK3[] w - - 0 1");
  const Bitboard marks = board.promotedBoard;
  play("d1d5");
  EXPECT_EQ(board.holdings[kWhite][kPawn], 1);
  EXPECT_EQ(board.holdings[kWhite][kQueen], 0);
  // The capturing rook now stands on d5 and was never promoted, so the mark must go with the
  // captured queen; unmaking has to set it again.
  EXPECT_EQ(board.promotedBoard & squareMask[sq("d5")], 0u);
  unmakeMove(board);
  EXPECT_EQ(board.promotedBoard, marks);
  EXPECT_EQ(board.holdings[kWhite][kPawn], 0);
  // A promoted piece keeps its mark when it moves, and a promotion sets one.
  play("d1d4");
  loadPosition(board, "4k3/P7/8/8/8/8/8/4K3[] w - - 0 1");
  play("a7a8Q");
  EXPECT_EQ(board.promotedBoard, squareMask[sq("a8")]);
  // The new queen checks along the eighth rank, so the king steps aside before the queen moves on
  // and takes its mark from a8 to a5.
  play("e8d7");
  play("a8a5");
  EXPECT_EQ(board.promotedBoard, squareMask[sq("a5")]);
}

TEST_F(MakeMoveTest, EnPassantSquareAndDrops) {
  loadPosition(board, kInitialFen);
  play("e2e4");
  // The square is set although no black pawn stands where it could capture on e3.
  EXPECT_EQ(board.epSquare, sq("e3"));
  loadPosition(board, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[n] w KQkq - 0 1");
  play("e2e4");
  // Index 1 is the kingside right. A drop comes from the hand and not from a board square, so it
  // must not disturb any right, yet like other moves it ends the en passant chance.
  const uint8_t rights = board.castleRight[kBlack][1];
  play("N@e5");
  EXPECT_EQ(board.epSquare, kNoEpSquare);
  EXPECT_EQ(board.castleRight[kBlack][1], rights);
}

TEST_F(MakeMoveTest, CastlingRightsFollowKingAndRookMovesAndCornerCaptures) {
  loadPosition(board, "r3k2r/8/8/8/8/8/8/R3K2R[] w KQkq - 0 1");
  const HashKey key = board.hashKey;
  const Square h8 = sq("h8"), h1 = sq("h1");
  // One move touches both kingside rights: the rook leaves h1 and takes the rook on h8, while
  // Black's queenside right survives.
  makeMove(board, makeMoveWord(h1, h8, kRook));
  EXPECT_EQ(board.castleRight[kBlack][1], 0);
  EXPECT_EQ(board.castleRight[kBlack][0], 1);
  EXPECT_EQ(board.castleRight[kWhite][1], 0);  // the rook left h1
  // The key changes by three piece terms, the two lost rights and White's first rook in hand.
  // Going from 0 to 1 rook brings in only the term for count 1, and no term stands for the side to
  // move.
  EXPECT_EQ(board.hashKey ^ key, pieceSquareKey[kWhite][kRook][h1] ^ pieceSquareKey[kBlack][kRook][h8] ^
                                     pieceSquareKey[kWhite][kRook][h8] ^ castleKey[kBlack][1] ^ castleKey[kWhite][1] ^
                                     holdingKey[kWhite][kRook][1]);
  // The king stays in the line of the rook on h8. Making a move does not test legality; callers
  // that need it look for check afterwards.
  play("e8d8");
  EXPECT_EQ(board.castleRight[kBlack][0], 0);
}

TEST_F(MakeMoveTest, KeysArePathIndependent) {
  // Both orders end in the same position with no en passant square, so the keys must be equal
  // whatever the path.
  const char* orders[2][4] = {{"g1f3", "g8f6", "b1c3", "b8c6"}, {"b1c3", "b8c6", "g1f3", "g8f6"}};
  HashKey keys[2];
  for (int i = 0; i < 2; i++) {
    loadPosition(board, kInitialFen);
    for (const char* m : orders[i]) play(m);
    keys[i] = board.hashKey;
  }
  EXPECT_EQ(keys[0], keys[1]);
  loadPosition(board, kInitialFen);
  play("e2e4");
  const HashKey afterE4 = board.hashKey;
  play("e7e5");
  // The pawn leaves e7 for e5, the term for e3 goes out and the one for e6 comes in. A term left
  // behind would make equal positions look different in later lookups.
  EXPECT_EQ(board.hashKey ^ afterE4, pieceSquareKey[kBlack][kPawn][sq("e7")] ^ pieceSquareKey[kBlack][kPawn][sq("e5")] ^
                                         epKey[sq("e3")] ^ epKey[sq("e6")]);
}

TEST_F(MakeMoveTest, NullMoveLeavesTheKeyAndRestoresTheEnPassantSquare) {
  loadPosition(board, kInitialFen);
  play("e2e4");
  const HashKey key = board.hashKey;
  makeNullMove(board);
  // The en passant square is cleared but its term stays in the key, so until the null move is
  // undone the key does not describe this board alone.
  EXPECT_EQ(board.hashKey, key);
  EXPECT_EQ(board.epSquare, kNoEpSquare);
  EXPECT_EQ(board.sideToMove, kWhite);
  unmakeNullMove(board);
  EXPECT_EQ(board.epSquare, sq("e3"));
  EXPECT_EQ(board.sideToMove, kBlack);
}

// A piece put into a hand mid-search stays there while the search takes its
// moves back: at every ply on the way back the key still matches the hands.
// "null" makes a null move, "back" takes the last real move back.
struct HandOnPath {
  const char* name;
  const char* fen;
  bool crazyhouse;
  // Steps run in order, and a move's text is read on the board as it stands at that step.
  std::vector<std::string> path;
  Color color;
  PieceCode piece;
  // The answer expected from addToHandOnPath; false means that the hand and the key must stay as
  // they are.
  bool added;
};

const std::vector<HandOnPath>& handOnPathCases() {
  // In the null move case, "back" frees the ply of the drop P@d5 and the null move takes it over,
  // so the marks must tell that this ply holds no drop. In the last case the drop leaves room in a
  // full hand, but one more pawn would overfill it at the root, so the call must refuse.
  static const std::vector<HandOnPath> cases = {
      {"the waiting side's hand",
       "4k3/4p3/8/8/8/8/4P3/4K3[] w - - 0 1",
       false,
       {"e2e3", "e7e6", "e1d2"},
       kBlack,
       kKnight,
       true},
      {"a drop of the same piece above",
       "4k3/4p3/8/8/8/8/8/4K3[P] w - - 0 1",
       false,
       {"P@e4", "e7e6"},
       kWhite,
       kPawn,
       true},
      {"a null move where a drop stood before",
       "4k3/8/8/8/8/8/4P3/4K3[p] w - - 0 1",
       false,
       {"e2e3", "P@d5", "back", "null", "e3e4"},
       kBlack,
       kPawn,
       true},
      {"a crazyhouse capture that gained the piece",
       "4k3/8/8/3n4/8/8/8/3RK3[] w - - 0 1",
       true,
       {"d1d5", "e8e7"},
       kWhite,
       kKnight,
       true},
      {"a hand that was full above",
       "4k3/8/8/8/8/8/8/4K3[PPPPPPPPPPPPPPPP] w - - 0 1",
       false,
       {"P@e4", "e8e7"},
       kWhite,
       kPawn,
       false},
  };
  return cases;
}

// Plays a case's path, checking the board after every move; the stack says
// which plies are null moves.
std::vector<bool> walkPath(Board& b, const std::vector<std::string>& path) {
  std::vector<bool> nullMoves;
  for (const std::string& step : path) {
    if (step == "back") {
      // Valid only when the last ply is a real move, since a null move needs the other undo call.
      unmakeMove(b);
      nullMoves.pop_back();
    } else if (step == "null") {
      // No consistency check follows, because a null move leaves the key untouched.
      makeNullMove(b);
      nullMoves.push_back(true);
    } else {
      makeMove(b, moveFromText(b, step));
      // Fatal assertions cannot be used in a function that returns a value, so a failure here is
      // recorded and the walk goes on.
      EXPECT_EQ(boardInconsistency(b), "") << step;
      nullMoves.push_back(false);
    }
  }
  // One flag for each ply still on the board, oldest first; steps taken back leave none.
  return nullMoves;
}

void takeBackPly(Board& b, bool nullMove) { nullMove ? unmakeNullMove(b) : unmakeMove(b); }

// The null moves of a path that began at firstPly, as a search marks them.
struct PathMarks {
  // Bytes rather than bools, because std::vector<bool> offers no data() pointer.
  std::vector<uint8_t> marks;
  int firstPly;
  // The result points into marks, so it is valid only while this object lives.
  NullMoveMarks nullMoves() const { return {marks.data(), firstPly}; }
};
PathMarks marksOf(const std::vector<bool>& nullMoves, int firstPly) {
  return {std::vector<uint8_t>(nullMoves.begin(), nullMoves.end()), firstPly};
}

TEST_F(MakeMoveTest, PiecesAddedToAHandMidSearchKeepTheKeysOfThePlyAbove) {
  for (const HandOnPath& c : handOnPathCases()) {
    SCOPED_TRACE(c.name);
    loadPosition(board, c.fen, c.crazyhouse);
    const int firstPly = board.ply;
    std::vector<bool> nullMoves = walkPath(board, c.path);
    const int before = board.holdings[c.color][c.piece];
    const HashKey key = board.hashKey;
    // Each ply needs the key for its own count. After P@e4 from a hand of one pawn the current
    // count goes from 0 to 1, but at the root from 1 to 2, so changing the current key alone would
    // break the take-back. The temporary marks last until this call ends.
    EXPECT_EQ(addToHandOnPath(board, c.color, c.piece, marksOf(nullMoves, firstPly).nullMoves()), c.added);
    EXPECT_EQ(board.holdings[c.color][c.piece], before + (c.added ? 1 : 0));
    if (!c.added) {
      EXPECT_EQ(board.hashKey, key);
    }
    EXPECT_EQ(boardInconsistency(board), "");
    for (; !nullMoves.empty(); nullMoves.pop_back()) {
      takeBackPly(board, nullMoves.back());
      EXPECT_EQ(boardInconsistency(board), "") << "at ply " << board.ply;
    }
  }
}

// The same piece in hand from the root on: the balances the search saved
// on the way down must count it too, so that every ply taken back matches a
// board that held it all along and made the same moves.
TEST_F(MakeMoveTest, PiecesAddedToAHandMidSearchCountInTheBalancesOfThePlyAbove) {
  for (const HandOnPath& c : handOnPathCases()) {
    // A refused piece has no counterpart that held it from the root.
    if (!c.added) continue;
    SCOPED_TRACE(c.name);
    loadPosition(board, c.fen, c.crazyhouse);
    const int firstPly = board.ply;
    std::vector<bool> nullMoves = walkPath(board, c.path);
    ASSERT_TRUE(addToHandOnPath(board, c.color, c.piece, marksOf(nullMoves, firstPly).nullMoves()));
    Board heldAllAlong;
    loadPosition(heldAllAlong, c.fen, c.crazyhouse);
    addToHolding(heldAllAlong, c.color, c.piece, true);
    walkPath(heldAllAlong, c.path);
    // Comparing comes before undoing, so a path of two plies is compared three times, the root
    // included. The break keeps back() from being called on an empty vector.
    for (;; nullMoves.pop_back()) {
      EXPECT_EQ(board.material, heldAllAlong.material) << "at ply " << board.ply;
      EXPECT_EQ(board.positional, heldAllAlong.positional) << "at ply " << board.ply;
      EXPECT_EQ(board.hashKey, heldAllAlong.hashKey) << "at ply " << board.ply;
      EXPECT_EQ(board.holdings[c.color][c.piece], heldAllAlong.holdings[c.color][c.piece]) << "at ply " << board.ply;
      if (nullMoves.empty()) break;
      takeBackPly(board, nullMoves.back());
      takeBackPly(heldAllAlong, nullMoves.back());
    }
  }
}

// Thousands of random plies in both variants, from the initial position and
// from positions with full hands: every make and unmake keeps the board
// consistent, unmake restores it exactly, and the key equals that of the
// same position loaded from its written form.
TEST_F(MakeMoveTest, RandomPlayoutsKeepEveryDerivedFieldExact) {
  const char* starts[] = {kInitialFen,
                          "r1bqk2r/pppp1ppp/2n5/4p3/1b2P3/2N5/PPPP1PPP/R1BQKB1R[QRBNNPPqrbnnpp] w KQkq - 0 6"};
  for (bool crazyhouse : {true, false})
    for (const char* fen : starts) {
      loadPosition(board, fen, crazyhouse);
      static Board before, reloaded;
      setVariant(reloaded, crazyhouse);
      // This board is filled by loadFen directly, so its variant and piece values have to be set
      // here to match.
      reloaded.values = board.values;
      int checked = 0;
      randomPlayout(board, 1234u + crazyhouse, 1500, 160, [&](Board& b, Move move) {
        // The playout goes on from the board it handed over, so the callback must leave it as it
        // found it.
        copyBoard(b, before);
        makeMove(b, move);
        const std::string fault = boardInconsistency(b);
        ASSERT_EQ(fault, "") << boardToFen(before) << " then " << move;
        std::string error;
        ASSERT_TRUE(loadFen(reloaded, boardToFen(b), &error)) << error;
        ASSERT_EQ(reloaded.hashKey, b.hashKey) << boardToFen(b);
        unmakeMove(b);
        ASSERT_TRUE(sameExceptPoppedPly(before, b, before.ply)) << boardToFen(before) << " move " << move;
        checked++;
      });
      // A fatal assertion in the callback leaves only the callback and skips the count, and a
      // playout that stops early falls short as well.
      EXPECT_EQ(checked, 1500);
    }
}

}  // namespace
