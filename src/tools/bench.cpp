#include "tools/bench.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "decision/engine.h"
#include "eval/network.h"
#include "front/console.h"
#include "front/movetext.h"
#include "front/startup.h"
#include "front/state.h"
#include "platform/platform.h"
#include "position/fen.h"
#include "search/control.h"
#include "search/history.h"
#include "search/records.h"
#include "search/root.h"
#include "search/strong_state.h"
#include "search/style.h"
#include "search/threads.h"
#include "search/trans.h"

namespace {

struct BenchPosition {
  bool crazyhouse;
  const char* fen;
};

// Crazyhouse middlegames with pieces in both hands from fast self-play games
// of a peer engine, positions with a winning knight drop, one with a mate in
// three, and bughouse middlegames.
constexpr BenchPosition kPositions[] = {
    {true, "r2qk2r/p1p1Bpp1/Pp2p3/1b2P2p/6n1/3P1N2/PP3PPP/R1Q2RK1[BNPbn] b kq - 0 15"},  // middlegame, self-play after
                                                                                         // e2e4 b8c6
    {true,
     "r2qk2r/ppp1bppp/4p1p1/4P3/3P2B1/3p3P/PP1N1P2/R1BQK2R[NNNbp] w KQkq - 0 14"},  // middlegame, three knights in
                                                                                    // hand, self-play after e2e4 g8f6
    {true,
     "3r1k1r/pppbnpp1/4pNpp/4Pb2/6B1/P1P1B3/2P2PPP/1R2K2R[QNNqp] b K - 0 25"},  // middlegame, queens in both hands,
                                                                                // self-play after g1f3 d7d5
    {true,
     "r2k1b1r/ppN2ppp/2P1pq2/2P5/Q2Pp3/2P1PP2/P6P/R1B1K2R[BNNbnp] b KQ - 0 17"},  // middlegame, uncastled kings,
                                                                                  // self-play after d2d4 e7e6 c2c4
    {true,
     "r3k2r/pp2q1pp/2pppP2/8/B1PP2p1/2b5/P3KPPP/R1B4R[BNNNqnp] w kq - 0 19"},  // middlegame, white king in the centre,
                                                                               // self-play after c2c4 e7e5
    {true, "r4r2/pqpnbpkp/6b1/2Pn4/N2P2P1/1P1P1N1P/5PP1/R2Q1RK1[PPbbpp] w - - 0 25"},  // middlegame, pawns and bishops
                                                                                       // in hand, self-play after d2d4
                                                                                       // d7d5 c2c4 e7e6
    {true, "r3r1k1/pppq2pp/2n2pb1/2Bp4/3P2P1/P1P5/2P1NPPP/1R1Q1RK1[BNNbp] b - - 1 22"},  // middlegame, both castled,
                                                                                         // self-play after d2d4 d7d5
    {true,
     "1r3rk1/2pqnpB1/4p3/p2pP3/Pp1Pp3/1B3N2/1PP2PKP/R2QR3[BNPPbn] b - - 0 25"},  // middlegame, closed centre, self-play
                                                                                 // after e2e4 b8c6 d2d4 d7d5
    {true,
     "r1bk1b1r/pp1n1ppp/2p5/4pn2/3P4/4P3/PPPN2PP/R3KBNR[QPPqb] w KQ - 0 15"},  // middlegame, queens in both hands,
                                                                               // self-play after e2e4 c7c6 d2d4 d7d5
    {true, "4k2r/p1Qbbppp/2n1ppq1/8/2PPP3/P3PN2/1r1N2PP/R3KB1R[NPPbp] w KQk - 0 17"},  // middlegame, both sides may
                                                                                       // still castle, self-play after
                                                                                       // e2e4 e7e6 d2d4 d7d5 b1c3
    {true,
     "1r1q1r1k/1Pp2pp1/p1np3p/1pPB4/8/8/PPB2PPP/R1B2RK1[BNNPqnp] b - - 0 20"},  // middlegame, seven pieces in hand,
                                                                                // self-play after e2e4 e7e5 g1f3 g8f6
    {true, "r3kb1r/1pp2ppp/p1p2n2/4p3/2PnP3/6Q1/PPP2PPP/R1B2R1K[BBNqn] b kq - 1 16"},  // middlegame, self-play after
                                                                                       // e2e4 e7e5 g1f3 b8c6 f1b5
    {true, "rnbqkb1r/ppn1pppp/2p2p2/8/3P1B2/2P5/P1P1QPPP/R3KBNR[Np] w KQkq - 0 9"},    // tactical drop: N@d6+ wins the
                                                                                       // queen for a knight
    {true, "r4r2/1pp1npk1/3qp2p/1p2p1pQ/2B1Pp2/6B1/PP4PP/R4R1K[BNNbnpp] b - - 0 32"},  // tactical drop: N@f6 hits the
                                                                                       // queen and wins material
    {true, "r2q1r2/pPpb1pkp/p1n1p1p1/3p2b1/3P1N2/2PB2P1/1P4PP/3Q3K[RRBNPn] b - - 0 28"},  // tactical drop: N@f2+ forks
                                                                                          // king and queen
    {true, "r1b2b1r/2k1pppp/n1Bp1n2/8/8/2N1P2P/PPPR3P/2K4R[QQBNPPPPp] w - - 1 27"},     // near mate: Q@b6+ mates in 3,
                                                                                        // several mates in 4
    {false, "r3kb1r/1pp2ppp/p3b3/3p4/1P5n/N1P5/PP2NPPP/R1BQK2R[NPqbp] w KQkq - 1 17"},  // bughouse middlegame, both
                                                                                        // hands hold pieces
    {false,
     "r4bkr/pp2p1pp/2p1Nn2/p1p5/2bp4/3P4/PP2KPPP/R1B1B2R[QQPnn] b - - 0 27"},  // bughouse, two queens in white's hand
    {false, "N1b2b1r/pp1k1p1p/2pqpQ1p/3p4/4P3/4rNP1/P1P1BPP1/3NK2R[NPrbp] b K - 0 20"},  // bughouse, exposed kings
    {false,
     "rnr5/ppp1k1pp/3p1b2/4p3/3pn1B1/B6P/PPP2P1P/R4R1K[BNPqqnp] w - - 0 26"},  // bughouse, two queens in black's hand
};

constexpr int kDefaultDepth = 10;  // the whole bench takes about 5 to 10 seconds

void prepareEngine() {
  setConsoleOffline(true);
  prepareFixedEngine();
  if (allocTables(engine().table, kDefaultTableBytes) != 0) {
    std::fprintf(stderr, "bench: not enough memory for the tables\n");
    std::exit(1);
  }
}

// "bench [DEPTH] [strong [NETWORK]]": the depth, the style to search with,
// and the strong style's network (a file, "default" or "none").
bool parseArguments(int argc, char** argv, int* depth, const char** network) {
  *depth = kDefaultDepth;
  *network = nullptr;
  int next = 1;
  if (next < argc && std::strcmp(argv[next], "strong") != 0) {
    char* end = nullptr;
    const long value = std::strtol(argv[next], &end, 10);
    if (end == argv[next] || *end || value < 1 || value > 31) return false;
    *depth = int(value);
    next++;
  }
  if (next < argc) {
    if (std::strcmp(argv[next], "strong") != 0) return false;
    engine().settings.style = findStyle(argv[next]);
    next++;
    if (next < argc) *network = argv[next++];
  }
  return next == argc;
}

uint64_t searchPosition(const BenchPosition& position, int depth, FILE* report) {
  setVariant(engine().game.board, position.crazyhouse);
  std::string error;
  if (!loadFen(engine().game.board, position.fen, &error)) {
    std::fprintf(stderr, "bench: bad built-in position %s: %s\n", position.fen, error.c_str());
    std::exit(1);
  }
  clearTrans(engine().table);
  historyReset(engine().mainWorker().history);
  resetStrongOrdering(engine().mainWorker().strongOrdering);
  engine().mainWorker().limits = SearchLimits{};
  engine().mainWorker().limits.depth = depth;
  engine().mainWorker().counters.searchCount = engine().mainWorker().counters.quiesceCount =
      engine().mainWorker().counters.ttHits = engine().mainWorker().counters.ttFills = 0;
  engine().mainWorker().control.stopSearch = 0;
  copyBoard(engine().game.board, engine().mainWorker().board);
  SearchResult result{kNoMove, 0};
  rootSearch(engine().mainWorker(), engine().style(), 32, result);
  char move[8];
  moveToText(result.move, move);
  const uint64_t nodes =
      uint64_t(engine().mainWorker().counters.searchCount) + uint64_t(engine().mainWorker().counters.quiesceCount);
  std::fprintf(report, "%-6s %6d %12llu  %s\n", move, result.score, static_cast<unsigned long long>(nodes),
               position.fen);
  return nodes;
}

}  // namespace

int runBench(int argc, char** argv) {
  int depth;
  const char* network;
  if (!parseArguments(argc, argv, &depth, &network)) {
    std::fprintf(stderr, "bench: usage: tarnwick bench [DEPTH 1..31] [strong [NETWORK|default|none]]\n");
    return 2;
  }
  char message[2 * kLineSize];
  if (network && !chooseNetwork(*engine().settings.networks, network, message, sizeof message)) {
    std::fprintf(stderr, "bench: %s\n", message);
    return 2;
  }
  // The engine's own lines (table report, thinking) go to standard output; the bench shows only its own.
  std::fflush(stdout);
  FILE* report = duplicateStandardOutput();
  if (!report || !std::freopen(kNullDevice, "w", stdout)) {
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
