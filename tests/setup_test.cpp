// Setting up positions through the command interpreter: "setboard" with a
// FEN, and protocol 1's "edit" block. Nothing is played, the game record
// starts at the position, and a position the loader refuses changes nothing.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "decision/engine.h"
#include "front/state.h"
#include "front_fixture.h"
#include "movegen/legal.h"
#include "position/fen.h"
#include "position/verify.h"
#include "support.h"

namespace {

class SetUpTest : public FrontEndTest {
 protected:
  // Executes the lines (separated by blanks or line ends) one by one; returns what they wrote.
  static std::string runEach(const std::string& lines) {
    std::istringstream in(lines);
    std::string answer;
    for (std::string line; in >> line;) answer += run({line});
    return answer;
  }
};

// The form some interfaces send: the hands as a ninth group after a slash.
std::string withSlashHoldings(const std::string& fen) {
  std::string slashed = fen;
  slashed[slashed.find('[')] = '/';
  slashed.erase(slashed.find(']'), 1);
  return slashed;
}

int legalMoveCount() {
  Move moves[kMaxMoves];
  return generateLegalMoves(engine().game.board, moves);
}

TEST_F(SetUpTest, SetboardGivesThePositionsOfTheReferenceCounts) {
  int positions = 0;
  for (const PerftRow& row : perftRows(1000)) {
    if (row.depth != 1) continue;
    positions++;
    for (const std::string& fen : {row.fen, withSlashHoldings(row.fen)}) {
      SCOPED_TRACE(row.variant + " " + fen);
      run({"variant " + row.variant, "force"});
      EXPECT_EQ(run({"setboard " + fen}), "");
      EXPECT_EQ(uint64_t(legalMoveCount()), row.nodes);
      static Board expected;
      loadPosition(expected, row.fen, row.variant == "crazyhouse");
      EXPECT_EQ(boardToFen(engine().game.board), boardToFen(expected));
      EXPECT_EQ(engine().game.clock.engineColor, kBlack) << "the engine keeps its colour";
      EXPECT_EQ(boardInconsistency(engine().game.board), "");
      EXPECT_EQ(run({"undo"}), "Cannot undo move\n") << "the record starts at the position";
    }
  }
  EXPECT_GE(positions, 15);
}

TEST_F(SetUpTest, AMoveAfterSetboardIsPlayedOnTheNewPosition) {
  run({"variant crazyhouse", "force", "setboard 6rk/6pp/8/8/8/8/5PPP/6K1[Nn] w - - 0 1"});
  EXPECT_EQ(run({"N@f7"}), "1-0 {White Mates}\n");
  run({"variant crazyhouse", "force", "setboard r3k2r/8/8/8/8/8/8/R3K2R[] b KQkq - 0 1"});
  EXPECT_EQ(run({"e8c8", "e1g1"}), "");
  EXPECT_EQ(boardToFen(engine().game.board), "2kr3r/8/8/8/8/8/8/R4RK1[] b - - 0 2");
}

TEST_F(SetUpTest, ARefusedPositionLeavesTheGameAsItWas) {
  const char* const refused[] = {
      "",
      "8/8/8/8/8/8/8/8 w - - 0 1",                                        // pychess stops an analysis with it
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[K] w KQkq - 0 1",      // a king in hand
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN[] w KQkq - 0 1",        // seven squares on a rank
      "4k3/8/8/8/8/8/8/4R1K1 w - - 0 1",                                  // the side not to move in check
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[] x KQkq - 0 1",       // no side to move
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/PPPPPPPPPPPPPPPPP w",  // seventeen pawns in hand
  };
  run({"variant crazyhouse", "force", "e2e4", "e7e5"});
  const std::string before = boardToFen(engine().game.board);
  for (const std::string fen : refused) {
    const std::string answer = run({"setboard " + fen});
    EXPECT_EQ(answer.rfind("tellusererror Illegal position (", 0), 0u) << answer;
    EXPECT_EQ(answer.substr(answer.find(')')), "): " + fen + "\n");
    EXPECT_EQ(boardToFen(engine().game.board), before) << fen;
  }
  EXPECT_EQ(run({"undo", "undo", "undo"}), "Cannot undo move\n") << "the game's moves are still there";
}

TEST_F(SetUpTest, AnEditBlockSetsUpThePositionWithoutPlayingItsLines) {
  struct Case {
    const char* before;  // played first, in force mode
    std::string lines;
    const char* position;
  };
  const Case cases[] = {
      // XBoard's way to a black-to-move position: a move, then the block.
      {"a2a3", "edit\n#\nPf2\nPg2\nPh2\nKg1\nc\nRg8\nKh8\nPg7\nPh7\n.", "6rk/6pp/8/8/8/8/5PPP/6K1[] b - - 0 1"},
      // Castling for the kings and rooks at home, none for a rook elsewhere.
      {"", "edit\n#\nKe1\nRh1\nRb1\nc\nKe8\nRa8\n.", "r3k3/8/8/8/8/8/8/1R2K2R[] w Kq - 0 1"},
      // The block starts from the position and may empty squares; the hands are empty.
      {"e2e4 d7d5 e4d5 d8d5", "edit\nxa2\nxd5\n.", "rnb1kbnr/ppp1pppp/8/8/8/8/1PPP1PPP/RNBQKBNR[] w KQkq - 0 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    run({"variant crazyhouse", "force"});
    runEach(c.before);
    EXPECT_EQ(runEach(c.lines), "");
    EXPECT_EQ(boardToFen(engine().game.board), c.position);
    EXPECT_EQ(run({"undo"}), "Cannot undo move\n");
  }
}

TEST_F(SetUpTest, InsideAnEditBlockMovesAreRefusedAndCommandsStillRun) {
  run({"variant crazyhouse", "force", "edit"});
  EXPECT_EQ(run({"e2e4"}), "Illegal move: e2e4\n");
  EXPECT_EQ(run({"ping 3"}), "pong 3\n");
  EXPECT_EQ(run({"#", "."}),
            "tellusererror Illegal position (each side needs exactly one king): 8/8/8/8/8/8/8/8[] w "
            "KQkq - 0 1\n");
  EXPECT_EQ(boardToFen(engine().game.board), std::string(kInitialFen)) << "nothing was played or set up";
  EXPECT_EQ(run({"e2e4"}), "") << "the block has ended";
}

}  // namespace
