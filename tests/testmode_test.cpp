// The offline modes run by the real engine: "test" replays a game file and
// suggests moves, "speedtest" times make/unmake, eval and move generation.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "decision/gamerecord.h"
#include "engine_process.h"
#include "eval/values.h"
#include "front/movetext.h"
#include "front/state.h"
#include "movegen/legal.h"
#include "position/board.h"
#include "support.h"

namespace {

constexpr char kTestUsage[] = "Usage:\ntarnwick test <input file> <positionNr*> <Color*>  * = optional";
constexpr char kSpeedUsage[] = "Usage:\ntarnwick speedtest <input file>";
constexpr char kSuggestion[] = "Tarnwick suggests:";
constexpr char kEndOfFile[] = "  EOF \n\n";
constexpr char kTotalsStart[] = "\n\n Searches overall: ";
// Only a guard against a mode that never ends: the modes do a fixed amount
// of work, which a sanitized build on a busy machine has been seen to need
// more than a minute for (16 s when the machine is quiet).
constexpr int kModeTimeoutMs = 300000;

std::string dataFile(const std::string& name) { return std::string(TARNWICK_DATA_DIR) + "/" + name; }

// A game file of the test's own, removed at the end of the test.
class ScratchGameFile {
 public:
  explicit ScratchGameFile(const std::string& text) {
    std::string pattern = ::testing::TempDir() + "tarnwick-game-XXXXXX";
    const int descriptor = mkstemp(pattern.data());
    EXPECT_GE(descriptor, 0);
    if (descriptor >= 0) close(descriptor);
    path_ = pattern;
    std::ofstream(path_) << text;
  }
  ~ScratchGameFile() { std::remove(path_.c_str()); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Runs the engine with the arguments to its end, expecting the exit status;
// its standard output.
std::string runMode(const std::vector<std::string>& arguments, int status = 0) {
  EngineProcess engine(arguments);
  EXPECT_EQ(engine.waitForExit(kModeTimeoutMs), status) << arguments[0] << " " << arguments.back();
  return engine.output();
}

size_t occurrences(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) count++;
  return count;
}

// The sum of the numbers that follow each occurrence of label.
long long summed(const std::string& text, const std::string& label) {
  long long sum = 0;
  for (size_t at = text.find(label); at != std::string::npos; at = text.find(label, at + 1))
    sum += std::atoll(text.c_str() + at + label.size());
  return sum;
}

// The number after the last occurrence of label, -1 without one.
long long total(const std::string& text, const std::string& label) {
  const size_t at = text.rfind(label);
  return at == std::string::npos ? -1 : std::atoll(text.c_str() + at + label.size());
}

bool endsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// A knight shuffle of 1200 board-A moves: longer than the game record holds.
std::string overlongGame() {
  std::string text;
  for (int n = 1; n <= 600; n++)
    text +=
        std::to_string(n) + "A. " + (n % 2 ? "Nf3 " : "Ng1 ") + std::to_string(n) + "a. " + (n % 2 ? "Nf6 " : "Ng8 ");
  return text + "1/2-1/2\n";
}

TEST(OfflineModes, WrongArgumentCountsPrintTheUsageWithoutLineEnd) {
  const std::string game = dataFile("aborted.bpgn");
  struct Case {
    std::vector<std::string> arguments;
    const char* usage;
  };
  const Case cases[] = {
      {{"test"}, kTestUsage},
      {{"test", game, "1", "WHITE", "extra"}, kTestUsage},
      {{"speedtest"}, kSpeedUsage},
      {{"speedtest", game, "extra"}, kSpeedUsage},
  };
  for (const Case& c : cases) {
    const std::string output = runMode(c.arguments, 2);
    EXPECT_TRUE(endsWith(output, c.usage)) << c.arguments.size() << ": " << output;
    EXPECT_EQ(occurrences(output, "Usage:"), 1u);
  }
}

// A file that cannot be read, or that holds no game of board A to replay,
// ends either mode at once with one line and status 1.
TEST(OfflineModes, AFileWithoutAGameToReplayIsReportedInOneLine) {
  const std::string missing = dataFile("no_such_game.bpgn");
  const std::string folder = ::testing::TempDir();
  const ScratchGameFile crazyhousePgn("[Event \"crazyhouse\"]\n[Variant \"crazyhouse\"]\n\n1. e4 e5 2. Nf3 Nc6 1-0\n");
  const ScratchGameFile empty("");
  const ScratchGameFile boardBOnly("1B. e4 1b. e5 2B. Nf3 *\n");
  const ScratchGameFile resultOnly("[Event \"none\"]\n1-0\n");
  const std::string noGame = ": no move of board A in it (a bughouse game file numbers them 1A. 1a. 2A. ...)\n";
  struct Case {
    std::string file;
    std::string report;
  };
  const Case cases[] = {
      {missing, "Cannot open the game file " + missing + ": No such file or directory\n"},
      {folder, "Cannot read the game file " + folder + ": Is a directory\n"},
      {crazyhousePgn.path(), "No game in " + crazyhousePgn.path() + noGame},
      {empty.path(), "No game in " + empty.path() + noGame},
      {boardBOnly.path(), "No game in " + boardBOnly.path() + noGame},
      {resultOnly.path(), "No game in " + resultOnly.path() + noGame},
  };
  for (const Case& c : cases) {
    for (const char* mode : {"test", "speedtest"}) {
      const std::string output = runMode({mode, c.file}, 1);
      EXPECT_TRUE(endsWith(output, "\n\n" + c.report)) << mode << ": " << output;
      EXPECT_EQ(output.find(kEndOfFile), std::string::npos) << mode << " " << c.file;
    }
  }
}

// Black's third move is the only position searched; the file's moves go on
// after the suggestion, and the mate that ends the game prints the totals.
TEST(TestMode, NumberAndColourSelectOnePosition) {
  const std::string output = runMode({"test", dataFile("fried_liver.bpgn"), "3", "BLACK"});
  ASSERT_EQ(occurrences(output, kSuggestion), 1u) << output;
  const size_t search = output.find("1.e4 e5 2.Nf3 Nc6 3.Bc4 \n\n");
  const size_t suggestion = output.find(kSuggestion);
  ASSERT_NE(search, std::string::npos) << output;
  ASSERT_LT(search, suggestion);

  const std::string rest = output.substr(suggestion + std::strlen(kSuggestion));
  const size_t suggestionEnd = rest.find("\n\n");
  ASSERT_NE(suggestionEnd, std::string::npos);
  const std::string suggested = rest.substr(0, suggestionEnd);
  EXPECT_EQ(rest.compare(suggestionEnd, 15, "\n\nNf6 4.Ng5 d5 "), 0) << rest;

  initEngineTables();
  static Board board;
  board.values = &standardPieceValues();
  resetBoard(board);
  setVariant(board, true);
  for (const char* text : {"e4", "e5", "Nf3", "Nc6", "Bc4"}) {
    const Move move = parseMove(board, text);
    ASSERT_TRUE(isMove(move)) << text;
    makeMove(board, move);
  }
  EXPECT_TRUE(isLegalMove(board, parseCoordinateMove(board, suggested.c_str()))) << suggested;

  // The last move mates: the game record announces it and the totals of the
  // one search follow.
  EXPECT_NE(output.find("22.1-0 {White Mates}\n\n\n Searches overall: "), std::string::npos) << output;
  EXPECT_TRUE(std::regex_search(output, std::regex(" Searches overall: \\d+\nQSearches overall: \\d+\n"
                                                   "ClockTicks       : [1-9]\\d*\nmNPS             : [1-9]\\d*\n\n$")))
      << output;
  EXPECT_EQ(summed(output, "  searches: "), total(output, " Searches overall: "));
  EXPECT_EQ(summed(output, " quiesces: "), total(output, "QSearches overall: "));
}

// With four arguments the number is ignored and every position is searched;
// the totals add up the searches, the last one included.
TEST(TestMode, WithoutAColourEveryPositionIsSearched) {
  const ScratchGameFile game("[Event \"two moves\"]\n1A. e4 {1.0} 1a. e5 {1.0} 1-0\n");
  const std::string output = runMode({"test", game.path(), "7"});
  EXPECT_EQ(occurrences(output, kSuggestion), 2u) << output;
  EXPECT_NE(output.find("1.e4 \n\n"), std::string::npos);
  EXPECT_NE(output.find("\n\ne5 \n\n"), std::string::npos);
  EXPECT_TRUE(std::regex_search(output, std::regex("\n\n2\\.\n\n Searches overall: [1-9]\\d*\n"))) << output;
  EXPECT_EQ(occurrences(output, "  searches: "), 2u);
  EXPECT_EQ(summed(output, "  searches: "), total(output, " Searches overall: "));
  EXPECT_EQ(summed(output, " quiesces: "), total(output, "QSearches overall: "));
}

TEST(TestMode, HowTheReplayEnds) {
  struct Case {
    const char* name;
    std::string file;
    std::string tail;  // the output's last characters
    bool totals;
    int status;  // 1 when a move of the file was refused
  };
  const ScratchGameFile illegal("1A. e4 1a. e5 2A. Ke3 2a. Nc6 1-0\n");
  const ScratchGameFile garbage("1A. e4 1a. zz9 1-0\n");
  const ScratchGameFile overlong(overlongGame());
  const Case cases[] = {
      {"no result", dataFile("aborted.bpgn"), std::string("14.N@c7+ Kd8 15.") + kEndOfFile, false, 0},
      {"result token", dataFile("forty_moves.bpgn"), "20.B@e6 P@h3 21.", true, 0},
      {"illegal move", illegal.path(), "1.e4 e5 2.Illegal move in file: Ke3\n", false, 1},
      {"unreadable move", garbage.path(), "1.e4 Illegal move in file: zz9\n", false, 1},
      {"game record full", overlong.path(),
       "575.Nf3 The game record is full: no further move can be played\nIllegal move in file: Nf6\n", false, 1},
  };
  for (const Case& c : cases) {
    // White's first move is never searched: these replays print no thinking.
    const std::string output = runMode({"test", c.file, "1", "WHITE"}, c.status);
    EXPECT_EQ(occurrences(output, kSuggestion), 0u) << c.name;
    const size_t totals = output.rfind(kTotalsStart);
    if (c.totals) {
      ASSERT_NE(totals, std::string::npos) << c.name << ": " << output;
      EXPECT_TRUE(endsWith(output.substr(0, totals), c.tail)) << c.name << ": " << output;
    } else {
      EXPECT_EQ(totals, std::string::npos) << c.name;
      EXPECT_TRUE(endsWith(output, c.tail)) << c.name << ": " << output;
    }
  }
}

// The rates come out as whole thousands: the count is divided by the
// milliseconds before the multiplication by 1000.
void expectRate(const std::string& output, const std::string& count, const std::string& unit) {
  std::smatch match;
  ASSERT_TRUE(
      std::regex_search(output, match, std::regex(count + " " + unit + " at (\\d+) " + "[a-zA-Z/]+ per second\\. \n")))
      << unit << ": " << output;
  const long long rate = std::stoll(match[1]);
  EXPECT_GT(rate, 0) << unit;
  EXPECT_EQ(rate % 1000, 0) << unit;
}

TEST(SpeedTest, FortyMovesGiveEveryMeasurement) {
  const std::string output = runMode({"speedtest", dataFile("forty_moves.bpgn")});
  EXPECT_NE(output.find("19.exf8=Q+ Rxf8 20.B@e6 P@h3 \n\n Game stored, starting makeUnmake speed test ... \n"),
            std::string::npos)
      << output;
  expectRate(output, "400000", "make/unmake");
  expectRate(output, "800000", "eval\\(\\)");
  expectRate(output, "800000", "strongEval\\(\\)");
  expectRate(output, "800000", "network evaluations");
  expectRate(output, "800000", "MoveGen");
  const char* order[] = {"make/unmake per second. \n\n\n starting eval() speed test ... \n",
                         "eval per second. \n\n\n starting strongEval() speed test ... \n",
                         "strongEval per second. \n\n\n starting network speed test (updated from the move) ... \n",
                         "evaluations per second. \n\n\n starting MoveGen speed test ... \n", "MoveGen per second. \n"};
  size_t at = 0;
  for (const char* text : order) {
    const size_t found = output.find(text, at);
    EXPECT_NE(found, std::string::npos) << text << " after " << at << ": " << output;
    if (found != std::string::npos) at = found;
  }
  EXPECT_TRUE(endsWith(output, "MoveGen per second. \n")) << output;
  EXPECT_EQ(output.find(kEndOfFile), std::string::npos);
}

// Reading stops at the end of the file and at an illegal move; the moves read
// until then are measured. (A game too long for the game record stops the
// reading the same way, through the refusal the test mode shows; walking its
// 1149 moves 30000 times would make this the slowest test by far.)
TEST(SpeedTest, MeasuresTheMovesReadBeforeTheReadingStopped) {
  const ScratchGameFile illegal("1A. e4 1a. e5 2A. Ke3 2a. Nc6 1-0\n");
  struct Case {
    std::string file;
    std::string stop;
    const char* pairs;
    int status;  // 1 when a move of the file was refused
  };
  const Case cases[] = {
      {dataFile("aborted.bpgn"), std::string("14.N@c7+ Kd8 ") + kEndOfFile, "280000", 0},
      {illegal.path(), "1.e4 e5 2.Illegal move in file: Ke3\n", "20000", 1},
  };
  for (const Case& c : cases) {
    const std::string output = runMode({"speedtest", c.file}, c.status);
    EXPECT_NE(output.find(c.stop + "\n\n Game stored, starting makeUnmake speed test ... \n"), std::string::npos)
        << output.substr(output.size() > 2000 ? output.size() - 2000 : 0);
    EXPECT_NE(output.find(std::string("\n") + c.pairs + " make/unmake at "), std::string::npos) << c.pairs;
    EXPECT_TRUE(endsWith(output, "MoveGen per second. \n")) << c.pairs;
  }
}

}  // namespace
