#include "tools/testmode.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "decision/decide.h"
#include "decision/engine.h"
#include "decision/gamerecord.h"
#include "eval/eval.h"
#include "eval/network.h"
#include "eval/strong_eval.h"
#include "front/commands.h"
#include "front/console.h"
#include "front/movetext.h"
#include "movegen/legal.h"
#include "movegen/movegen.h"
#include "search/clock.h"
#include "search/control.h"
#include "search/trans.h"
#include "tools/gamefile.h"

namespace {

constexpr int kSpeedRounds = 10000;
constexpr int kFileFaultStatus = 1;
constexpr int kUsageStatus = 2;

// playMove refuses every move from ply kMaxGamePly on, and the game starts at
// ply 1, so a replayed game never has more moves than this.
constexpr int kMaxStoredMoves = kMaxGamePly;
struct StoredGame {
  Move moves[kMaxStoredMoves];
  int count = 0;
};

void outputNumber(const char* format, long long value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  output(text);
}

void reportFileFault(const char* what, const char* name, const char* why) {
  char text[2 * kLineSize];
  std::snprintf(text, sizeof text, "%s %s: %s\n", what, name, why);
  output(text);
}

// The game file, open at its start, or nullptr after a one-line report: the
// file cannot be opened or read, or it holds no move of board A (a
// crazyhouse PGN numbers its moves "1." and has none).
FILE* openGameFile(const char* name) {
  FILE* file = std::fopen(name, "r");
  if (!file) {
    reportFileFault("Cannot open the game file", name, std::strerror(errno));
    return nullptr;
  }
  char text[kLineSize];
  const bool moveFound = readMove(file, 'A', text) == 0 && std::strcmp(text, kGameOver) != 0;
  const int readError = std::ferror(file) ? errno : 0;
  if (moveFound && std::fseek(file, 0, SEEK_SET) == 0) return file;
  std::fclose(file);
  if (readError) {
    reportFileFault("Cannot read the game file", name, std::strerror(readError));
  } else {
    reportFileFault("No game in", name, "no move of board A in it (a bughouse game file numbers them 1A. 1a. 2A. ...)");
  }
  return nullptr;
}

void outputMoveNumberIfWhiteToMove() {
  if (engine().game.board.sideToMove == kWhite) outputNumber("%lld.", engine().game.board.ply / 2 + 1);
}

// Plays a move text of the file on the engine's game board through the game record; the
// move, or no move (after the report) when it is refused.
Move playFileMove(const char* text) {
  const Move move = parseMove(engine().game.board, text);
  if (playMove(engine(), move, 0) == 0) return move;
  output("Illegal move in file: ");
  output(text);
  output("\n");
  return kNoMove;
}

bool isGameOver(const char* text) { return std::strcmp(text, kGameOver) == 0; }

// The position a test asks for: the side to move and its move number; number
// 0 asks for every position.
struct WantedPosition {
  int number = 0;
  int color = kWhite;
};

WantedPosition wantedPositionOf(int argc, char** argv) {
  WantedPosition wanted;
  if (argc != 5) return wanted;
  const long number = std::strtol(argv[3], nullptr, 10);
  wanted.number = int(number < INT_MIN ? INT_MIN : number > INT_MAX ? INT_MAX : number);
  wanted.color = std::strcmp(argv[4], "BLACK") == 0 ? kBlack : kWhite;
  return wanted;
}

bool isWanted(const WantedPosition& wanted) {
  return wanted.number == 0 ||
         (wanted.number == (engine().game.board.ply - 1) / 2 + 1 && engine().game.board.sideToMove == wanted.color);
}

void suggestMove() {
  clearTrans(engine().table);
  output("\n\n");
  Move move;
  decideMove(engine(), xboardLimitsSource(), move);
  char text[8] = "";
  if (isMove(move)) moveToText(move, text);
  output("Tarnwick suggests:");
  output(text);
  output("\n\n");
}

void outputSearchTotals() {
  addSearchCountsToTotals(engine());
  output("\n\n");
  outputNumber(" Searches overall: %lld\n", engine().totals.totalSearches);
  outputNumber("QSearches overall: %lld\n", engine().totals.totalQuiesces);
  outputNumber("ClockTicks       : %lld\n", engine().totals.totalTicks);
  outputNumber("mNPS             : %lld\n\n", (1LL * engine().totals.totalSearches + engine().totals.totalQuiesces) /
                                                  (engine().totals.totalTicks + 1LL));
}

// False when a move of the file was refused.
bool replayAndSuggest(FILE* file, const WantedPosition& wanted) {
  char text[kLineSize];
  for (;;) {
    outputMoveNumberIfWhiteToMove();
    if (readMove(file, 'A', text) == -1) {
      output("  EOF \n\n");
      return true;
    }
    if (!isGameOver(text) && !isMove(playFileMove(text))) return false;
    if (isGameOver(text) || isMate(engine().game.board)) {
      outputSearchTotals();
      return true;
    }
    output(text);
    output(" ");
    engine().game.clock.engineColor = engine().game.board.sideToMove;
    if (isWanted(wanted)) suggestMove();
  }
}

// Plays the file's moves on the engine's game board and keeps them in game.
// refused tells whether a move of the file was refused.
void storeGame(FILE* file, StoredGame& game, bool& refused) {
  char text[kLineSize];
  refused = false;
  while (game.count < kMaxStoredMoves) {
    if (readMove(file, 'A', text) == -1) {
      output("  EOF \n\n");
      break;
    }
    if (isGameOver(text)) break;
    outputMoveNumberIfWhiteToMove();
    const Move move = playFileMove(text);
    if ((refused = !isMove(move))) break;
    game.moves[game.count++] = move;
    output(text);
    output(" ");
  }
}

// Walks the stored game back to its first position and forward again, 10000
// times, doing atEachPosition after every unmake and every make.
template <typename Action>
void walkGame(const StoredGame& game, Action atEachPosition) {
  for (int round = 0; round < kSpeedRounds; round++) {
    for (int i = 0; i < game.count; i++) {
      unmakeMove(engine().game.board);
      atEachPosition();
    }
    for (int i = 0; i < game.count; i++) {
      makeMove(engine().game.board, game.moves[i]);
      atEachPosition();
    }
  }
}

// A very short game can be walked in less than a millisecond: such a time
// counts as 1 ms.
long long perSecond(int count, int ms) { return (long long)(count / (ms > 0 ? ms : 1)) * 1000; }

// The built-in network on the same walk: after every make the accumulators
// follow from those before the move, as in the search, and every position is
// scored. sink keeps the scores alive, so that no call can be optimised away.
void measureNetworkSpeed(const StoredGame& game, int makeTime, volatile int& sink) {
  const auto network = std::make_unique<Network>();
  if (readNetwork(defaultNetworkBytes(), defaultNetworkSize(), *network)) return;
  const int count = game.count;
  const auto path = std::make_unique<Accumulator[]>(kMaxStoredMoves + 1);
  const auto forward = [&] {
    for (int i = 0; i < count; i++) {
      makeMove(engine().game.board, game.moves[i]);
      InputChanges changes;
      recordLastMoveChanges(engine().game.board, changes);
      applyInputChanges(*network, path[i], changes, path[i + 1]);
      sink = networkScore(*network, path[i + 1], engine().game.board.sideToMove);
    }
  };
  for (int i = 0; i < count; i++) unmakeMove(engine().game.board);
  refreshAccumulator(*network, engine().game.board, path[0]);
  forward();
  output("\n\n starting network speed test (updated from the move) ... \n");
  const int t0 = nowMs();
  for (int round = 0; round < kSpeedRounds; round++) {
    for (int i = count; i > 0; i--) {
      unmakeMove(engine().game.board);
      sink = networkScore(*network, path[i - 1], engine().game.board.sideToMove);
    }
    forward();
  }
  const int updateTime = nowMs() - t0 - makeTime;
  outputNumber("%lld network evaluations at ", count * 2 * kSpeedRounds);
  outputNumber("%lld evaluations per second. \n", perSecond(count * 2 * kSpeedRounds, updateTime));
}

void measureSpeed(const StoredGame& game) {
  // Keeps the timed calls' results alive, so that no call can be optimised away.
  volatile int sink = 0;
  const int count = game.count;
  output("\n\n Game stored, starting makeUnmake speed test ... \n");
  const int t0 = nowMs();
  walkGame(game, [] {});
  const int makeTime = nowMs() - t0;
  outputNumber("%lld make/unmake at ", count * kSpeedRounds);
  outputNumber("%lld make/unmake per second. \n", perSecond(count * kSpeedRounds, makeTime));

  // The evaluation and the generator are timed with the walk's own time taken off.
  output("\n\n starting eval() speed test ... \n");
  const EvalContext context = engine().evalContext();
  const int t2 = nowMs();
  walkGame(game, [&] { sink = eval(engine().game.board, context); });
  const int evalTime = nowMs() - t2 - makeTime;
  outputNumber("%lld eval() at ", count * 2 * kSpeedRounds);
  outputNumber("%lld eval per second. \n", perSecond(count * 2 * kSpeedRounds, evalTime));

  output("\n\n starting strongEval() speed test ... \n");
  const int t4 = nowMs();
  walkGame(game, [&] { sink = strongEval(engine().game.board, context); });
  const int strongTime = nowMs() - t4 - makeTime;
  outputNumber("%lld strongEval() at ", count * 2 * kSpeedRounds);
  outputNumber("%lld strongEval per second. \n", perSecond(count * 2 * kSpeedRounds, strongTime));
  measureNetworkSpeed(game, makeTime, sink);

  output("\n\n starting MoveGen speed test ... \n");
  Move scratch[kMaxMoves];
  const int t3 = nowMs();
  walkGame(game, [&] { sink = generateQuiet(engine().game.board, scratch); });
  const int generateTime = nowMs() - t3 - makeTime;
  outputNumber("%lld MoveGen at ", count * 2 * kSpeedRounds);
  outputNumber("%lld MoveGen per second. \n", perSecond(count * 2 * kSpeedRounds, generateTime));
}

}  // namespace

int runTestMode(int argc, char** argv) {
  if (argc < 3 || argc > 5) {
    output("Usage:\n");
    output("tarnwick test <input file> <positionNr*> <Color*>  * = optional");
    return kUsageStatus;
  }
  FILE* file = openGameFile(argv[2]);
  if (!file) return kFileFaultStatus;
  const bool replayed = replayAndSuggest(file, wantedPositionOf(argc, argv));
  std::fclose(file);
  return replayed ? 0 : kFileFaultStatus;
}

int runSpeedTest(int argc, char** argv) {
  if (argc != 3) {
    output("Usage:\n");
    output("tarnwick speedtest <input file>");
    return kUsageStatus;
  }
  FILE* file = openGameFile(argv[2]);
  if (!file) return kFileFaultStatus;
  StoredGame game;
  bool refused;
  storeGame(file, game, refused);
  measureSpeed(game);
  std::fclose(file);
  return refused ? kFileFaultStatus : 0;
}
