#include "eval/network.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "decision/engine.h"
#include "front/state.h"
#include "movegen/legal.h"
#include "position/attacks.h"
#include "position/fen.h"
#include "position/makemove.h"
#include "support.h"

namespace {

// The network choice of the engine the tests evaluate with.
NetworkChoice& networks() { return *engine().settings.networks; }

class NetworkTest : public ::testing::Test {
 protected:
  // Each test begins with the built-in network and leaves the choice as it found it.
  void SetUp() override {
    useFreshEngine(1);
    std::snprintf(before, sizeof before, "%s", networks().name);
    char message[512];
    ASSERT_TRUE(chooseNetwork(networks(), "default", message, sizeof message)) << message;
    chosen = strongNetwork(networks(), true);  // in crazyhouse, which the built-in network is made for
    ASSERT_NE(chosen, nullptr);
  }
  void TearDown() override {
    char message[512];
    EXPECT_TRUE(chooseNetwork(networks(), before, message, sizeof message)) << message;
  }
  char before[kLineSize];
  const Network* chosen = nullptr;
  int scoreOf(const std::string& fen, bool crazyhouse = true) {
    loadPosition(board, fen, crazyhouse);
    refreshAccumulator(*chosen, board, accumulator);
    return networkScore(*chosen, accumulator, board.sideToMove);
  }
  Board board;
  Accumulator accumulator;
};

bool sameAccumulators(const Accumulator& a, const Accumulator& b) {
  return std::equal(&a.values[0][0], &a.values[0][0] + 2 * kNetworkHidden, &b.values[0][0]);
}

// Moves of every kind the inputs must follow, in both variants: the
// accumulators after the move must equal those of the position built from
// nothing, and after the take-back those before it.
TEST_F(NetworkTest, EachKindOfMoveUpdatesTheAccumulatorsAsARefreshWould) {
  const struct {
    const char* fen;
    const char* move;
  } cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[] w KQkq - 0 1", "g1f3"},
      {"rnbqkbnr/ppp1pppp/8/3n4/4P3/8/PPPP1PPP/RNBQKBNR[Pp] w KQkq - 0 1", "e4d5"},
      {"4k3/8/8/8/8/8/8/4K3[QRBNPqrbnp] w - - 0 1", "N@e4"},
      {"4k3/8/8/8/8/8/8/4K3[PPPPPPPPPPPPPPPP] w - - 0 1", "P@d5"},
      {"4k3/8/8/8/8/8/8/4K3[NNNNNn] w - - 0 1", "N@e4"},
      {"1n2k3/P7/8/8/8/8/8/4K3[] w - - 0 1", "a7a8Q"},
      {"1n2k3/P7/8/8/8/8/8/4K3[] w - - 0 1", "a7b8N"},
      {"4k3/8/8/8/8/8/p7/1N2K3[] b - - 0 1", "a2b1R"},
      {"r3k2r/8/8/8/8/8/8/R3K2R[] w KQkq - 0 1", "e1g1"},
      {"r3k2r/8/8/8/8/8/8/R3K2R[] w KQkq - 0 1", "e1c1"},
      {"r3k2r/8/8/8/8/8/8/R3K2R[] b KQkq - 0 1", "e8g8"},
      {"r3k2r/8/8/8/8/8/8/R3K2R[] b KQkq - 0 1", "e8c8"},
      {"4k3/8/8/3pP3/8/8/8/4K3[] w - d6 0 1", "e5d6"},
      {"4k3/8/8/8/3Pp3/8/8/4K3[] b - d3 0 1", "e4d3"},
      {"2kr4/8/8/3q~4/8/8/8/3RK3[] w - - 0 1", "d1d5"},
      {"2kr4/8/8/3q~4/8/8/8/3RK3[] b - - 0 1", "d5d1"},
      {"2kr4/8/8/3q~4/8/8/8/3RK3[] b - - 0 1", "d5a2"},
      {"1kr5/1P6/8/8/8/8/8/3RK3[] w - - 0 1", "b7c8Q"},
      {"1kq~5/1P6/8/8/8/8/8/3RK3[] w - - 0 1", "b7c8N"},
      {"4k3/8/8/8/8/8/8/4K3[NNNNnnnn] w - - 0 1", "N@e4"},
      {"rnbqkbnr/ppp1pppp/8/3n4/4P3/8/PPPP1PPP/RNBQKBNR[NNNN] w KQkq - 0 1", "e4d5"},
  };
  const Network& network = *chosen;
  Accumulator before, after;
  for (bool crazyhouse : {true, false})
    for (const auto& c : cases) {
      loadPosition(board, c.fen, crazyhouse);
      refreshAccumulator(network, board, before);
      makeMove(board, moveFromText(board, c.move));
      InputChanges changes;
      recordLastMoveChanges(board, changes);
      applyInputChanges(network, before, changes, after);
      refreshAccumulator(network, board, accumulator);
      EXPECT_TRUE(sameAccumulators(after, accumulator)) << c.fen << " " << c.move << " crazyhouse " << crazyhouse;
      unmakeMove(board);
      refreshAccumulator(network, board, accumulator);
      EXPECT_TRUE(sameAccumulators(before, accumulator)) << c.fen << " " << c.move << " taken back";
    }
}

