// Move text: what the engine writes, and every notation it reads.
#include "front/movetext.h"

#include <gtest/gtest.h>

#include <string>

#include "engine_process.h"
#include "position/fen.h"
#include "support.h"

namespace {

// Black is to move here, so the same castling texts must yield the king's move from e8 instead of
// e1.
constexpr char kAfterE4[] = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR[] b KQkq e3 0 1";
constexpr char kPawnTakesD5[] = "rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR[] w KQkq - 0 2";
// The next position differs from this one in its en-passant field alone. With d6 there, "exd6" is
// e5d6; with a dash the same text gives no move, since d6 is empty.
constexpr char kEnPassantOnD6[] = "rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR[] w KQkq d6 0 3";
constexpr char kNoEnPassant[] = "rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR[] w KQkq - 0 3";
constexpr char kPromotion[] = "k7/4P3/8/8/8/8/8/4K3[] w - - 0 1";
// The bishops on a4 and d3 both reach b5 but differ in file and rank, so either kind of hint can
// settle the choice. Only the d3 bishop reaches c4, so "Bc4" needs no hint.
constexpr char kTwoBishops[] = "7k/8/8/8/B7/3B4/8/4K3[] w - - 0 1";
constexpr char kTwoKnights[] = "1n2k3/8/5n2/8/8/8/8/4K3[] b - - 0 1";
constexpr char kScholar[] = "r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR[] w KQkq - 4 4";

// Fixture for the tests that need a fresh engine before they run; the board is filled by the tests
// that use it.
class MoveTextTest : public ::testing::Test {
 protected:
  void SetUp() override { useFreshEngine(); }
  Board board;
};

TEST_F(MoveTextTest, ParseMoveReadsEveryNotationAndRefusesTheRest) {
  struct Case {
    const char* fen;
    const char* text;
    const char* move;  // coordinate text of the expected move, "" for no move
  };
  // Short promotions need the equals sign: "e8=Q" is read but "e8Q" is not, while "e7e8Q" may go
  // without it. No piece is assumed, so a bare "e8" on the last rank is refused.
  const Case cases[] = {
      {kInitialFen, "e2e4", "e2e4"},
      {kInitialFen, "e4", "e2e4"},
      {kInitialFen, "e4+", "e2e4"},
      {kInitialFen, "e3", "e2e3"},
      {kInitialFen, "e5", ""},
      {kInitialFen, "Nf3", "g1f3"},
      {kInitialFen, "nf3", "g1f3"},
      {kInitialFen, "N1f3", "g1f3"},
      {kInitialFen, "Ngf3", "g1f3"},
      {kInitialFen, "Nd2", ""},
      {kInitialFen, "Kf1", ""},
      // Castling is read by its sign alone; legality is the caller's test.
      {kInitialFen, "O-O", "e1g1"},
      {kInitialFen, "0-0", "e1g1"},
      {kInitialFen, "o-o", "e1g1"},
      {kInitialFen, "O-O-O", "e1c1"},
      {kInitialFen, "E1C1", "e1c1"},
      {kAfterE4, "e1g1", "e8g8"},     // the side to move castles, whatever the text names
      {kInitialFen, "e1h1", "e1g1"},  // the king onto its rook, as pychess writes castling
      {kInitialFen, "e1a1", "e1c1"},
      {kAfterE4, "e8h8", "e8g8"},
      {kAfterE4, "E8A8", "e8c8"},
      {kAfterE4, "O-O-O+", "e8c8"},
      {kAfterE4, "e5", "e7e5"},
      {kInitialFen, "P@e4", "P@e4"},
      {kInitialFen, "n@f7", "N@f7"},
      {kInitialFen, "x@e4", ""},
      {kInitialFen, "K@e4", "K@e4"},
      {kPawnTakesD5, "exd5", "e4d5"},
      {kPawnTakesD5, "ed5", "e4d5"},
      {kPawnTakesD5, "exd6", ""},
      {kEnPassantOnD6, "exd6", "e5d6"},
      {kEnPassantOnD6, "ed6", "e5d6"},
      {kEnPassantOnD6, "exf6", ""},
      {kNoEnPassant, "exd6", ""},
      {kPromotion, "e8=Q", "e7e8Q"},
      {kPromotion, "e8=n+", "e7e8N"},
      {kPromotion, "e7e8Q", "e7e8Q"},
      {kPromotion, "e7e8=Q", "e7e8Q"},
      {kPromotion, "e7e8r", "e7e8R"},
      {kPromotion, "e8Q", ""},
      {kPromotion, "e8", ""},
      {kPromotion, "e8=X", ""},
      {kPromotion, "e7e8x", ""},
      {kTwoBishops, "Bb5", ""},  // two bishops can go there
      {kTwoBishops, "Bdb5", "d3b5"},
      {kTwoBishops, "Bab5", "a4b5"},
      {kTwoBishops, "B3b5", "d3b5"},
      {kTwoBishops, "Bc4", "d3c4"},
      {kTwoBishops, "bc4", ""},  // a file letter, so a pawn move
      {kTwoKnights, "Nd7", ""},
      {kTwoKnights, "Nbd7", "b8d7"},
      {kTwoKnights, "Nfd7", "f6d7"},
      {kTwoKnights, "N8d7", "b8d7"},
      {kTwoKnights, "Nxd7", ""},  // nothing to capture
      {kScholar, "Qxf7#", "h5f7"},
      {kScholar, "Qf7", "h5f7"},
      {kScholar, "Bxf7+", "c4f7"},
      {kScholar, "Nf3", "g1f3"},
      {kScholar, "Ne2", "g1e2"},
      {kInitialFen, "+#", ""},
      {kInitialFen, "#", ""},
      {kInitialFen, "", ""},
      {kInitialFen, "e9", ""},
      {kInitialFen, "e0", ""},
      {kInitialFen, "i4", ""},
      {kInitialFen, "4", ""},
      {kInitialFen, "x4", ""},
      {kInitialFen, "Zf3", ""},
      {kInitialFen, "1f3", ""},
      {kInitialFen, "xe4", ""},
  };
  for (const Case& c : cases) {
    // The position is loaded again for each row because the same text means different moves on
    // different boards.
    loadPosition(board, c.fen);
    const Move parsed = parseMove(board, c.text);
    SCOPED_TRACE(std::string(c.fen) + " : " + c.text);
    // A refused text is not checked for shape, since it may still be written like a move: "e5" has
    // no pawn to play it on the initial board, yet it is move text.
    if (!*c.move) {
      EXPECT_FALSE(isMove(parsed)) << std::hex << parsed;
      continue;
    }
    // Whole move words are compared, so a wrong piece or promotion fails as surely as a wrong
    // square.
    EXPECT_EQ(parsed, moveFromText(board, c.move)) << std::hex << parsed;
    EXPECT_TRUE(looksLikeMove(c.text)) << "a version-2 interface would be told the move is no command";
  }
}

// After protocol 2 a word that is not written like a move is an unknown
// command, not an illegal move.
TEST(MoveTextShape, WordsWrittenLikeMovesAreToldFromOtherWords) {
  // The shape is judged without a board, so moves that could never be legal, such as the pawn drop
  // "P@h8", still count.
  for (const char* move : {"e2e5", "a7a8q", "e7e8=N", "P@h8", "q@a1", "Nxe5", "R1e2", "Qh4xe1+", "bxc3", "e8=Q#",
                           "O-O-O", "0-0", "h1", "E2E4"})
    EXPECT_TRUE(looksLikeMove(move)) << move;
  // Several of these are near misses: "bk" and "hint" start with a file letter, "e4=" lacks its
  // piece, and "e2e4e" ends in a letter that names no promotion.
  for (const char* other : {"", "xyzzy", "nps", "uci", "bk", "hint", "foo", "@@@@", "e9", "i2i4", "P@", "Z@e4", "Ke",
                            "e2e4e", "O-O-O-O", "12", "e4=", "ping"})
    EXPECT_FALSE(looksLikeMove(other)) << other;
}

TEST_F(MoveTextTest, WrittenMovesAndTheirFailureLines) {
  struct Case {
    Move move;
    const char* text;
    const char* line;
  };
  // The last two rows hold squares that cannot be written. Their text is empty and the failure
  // line gives both squares in two hexadecimal digits; 40 is 64, one past the last index of a
  // 64-square board. kDropFrom is a valid origin in "N@g6", so the final row fails by its
  // destination.
  const Case cases[] = {
      {makeMoveWord(kB5, kD5, kPawn), "b5d5", "move b5d5\n"},
      {makeMoveWord(kDropFrom, kG6, kKnight), "N@g6", "move N@g6\n"},
      {makeMoveWord(kE7, kE8, kPawn, kQueen), "e7e8Q", "move e7e8Q\n"},
      {makeMoveWord(kB2, kB1, kPawn, kKnight), "b2b1N", "move b2b1N\n"},
      {makeMoveWord(kE1, kG1, kKing), "e1g1", "move e1g1\n"},
      {makeMoveWord(Square(0x46), kB5, kRook), "", "Illegal move: 46 to 0C in giveMove()\n"},
      {makeMoveWord(kDropFrom, kNoEpSquare, kPawn), "", "Illegal move: 40 to 41 in giveMove()\n"},
  };
  for (const Case& c : cases) {
    // The longest text expected is five characters, as in "e7e8Q", plus the terminating null.
    char text[8];
    moveToText(c.move, text);
    EXPECT_STREQ(text, c.text);
    // A new capture for each row, begun after moveToText, keeps the comparison to what giveMove
    // prints for this move.
    OutputCapture capture;
    giveMove(c.move);
    EXPECT_EQ(capture.standardOutput(), c.line);
  }
}

TEST_F(MoveTextTest, LettersOfPiecesAndColours) {
  // Letters must survive the round trip in both cases, which relies on the piece constants running
  // without a gap from pawn to king.
  for (int piece = kPawn; piece <= kKing; piece++) {
    EXPECT_EQ(charToPiece(pieceToChar(piece)), piece);
    EXPECT_EQ(charToPiece(char(std::tolower(pieceToChar(piece)))), piece);
  }
  // Starting from a std::string makes each plus append a letter; adding bare chars would sum their
  // codes.
  EXPECT_EQ(std::string(1, pieceToChar(kKnight)) + pieceToChar(kRook) + colorToChar(kWhite) + colorToChar(kBlack),
            "NRWB");
  for (char c : {'x', '@', '\0', 'A'}) EXPECT_EQ(charToPiece(c), kEmpty) << c;

  // The capture must begin before the bad calls, because each returns a space and also prints a
  // complaint. The expected lines follow the order of the calls.
  OutputCapture capture;
  EXPECT_EQ(pieceToChar(kEmpty), ' ');
  EXPECT_EQ(pieceToChar(7), ' ');
  EXPECT_EQ(colorToChar(2), ' ');
  EXPECT_EQ(capture.standardOutput(),
            "Bad piece in pieceToChar()\nBad piece in pieceToChar()\nBad color in colorToChar()\n");
}

}  // namespace
