#include "search/search.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "decision/engine.h"
#include "engine_process.h"
#include "eval/weights.h"
#include "front/commands.h"
#include "front/console.h"
#include "front/state.h"
#include "front/thinking.h"
#include "movegen/legal.h"
#include "position/fen.h"
#include "search/clock.h"
#include "search/control.h"
#include "search/records.h"
#include "search/root.h"
#include "search/threads.h"
#include "search/trans.h"
#include "support.h"

namespace {

class SearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    useFreshEngine();
    setConsoleOffline(true);
  }
  void TearDown() override { setConsoleOffline(false); }
  // Loads the position as the game and the search board.
  void start(const char* fen, bool crazyhouse = true) {
    loadPosition(engine().game.board, fen, crazyhouse);
    copyBoard(engine().game.board, engine().mainWorker().board);
    clearTrans(engine().table);
    engine().mainWorker().control.stopSearch = 0;
    engine().mainWorker().control.iteration = 2;
    engine().mainWorker().counters.searchCount = engine().mainWorker().counters.quiesceCount =
        engine().mainWorker().counters.ttHits = engine().mainWorker().counters.ttFills = 0;
  }
  SearchResult searchToDepth(int depth) {
    engine().settings.search.maxDepth = depth;
    SearchResult result{kNoMove, 0};
    engine().mainWorker().limits = xboardLimits();
    rootSearch(engine().mainWorker(), engine().style(), 32, result);
    return result;
  }
  // The search's output; assertions stay outside the capture so that their reports are seen.
  SearchResult searchToDepth(int depth, std::string* text) {
    OutputCapture capture;
    const SearchResult result = searchToDepth(depth);
    *text = capture.standardOutput();
    return result;
  }
};

TEST_F(SearchTest, MateScoresCarryTheirDistance) {
  start("6k1/5ppp/8/8/8/8/8/6K1[R] w - - 0 1");
  std::string text;
  const SearchResult result = searchToDepth(4, &text);
  EXPECT_EQ(result.score, 29990);
  EXPECT_EQ(fromSquare(result.move), kDropFrom);
  makeMove(engine().mainWorker().board, result.move);
  EXPECT_TRUE(isMate(engine().mainWorker().board));
}

// With crazyhouse false the bughouse rules apply, where a piece may still arrive from the partner,
// so one FEN can have two scores.
struct NoMoveCase {
  const char* fen;
  bool crazyhouse;
  int score;
};

TEST_F(SearchTest, PositionsWithoutALegalMove) {
  const NoMoveCase cases[] = {
      {"R5k1/5ppp/8/8/8/8/8/6K1[] b - - 0 1", true, -29990},        // mate
      {"R5k1/5ppp/8/8/8/8/8/6K1[] b - - 0 1", false, -18000},       // a dropped piece could still block
      {"6rk/5Npp/8/8/8/8/8/6K1[] b - - 0 1", false, -29990 + 492},  // unblockable: the hand penalty term
      {"k7/8/1Q6/8/8/8/8/6K1[] b - - 0 1", true, -29990},           // no move without check also loses
      {"k7/8/1Q6/8/8/8/8/6K1[] b - - 0 1", false, -18000},
  };
  for (const NoMoveCase& c : cases) {
    start(c.fen, c.crazyhouse);
    EXPECT_EQ(search(engine().mainWorker(), -kInfinity, kInfinity, 20, 1, 0), c.score) << c.fen << " " << c.crazyhouse;
  }
}

TEST_F(SearchTest, IllegalPositionScoresTheKingCapture) {
  start("3k4/8/8/8/8/8/8/R3K3[] w - - 0 1");
  makeMove(engine().mainWorker().board, moveFromText(engine().mainWorker().board, "a1d1"));  // check on the d-file
  makeMove(engine().mainWorker().board, moveFromText(engine().mainWorker().board, "d8d7"));  // stays in check: illegal
  const int before = engine().mainWorker().counters.searchCount;
  EXPECT_EQ(search(engine().mainWorker(), -kInfinity, kInfinity, 8, 2, 0), kInfinity);
  EXPECT_EQ(engine().mainWorker().counters.searchCount, before + 1);
}

TEST_F(SearchTest, ShallowNodeThatMayNotStandPatFindsNothing) {
  // Qxe5+ dxe5: the last two moves went to one square and the recapture took more than it gave.
  start("4k3/8/3p4/4p3/8/8/7Q/4K3[] w - - 0 1");
  makeMove(engine().mainWorker().board, moveFromText(engine().mainWorker().board, "h2e5"));
  makeMove(engine().mainWorker().board, moveFromText(engine().mainWorker().board, "d6e5"));
  EXPECT_EQ(search(engine().mainWorker(), -kInfinity, kInfinity, 8, 2, 0), kNoStandPat);
}