// A random legal move; every other time a board move if there is one, so
// that the drops, which soon make up most of the list, leave room for
// castling, en passant and promotions.
Move pickMove(const Move* legal, int count, std::mt19937& random) {
  Move boardMoves[kMaxMoves];
  int board = 0;
  for (int i = 0; i < count; i++)
    if (!isDrop(legal[i])) boardMoves[board++] = legal[i];
  if (board > 0 && random() % 2 == 0) return boardMoves[random() % unsigned(board)];
  return legal[random() % unsigned(count)];
}

// Random games with null moves and take-backs from positions with pieces in hand, pawns
// about to promote, promoted pieces, castling rights and an en-passant
// square: after every move and every take-back the accumulators kept
// incrementally must equal those built from nothing, in both variants.
TEST_F(NetworkTest, IncrementalAccumulatorsEqualRefreshedOnesAfterMovesAndTakeBacks) {
  const char* starts[] = {
      "r3k2r/pPp1pppp/8/3pP3/8/8/PpP2PPP/R3K2R[QRBNPqrbnp] w KQkq d6 0 1",
      "2kr4/1P6/8/3q~4/8/8/1p4N~1/3RK3[NPPnp] b - - 0 1",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[] w KQkq - 0 1",
      "r1b2rk1/pp3p1p/6p1/2q1p3/4n3/2B5/P1Q~2PPP/R4RK1[NNBPPPPPbbp] w - - 0 22",
  };
  const struct {
    unsigned seed;
    bool crazyhouse;
  } runs[] = {{1, true}, {2, true}, {3, true}, {4, true}, {5, false}, {6, false}, {7, false}};
  const Network& network = *chosen;
  int seen[4] = {};  // drops, captures, promotions, moves of and captures of promoted pieces
  static Accumulator stack[kMaxPly];
  bool nullMoveAt[kMaxPly];  // by height: the move that led there was a null move
  for (const auto& run : runs)
    for (const char* start : starts) {
      loadPosition(board, start, run.crazyhouse);
      std::mt19937 random(run.seed);
      int height = 0;
      refreshAccumulator(network, board, stack[0]);
      for (int step = 0; step < 400; step++) {
        Move legal[kMaxMoves];
        const int count = generateLegalMoves(board, legal);
        if (height > 0 && (count == 0 || height >= 120 || random() % 5 == 0)) {
          if (nullMoveAt[height])
            unmakeNullMove(board);
          else
            unmakeMove(board);
          height--;
        } else if (count > 0) {
          const Move move = pickMove(legal, count, random);
          const bool nullMove = random() % 10 == 0 && !isInCheck(board, board.sideToMove);
          if (run.crazyhouse && !nullMove) {
            seen[0] += isDrop(move);
            seen[1] += !isDrop(move) && board.squares[toSquare(move)] != kEmpty;
            seen[2] += promotionPiece(move) != kEmpty;
            const Bitboard squares = squareMask[toSquare(move)] | (isDrop(move) ? 0 : squareMask[fromSquare(move)]);
            seen[3] += (board.promotedBoard & squares) != 0;
          }
          InputChanges changes;  // a null move changes no input, as the search has it
          if (nullMove) {
            makeNullMove(board);
          } else {
            makeMove(board, move);
            recordLastMoveChanges(board, changes);
          }
          applyInputChanges(network, stack[height], changes, stack[height + 1]);
          nullMoveAt[++height] = nullMove;
        } else {
          break;
        }
        refreshAccumulator(network, board, accumulator);
        ASSERT_TRUE(sameAccumulators(stack[height], accumulator))
            << start << " seed " << run.seed << " step " << step << " " << boardToFen(board);
      }
    }
  for (int kind = 0; kind < 4; kind++) EXPECT_GT(seen[kind], 50) << "too few moves of kind " << kind;
}

