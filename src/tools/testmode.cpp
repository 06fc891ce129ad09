#include "tools/testmode.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "decision/decide.h"
#include "eval/eval.h"
#include "front/console.h"
#include "front/gamerecord.h"
#include "front/movetext.h"
#include "movegen/legal.h"
#include "movegen/movegen.h"
#include "position/state.h"
#include "search/clock.h"
#include "search/control.h"
#include "search/trans.h"
#include "tools/gamefile.h"

namespace {

constexpr int kSpeedRounds = 10000;

// playMove refuses every move from ply kMaxGamePly on, and the game starts at
// ply 1, so a replayed game never has more moves than this.
constexpr int kMaxStoredMoves = kMaxGamePly;
Move storedMoves[kMaxStoredMoves];

// Keeps the timed calls' results alive, so that no call can be optimised away.
volatile int speedSink;

void outputNumber(const char* format, long long value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  output(text);
}

FILE* openGameFile(const char* name) {
  FILE* file = std::fopen(name, "r");
  if (!file) {
    output("Cannot open ");
    output(name);
    output("\n");
  }
  return file;
}

void outputMoveNumberIfWhiteToMove() {
  if (gameBoard.sideToMove == kWhite) outputNumber("%lld.", gameBoard.ply / 2 + 1);
}

// Plays a move text of the file on gameBoard through the game record; the
// move, or no move (after the report) when it is refused.
Move playFileMove(const char* text) {
  const Move move = parseMove(gameBoard, text);
  if (playMove(gameBoard, move, 0) == 0) return move;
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
  return wanted.number == 0 || (wanted.number == (gameBoard.ply - 1) / 2 + 1 && gameBoard.sideToMove == wanted.color);
}

void suggestMove() {
  clearTrans();
  output("\n\n");
  Move move;
  decideMove(move);
  char text[8] = "";
  if (isMove(move)) moveToText(move, text);
  output("Tarnwick suggests:");
  output(text);
  output("\n\n");
}

void outputSearchTotals() {
  addSearchCountsToTotals();
  output("\n\n");
  outputNumber(" Searches overall: %lld\n", testTotals.totalSearches);
  outputNumber("QSearches overall: %lld\n", testTotals.totalQuiesces);
  outputNumber("ClockTicks       : %lld\n", testTotals.totalTicks);
  outputNumber("mNPS             : %lld\n\n",
               (1LL * testTotals.totalSearches + testTotals.totalQuiesces) / (testTotals.totalTicks + 1LL));
}

void replayAndSuggest(FILE* file, const WantedPosition& wanted) {
  char text[kLineSize];
  for (;;) {
    outputMoveNumberIfWhiteToMove();
    if (readMove(file, 'A', text) == -1) {
      output("  EOF \n\n");
      return;
    }
    if (!isGameOver(text) && !isMove(playFileMove(text))) return;
    if (isGameOver(text) || isMate(gameBoard)) {
      outputSearchTotals();
      return;
    }
    output(text);
    output(" ");
    gameBoard.engineColor = gameBoard.sideToMove;
    if (isWanted(wanted)) suggestMove();
  }
}

// Plays the file's moves on gameBoard and keeps them in storedMoves; their count.
int storeGame(FILE* file) {
  char text[kLineSize];
  int count = 0;
  while (count < kMaxStoredMoves) {
    if (readMove(file, 'A', text) == -1) {
      output("  EOF \n\n");
      break;
    }
    if (isGameOver(text)) break;
    outputMoveNumberIfWhiteToMove();
    const Move move = playFileMove(text);
    if (!isMove(move)) break;
    storedMoves[count++] = move;
    output(text);
    output(" ");
  }
  return count;
}

// Walks the stored game back to its first position and forward again, 10000
// times, doing atEachPosition after every unmake and every make.
template <typename Action>
void walkGame(int count, Action atEachPosition) {
  for (int round = 0; round < kSpeedRounds; round++) {
    for (int i = 0; i < count; i++) {
      unmakeMove(gameBoard);
      atEachPosition();
    }
    for (int i = 0; i < count; i++) {
      makeMove(gameBoard, storedMoves[i]);
      atEachPosition();
    }
  }
}

// A very short game can be walked in less than a millisecond: such a time
// counts as 1 ms.
long long perSecond(int count, int ms) { return (long long)(count / (ms > 0 ? ms : 1)) * 1000; }

void measureSpeed(int count) {
  output("\n\n Game stored, starting makeUnmake speed test ... \n");
  const int t0 = nowMs();
  walkGame(count, [] {});
  const int makeTime = nowMs() - t0;
  outputNumber("%lld make/unmake at ", count * kSpeedRounds);
  outputNumber("%lld make/unmake per second. \n", perSecond(count * kSpeedRounds, makeTime));

  // The evaluation and the generator are timed with the walk's own time taken off.
  output("\n\n starting eval() speed test ... \n");
  const int t2 = nowMs();
  walkGame(count, [] { speedSink = eval(gameBoard); });
  const int evalTime = nowMs() - t2 - makeTime;
  outputNumber("%lld eval() at ", count * 2 * kSpeedRounds);
  outputNumber("%lld eval per second. \n", perSecond(count * 2 * kSpeedRounds, evalTime));

  output("\n\n starting MoveGen speed test ... \n");
  const int t3 = nowMs();
  walkGame(count, [] {
    static Move scratch[kMaxMoves];
    speedSink = generateQuiet(gameBoard, scratch);
  });
  const int generateTime = nowMs() - t3 - makeTime;
  outputNumber("%lld MoveGen at ", count * 2 * kSpeedRounds);
  outputNumber("%lld MoveGen per second. \n", perSecond(count * 2 * kSpeedRounds, generateTime));
}

}  // namespace

void runTestMode(int argc, char** argv) {
  if (argc < 3 || argc > 5) {
    output("Usage:\n");
    output("tarnwick test <input file> <positionNr*> <Color*>  * = optional");
    return;
  }
  FILE* file = openGameFile(argv[2]);
  if (!file) return;
  replayAndSuggest(file, wantedPositionOf(argc, argv));
  std::fclose(file);
}

void runSpeedTest(int argc, char** argv) {
  if (argc != 3) {
    output("Usage:\n");
    output("tarnwick speedtest <input file>");
    return;
  }
  FILE* file = openGameFile(argv[2]);
  if (!file) return;
  measureSpeed(storeGame(file));
  std::fclose(file);
}