TEST_F(SearchTest, LeavesStoreDepthThree) {
  struct Leaf {
    int depth, height;
  };
  for (const Leaf leaf : {Leaf{2, 1}, Leaf{20, 33}}) {
    start("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R[] w KQkq - 0 3");
    clearTrans(engine().table);
    search(engine().mainWorker(), -50, 50, leaf.depth, leaf.height, 0);
    const std::optional<TransEntry> entry = probeTrans(engine().table, engine().mainWorker().board);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->depth, 3) << leaf.depth << " " << leaf.height;
  }
}

TEST_F(SearchTest, SingleLegalMoveReturnsAtOnceInCrazyhouseOnly) {
  start("k7/8/2K5/8/8/8/8/1R6[] b - - 0 1");
  std::string text;
  const SearchResult result = searchToDepth(0, &text);
  EXPECT_EQ(result.score, -32000);
  EXPECT_EQ(engine().mainWorker().counters.searchCount, 0);
  EXPECT_EQ(text, "");
  start("k7/8/2K5/8/8/8/8/1R6[] b - - 0 1", false);
  const SearchResult bughouse = searchToDepth(0, &text);
  EXPECT_NE(engine().mainWorker().counters.searchCount, 0);
  EXPECT_EQ(bughouse.move, moveFromText(engine().mainWorker().board, "a8a7"));
}

// An iteration ends the search as an only move when every root move but the
// first is mated at once, wherever it stands behind the first: the strong
// root keeps its moves in the order searched, so a move mated at once may sit
// right behind the best with a sound one further back.
TEST_F(SearchTest, OnlyMoveMeansEveryOtherRootMoveIsMatedAtOnce) {
  const int mated = kMatedAtOnce - 10, sound = -100;
  const struct {
    std::vector<int32_t> behindTheFirst;
    bool stops;
  } cases[] = {
      {{}, true},
      {{mated}, true},
      {{mated, mated, mated}, true},
      {{sound, mated}, false},
      {{mated, sound}, false},
      {{mated, mated, sound}, false},
  };
  Worker& w = engine().mainWorker();
  w.limits = SearchLimits{};
  w.control.sitting = false;
  for (const auto& c : cases) {
    w.root.rootMoveCount = int32_t(c.behindTheFirst.size()) + 1;
    w.root.rootScores[0] = -72;
    for (size_t i = 0; i < c.behindTheFirst.size(); i++) w.root.rootScores[i + 1] = c.behindTheFirst[i];
    w.root.rootScores[w.root.rootMoveCount] = mated;  // a move of an earlier search, not of this one
    SearchResult result;
    result.score = -72;
    EXPECT_EQ(shouldStopAfterIteration(w, result), c.stops) << c.behindTheFirst.size() << " moves behind";
  }
}

TEST_F(SearchTest, NoLegalMovePrintsTheEmptyLine) {
  start("k7/8/1Q6/8/8/8/8/6K1[] b - - 0 1");
  std::string text;
  const SearchResult result = searchToDepth(0, &text);
  EXPECT_FALSE(isMove(result.move));
  EXPECT_EQ(text, "  0 -32000       0        0  #-0   \n");
}

TEST_F(SearchTest, DepthLimitStopsAtTheTopOfTheIteration) {
  start(kInitialFen);
  std::string text;
  searchToDepth(4, &text);
  // The limit is tested as an iteration begins: with 4, iteration 3 is the last to run.
  EXPECT_NE(text.find("fply: 3 "), std::string::npos) << text;
  EXPECT_NE(text.find("\nFound move: "), std::string::npos);
  EXPECT_NE(text.find("Time      : Time Alloc: 100000000 Clock Ticks Used (in Thousands): "), std::string::npos);
}

TEST_F(SearchTest, DeepExactRootEntryIsNotSearchedAgain) {
  start(kInitialFen);
  const Move move = moveFromText(engine().mainWorker().board, "e2e4");
  storeTrans(engine().table, engine().mainWorker().board, 20, move, 35, -kInfinity, kInfinity);
  std::string text;
  const SearchResult result = searchToDepth(6, &text);
  EXPECT_EQ(text.substr(0, 52), "  6      35      0       0  e2e4 <already searched>\n");
  EXPECT_EQ(result.move, move);
  EXPECT_EQ(engine().mainWorker().counters.searchCount, 0);  // the depth limit stops the search before iteration 6 runs
}

