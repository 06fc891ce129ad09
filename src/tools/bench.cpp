#include "tools/bench.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "decision/state.h"
#include "eval/state.h"
#include "eval/values.h"
#include "front/console.h"
#include "front/movetext.h"
#include "front/startup.h"
#include "front/state.h"
#include "movegen/attacks.h"
#include "position/fen.h"
#include "position/hashkeys.h"
#include "position/state.h"
#include "search/history.h"
#include "search/root.h"
#include "search/state.h"
#include "search/trans.h"

namespace {

struct BenchPosition {
  bool crazyhouse;
  const char* fen;
};

constexpr BenchPosition kPositions[] = {
    {true, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[] w KQkq - 0 1"},
    {true, "r1b1k1nr/ppp1q1pp/2nb4/1B1p4/5p2/P1N1nQ2/1PP2RPP/R5K1[BPPpp] w kq - 0 16"},
    {true, "r5nr/1p2q1kp/4p1p1/Ppp5/R2b4/2N2P2/2K2PBP/1N5R[QPPbbnpppp] w - - 0 33"},
    {true, "r6r/ppk3pp/1n5n/q2p4/3Pnp1B/2P5/PPKPP1qP/4R3[Brbbnppp] w - - 0 33"},
    {true, "5rk1/5ppp/8/8/8/2N5/PP2BPPP/3Q1RK1[BNPPPPqrrbbnnpppp] b - - 0 1"},
    {false, "r3kqnr/p2p3p/Bp1P1pp1/2BP4/P1Q2b2/3B1N2/1PP2PPP/R3K2R[NPnp] b KQkq - 0 25"},
};

constexpr int kDefaultDepth = 6;

void prepareEngine() {
  setConsoleOffline(true);
  buildAttackTables();
  setDefaultParameters();
  // Fixed in place of the random draws, so that every run searches the same tree.
  nullReduct = 2;
  nkfactor = 9;
  bcfactor = 6;
  defactor = 2;
  buildPieceSquareTables();
  generateKeyTables();
  if (allocTables(16777216) != 0) {
    std::fprintf(stderr, "bench: not enough memory for the tables\n");
    std::exit(1);
  }
}

bool parseDepth(int argc, char** argv, int* depth) {
  *depth = kDefaultDepth;
  if (argc < 2) return true;
  char* end = nullptr;
  const long value = std::strtol(argv[1], &end, 10);
  if (end == argv[1] || *end || value < 1 || value > 31) return false;
  *depth = int(value);
  return true;
}

uint64_t searchPosition(const BenchPosition& position, int depth, FILE* report) {
  crazyhouseMode = position.crazyhouse;
  crazyhouseMode ? useCrazyhouseRules(gameBoard) : useBughouseRules(gameBoard);
  std::string error;
  if (!loadFen(gameBoard, position.fen, &error)) {
    std::fprintf(stderr, "bench: bad built-in position %s: %s\n", position.fen, error.c_str());
    std::exit(1);
  }
  clearTrans();
  historyReset();
  maxDepth = depth;
  searchCount = quiesceCount = ttHits = ttFills = 0;
  stopSearch = 0;
  copyBoard(gameBoard, searchBoard);
  SearchResult result{kNoMove, 0};
  rootSearch(32, result);
  char move[8];
  moveToText(result.move, move);
  const uint64_t nodes = uint64_t(searchCount) + uint64_t(quiesceCount);
  std::fprintf(report, "%-6s %6d %12llu  %s\n", move, result.score, static_cast<unsigned long long>(nodes), position.fen);
  return nodes;
}

}  // namespace

int runBench(int argc, char** argv) {
  int depth;
  if (!parseDepth(argc, argv, &depth)) {
    std::fprintf(stderr, "bench: usage: tarnwick bench [DEPTH 1..31]\n");
    return 2;
  }
  // The engine's own lines (table report, thinking) go to standard output; the bench shows only its own.
  std::fflush(stdout);
  FILE* report = fdopen(dup(1), "w");
  if (!report || !std::freopen("/dev/null", "w", stdout)) {
    std::fprintf(stderr, "bench: cannot set up the output\n");
    return 1;
  }
  prepareEngine();
  const auto start = std::chrono::steady_clock::now();
  uint64_t total = 0;
  for (const BenchPosition& position : kPositions) total += searchPosition(position, depth, report);
  const long long ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  std::fprintf(report, "Nodes: %llu\n", static_cast<unsigned long long>(total));
  std::fprintf(report, "Time: %lld ms, %llu nodes/s\n", ms,
               static_cast<unsigned long long>(total * 1000 / uint64_t(ms > 0 ? ms : 1)));
  std::fclose(report);
  return 0;
}