// The trainer writes these positions with its floating-point model's score
// and the score of the quantised network it wrote: the engine's arithmetic
// must give the quantised score exactly, on the vector path and the
// portable one alike, and within 5 centipawns plus 3 % of the float score.
TEST_F(NetworkTest, ScoresMatchTheTrainersOnItsCheckPositions) {
  std::ifstream in(std::string(TARNWICK_DATA_DIR) + "/network_check.txt");
  ASSERT_TRUE(in);
  std::string line;
  int checked = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string variant, fen, floatText, exactText;
    std::getline(fields, variant, '\t');
    std::getline(fields, fen, '\t');
    std::getline(fields, floatText, '\t');
    std::getline(fields, exactText, '\t');
    const double floatScore = std::stod(floatText);
    const int score = scoreOf(fen, variant == "crazyhouse");
    EXPECT_EQ(score, std::stoi(exactText)) << line;
    EXPECT_LE(std::abs(score - floatScore), 5 + 0.03 * std::abs(floatScore)) << line;
    checked++;
  }
  EXPECT_GE(checked, 10);
}

std::vector<uint8_t> defaultFile() {
  return std::vector<uint8_t>(defaultNetworkBytes(), defaultNetworkBytes() + defaultNetworkSize());
}

// The checksum the trainer writes (zlib's CRC-32), for files changed on purpose.
uint32_t crc32(const std::vector<uint8_t>& bytes, size_t size) {
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; i++) {
    c ^= bytes[i];
    for (int k = 0; k < 8; k++) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
  }
  return c ^ 0xFFFFFFFFu;
}
void resign(std::vector<uint8_t>& bytes) {
  const uint32_t c = crc32(bytes, bytes.size() - 4);
  for (int k = 0; k < 4; k++) bytes[bytes.size() - 4 + k] = uint8_t(c >> (8 * k));
}
void setWord(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  for (int k = 0; k < 4; k++) bytes[at + k] = uint8_t(value >> (8 * k));
}

std::string writeFile(const std::vector<uint8_t>& bytes, const char* name) {
  const std::string path = ::testing::TempDir() + name;
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return path;
}