TEST_F(SearchTest, RootEntryWithAMoveOfAnotherPositionIsAMiss) {
  start(kInitialFen);
  storeTrans(engine().table, engine().mainWorker().board, 20,
             Move(moveFromText(engine().mainWorker().board, "e2e4") ^ 7u << 8), 35, -kInfinity, kInfinity);
  std::string text;
  const SearchResult result = searchToDepth(3, &text);
  EXPECT_EQ(text.find("already searched"), std::string::npos);
  EXPECT_TRUE(isLegalMove(engine().game.board, result.move));
}

// A thinking line long after the previous one, with a line of `moves` moves from the initial position.
std::string thinkingLine(int score, int moves) {
  const char* line[] = {"e2e4", "e7e5", "g1f3", "b8c6", "f1b5", "a7a6", "b5a4", "g8f6", "e1g1", "f8e7", "f1e1", "b7b5"};
  Board& b = engine().mainWorker().board;
  engine().mainWorker().pvLength[0] = 0;
  for (int i = 0; i < moves; i++) {
    engine().mainWorker().pvTable[0][i] = moveFromText(b, line[i]);
    makeMove(b, engine().mainWorker().pvTable[0][i]);
    engine().mainWorker().pvLength[0]++;
  }
  for (int i = 0; i < moves; i++) unmakeMove(b);
  OutputCapture capture;
  const int before = nowMs();
  // The search began, and its last line came, a second ago.
  engine().mainWorker().root.searchStartTime = before - 1000;
  consoleThinking().searchBegun(engine().mainWorker());
  consoleThinking().bestLineChanged(engine().mainWorker(), SearchResult{engine().mainWorker().pvTable[0][0], score});
  const int late = (nowMs() - before) / 10;  // centiseconds the test itself took, on a busy machine
  std::string text = capture.standardOutput();
  // The console line's time field (centiseconds since the line before) shows 100, or the little more the test took.
  if (text.size() > 18 && text[0] == ' ' && text.find("tellics") == std::string::npos) {
    const int shown = std::atoi(text.substr(13, 5).c_str());
    EXPECT_TRUE(shown >= 100 && shown <= 100 + late + 1) << text;
    if (shown >= 100 && shown <= 100 + late + 1) text.replace(13, 5, "  100");
  }
  return text;
}

TEST_F(SearchTest, ThinkingLineShowsNineMoves) {
  start(kInitialFen);
  engine().mainWorker().control.iteration = 7;
  engine().mainWorker().counters.searchCount = 1234;
  const std::string twelve = thinkingLine(55, 12);
  EXPECT_EQ(twelve, "  7      55    100     1234 e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5a4 g8f6 e1g1  ..\n");
  const std::string three = thinkingLine(-20, 3);
  EXPECT_EQ(three, "  7     -20    100     1234 e2e4 e7e5 g1f3 " + std::string(6 * 5, ' ') + "\n");
  EXPECT_EQ(boardToFen(engine().mainWorker().board), kInitialFen);  // the line is taken back
  EXPECT_EQ(engine().mainWorker().board.hashKey, engine().game.board.hashKey);
}

// A pondering line shows the opponent's best reply with its score as a
// thinking line shows a root move with its score: a verdict of the search
// (a shallow node that may not stand pat, no score at all) as the
// evaluation after the move, an evaluation or a mate as it is.
TEST_F(SearchTest, PonderingLinesShowScoresAsThinkingLinesDo) {
  start(kInitialFen);
  engine().mainWorker().control.iteration = 7;  // pondering lines begin at the sixth iteration
  const Move reply = moveFromText(engine().mainWorker().board, "e2e4");
  struct Case {
    int score;
    bool verdict;  // shown as the evaluation after the move
  } cases[] = {
      {55, false},    {-20, false},   {-kNoStandPat, true}, {kNoStandPat, true}, {18000, true},
      {-18000, true}, {29990, false}, {-29990, false},      {-kInfinity, true},
  };
  for (const Case& c : cases) {
    const std::string thinking = thinkingLine(c.score, 1);
    ASSERT_GT(thinking.size(), 11u) << thinking;
    const int thinkingScore = std::atoi(thinking.substr(5, 6).c_str());
    std::string pondering;
    {
      OutputCapture capture;
      consoleThinking().ponderIteration(engine().mainWorker(), reply, c.score, 0);
      pondering = capture.standardOutput();
    }
    char expected[64];
    std::snprintf(expected, sizeof expected, "pondering e2e4 %6d [ 7- 7]\n", thinkingScore);
    EXPECT_EQ(pondering, expected) << c.score;
    EXPECT_EQ(thinkingScore == c.score, !c.verdict) << c.score << ": " << thinking;
    if (c.verdict) {
      EXPECT_LT(std::abs(thinkingScore), 10000) << c.score << ": " << thinking;
    }
  }
  EXPECT_EQ(boardToFen(engine().mainWorker().board), kInitialFen);
}

TEST_F(SearchTest, FinalCrazyhouseLineWhispersAGradedFace) {
  start(kInitialFen);
  engine().modes.xboardMode = 1;
  engine().mainWorker().control.stopSearch = 1;
  engine().mainWorker().control.iteration = 5;
  struct Face {
    int score;
    const char* face;
  };
  for (const Face f : {Face{501, ":-))"}, Face{141, ":-)"}, Face{140, ":-|"}, Face{-139, ":-|"}, Face{-140, ":-("},
                       Face{-500, ":-(("}}) {
    const std::string text = thinkingLine(f.score, 2);
    EXPECT_EQ(text.substr(0, 2 + 16 + std::strlen(f.face) + 5), "\n\ntellics whisper " + std::string(f.face) + "  5: ")
        << f.score;
    EXPECT_NE(text.find("e2e4 e7e5 (M: "), std::string::npos) << text;
  }
  // Long mates are announced to the server; short ones are over before it matters.
  EXPECT_EQ(thinkingLine(29940, 2), "\ntellics kibitz Mate in 6 moves or less ! \n");
  EXPECT_EQ(thinkingLine(29950, 2), "");
  EXPECT_EQ(thinkingLine(29990, 1), "");
  engine().modes.xboardMode = 0;
  EXPECT_EQ(thinkingLine(29940, 2), "");
}

// The bench of each style: the default one, and the strong one ("strong" after the depth).
struct BenchStyle {
  const char* name;
  std::vector<std::string> extra;  // arguments after the depth
  const char* signaturePrefix;     // the README line that publishes its signature begins so
};
const BenchStyle kBenchStyles[] = {
    {"default", {}, "bench signature (depth "},
    {"strong", {"strong"}, "strong bench signature (depth "},
    {"strong without a network", {"strong", "none"}, "strong bench signature without a network (depth "},
};

std::string benchNodes(const std::string& depth, const std::vector<std::string>& extra, int timeoutMs) {
  std::vector<std::string> arguments = {"bench", depth};
  arguments.insert(arguments.end(), extra.begin(), extra.end());
  EngineProcess bench(arguments);
  if (!bench.readUntil("nodes/s\n", timeoutMs)) return "(no end: " + bench.output() + ")";
  if (bench.waitForExit() != 0) return "(failed: " + bench.output() + ")";
  const std::string& text = bench.output();
  const size_t at = text.find("\nNodes: ");
  if (at == std::string::npos) return "(no count: " + text + ")";
  return text.substr(at + 1, text.find('\n', at + 1) - at - 1);
}

TEST(BenchTool, NodeCountIsTheSameInEveryRun) {
  for (const BenchStyle& style : kBenchStyles) {
    const std::string first = benchNodes("7", style.extra, 120000);
    EXPECT_EQ(first.rfind("Nodes: ", 0), 0u) << style.name << ": " << first;
    EXPECT_EQ(benchNodes("7", style.extra, 120000), first) << style.name;
  }
}

// The README publishes the node count that signs each style's search; a
// build whose bench at that depth counts otherwise searches a different tree.
TEST(BenchTool, NodeCountIsThePublishedSignature) {
  for (const BenchStyle& style : kBenchStyles) {
    std::ifstream readme(TARNWICK_README);
    const std::string prefix = style.signaturePrefix;
    std::string line;
    const auto publishes = [&](const std::string& text) {
      return text.find(prefix) != std::string::npos && text.find(prefix) == text.find_first_not_of(' ');
    };
    while (std::getline(readme, line) && !publishes(line)) {
    }
    const size_t at = line.find(prefix), nodesAt = line.find("Nodes: ", at);
    ASSERT_NE(nodesAt, std::string::npos) << "no " << style.name << " signature line in " << TARNWICK_README;
    const std::string depth = line.substr(at + prefix.size(), line.find(')', at) - at - prefix.size());
    EXPECT_EQ(benchNodes(depth, style.extra, 300000), line.substr(nodesAt)) << style.name;
  }
}

}  // namespace