// Every fault gives one line that names the file and the reason and says
// which network stays; the scores stay those of the network before.
TEST_F(NetworkTest, ABadFileIsRefusedWithAMessageAndThePreviousNetworkStays) {
  const std::vector<uint8_t> good = defaultFile();
  const size_t variantsAt = 4 + 4 * 2, hiddenAt = 4 + 4 * 4;  // the magic, version, layout, variants, inputs, hidden
  std::vector<uint8_t> truncated(good.begin(), good.end() - 100);
  std::vector<uint8_t> magic = good;
  magic[0] = 'X';
  std::vector<uint8_t> sizes = good;
  setWord(sizes, hiddenAt, 512);
  resign(sizes);
  std::vector<uint8_t> version = good;
  setWord(version, 4, 9);
  resign(version);
  std::vector<uint8_t> damaged = good;
  damaged[good.size() / 2] ^= 0x10;
  std::vector<uint8_t> noVariant = good;
  setWord(noVariant, variantsAt, 0);
  resign(noVariant);
  std::vector<uint8_t> longer = good;
  longer.push_back(0);
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* reason;
  } cases[] = {
      {"truncated.tnn", truncated, "truncated"},
      {"magic.tnn", magic, "not a network file"},
      {"sizes.tnn", sizes, "other inputs or layer sizes"},
      {"version.tnn", version, "format version"},
      {"damaged.tnn", damaged, "checksum"},
      {"longer.tnn", longer, "beyond its end"},
      {"variant.tnn", noVariant, "for no variant"},
      {"empty.tnn", {}, "too short"},
  };
  const char* fen = "r1b2rk1/pp3p1p/6p1/2q1p3/4n3/2B5/P1Q~2PPP/R4RK1[NNBPPPPPbbp] w - - 0 22";
  const int before = scoreOf(fen);
  for (const auto& c : cases) {
    const std::string path = writeFile(c.bytes, c.name);
    char message[512] = "";
    EXPECT_FALSE(chooseNetwork(networks(), path.c_str(), message, sizeof message)) << c.name;
    const std::string text = message;
    EXPECT_NE(text.find("Network not loaded from " + path), std::string::npos) << text;
    EXPECT_NE(text.find(c.reason), std::string::npos) << text;
    EXPECT_NE(text.find("still using default"), std::string::npos) << text;
    EXPECT_STREQ(networks().name, "default");
    ASSERT_NE(strongNetwork(networks(), true), nullptr);
    EXPECT_EQ(scoreOf(fen), before) << c.name;
  }
  for (const std::string& unreadable : {::testing::TempDir() + "no-such-network.tnn", ::testing::TempDir()}) {
    char message[512] = "";
    EXPECT_FALSE(chooseNetwork(networks(), unreadable.c_str(), message, sizeof message));
    EXPECT_NE(std::string(message).find("cannot be read; still using default"), std::string::npos) << message;
  }
}

// A good file loads under its own name, "none" leaves the strong style
// without a network and "default" brings the built-in one back.
TEST_F(NetworkTest, NetworksAreChosenByFileNoneAndDefault) {
  const std::string path = writeFile(defaultFile(), "copy.tnn");
  char message[512] = "";
  ASSERT_TRUE(chooseNetwork(networks(), path.c_str(), message, sizeof message)) << message;
  EXPECT_EQ(networks().name, path);
  ASSERT_TRUE(chooseNetwork(networks(), "none", message, sizeof message));
  EXPECT_EQ(strongNetwork(networks(), true), nullptr);
  EXPECT_FALSE(chooseNetwork(networks(), "/nonexistent/x.tnn", message, sizeof message));
  EXPECT_NE(std::string(message).find("still using none"), std::string::npos) << message;
  EXPECT_EQ(strongNetwork(networks(), true), nullptr);
  ASSERT_TRUE(chooseNetwork(networks(), "default", message, sizeof message));
  EXPECT_NE(strongNetwork(networks(), true), nullptr);
  EXPECT_STREQ(networks().name, "default");
}

// A network evaluates the variants its file names: the built-in crazyhouse
// one leaves bughouse to the hand-made evaluation, a bughouse one crazyhouse.
TEST_F(NetworkTest, ANetworkEvaluatesOnlyTheVariantsItIsMadeFor) {
  std::vector<uint8_t> bughouse = defaultFile();
  setWord(bughouse, 4 + 4 * 2, kForBughouse);
  resign(bughouse);
  const std::string path = writeFile(bughouse, "bughouse.tnn");
  char message[512] = "";
  const struct {
    const char* name;
    bool crazyhouse, bughouse;
  } cases[] = {{"default", true, false}, {path.c_str(), false, true}, {"none", false, false}};
  for (const auto& c : cases) {
    ASSERT_TRUE(chooseNetwork(networks(), c.name, message, sizeof message)) << message;
    EXPECT_EQ(strongNetwork(networks(), true) != nullptr, c.crazyhouse) << c.name;
    EXPECT_EQ(strongNetwork(networks(), false) != nullptr, c.bughouse) << c.name;
  }
  ASSERT_TRUE(chooseNetwork(networks(), path.c_str(), message, sizeof message));
  EXPECT_NE(std::string(message).find("(bughouse)"), std::string::npos) << message;
}

}  // namespace
