#include "front/startup.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <optional>
#include <thread>

#include "decision/decide.h"
#include "decision/team_wishes.h"
#include "eval/state.h"
#include "eval/values.h"
#include "front/commands.h"
#include "front/config.h"
#include "front/console.h"
#include "front/gamerecord.h"
#include "front/state.h"
#include "platform/platform.h"
#include "position/attacks.h"
#include "position/hashkeys.h"
#include "position/random.h"
#include "position/state.h"
#include "search/clock.h"
#include "search/control.h"
#include "search/history.h"
#include "search/ponder.h"
#include "search/scores.h"
#include "search/state.h"
#include "search/style.h"
#include "search/threads.h"
#include "search/trans.h"

namespace {

constexpr char kPicture[] = R"(
                 /\                          \ /
          /\    /  \         /\               v
         /  \  /    \   /\  /  \      /\
        /    \/  /\  \_/  \/    \    /  \__/\
 ______/_____/__/__\__\____\_____\__/________\____
 ~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~
    ~~~~~   ~~~~~~~~~~    ~~~~~~~~   ~~~~~~~~~  ~~
        ~~~~~~     ~~~~~~~     ~~~~~~~    ~~~~
)";

constexpr char kLongOptionNotice[] = "Ignored a command-line option of more than 511 characters\n";
constexpr double kSlowOpponentMs = 10000.0;

void openLog() {
  char name[kLineSize];
  std::snprintf(name, sizeof name, "tw-%s.txt", kVersionLabel);
  logState.logFile = std::fopen(name, "w");
}

void writeBanner() {
  char banner[1024];
  std::snprintf(banner, sizeof banner, "\n%s\n Tarnwick %s \n by the Tarnwick developers\n Project page: %s\n\n",
                kPicture, kVersionLabel, kProjectPage);
  output(banner);
}

// Without its tables the engine cannot play: it ends at once.
void allocateStartUpTables() {
  if (allocTables(kDefaultTableBytes) == 0) return;
  std::fputs("Not enough memory!\n", stderr);
  endProcess(1);
}

void readStartUpConfiguration() {
  char name[kLineSize];
  std::snprintf(name, sizeof name, "tw-%s.ini", kVersionLabel);
  beginConfiguration();
  readConfigFile(name);
  endConfiguration();
}

// An interrupt from the interface does not end the engine; SIGTERM ends it
// like "quit" once the main thread polls; a vanished reader of standard
// output shows up as a failed write, not as a silent death by SIGPIPE.
extern "C" void onTerminationSignal(int) { terminationRequested = 1; }

// While the bughouse opponent has been thinking for 10 seconds, ask the
// partner once to sit, so that the opponent gets no pieces to drop.
void askPartnerToSitIfOpponentSlow() {
  mainWorker().control.timeBudget = kSlowOpponentMs;
  if (timeUp(mainWorker().control) && canAskPartnerToSit()) {
    notePartnerBeginsToSit();
    askPartnerToSit("tellics ptell sit (my opponent is waiting for something)\n");
  }
  mainWorker().control.timeBudget = kUnlimitedBudget;  // keeps the polls' time test quiet while no search runs
}

// A full game record takes no further move: it is said once, and the engine
// decides no more until the game has changed.
std::optional<GameTurn> fullRecordAnnouncedAt;

void refuseToDecideAtFullRecord() {
  if (fullRecordAnnouncedAt == currentGameTurn()) return;
  announceFullGameRecord();
  fullRecordAnnouncedAt = currentGameTurn();
}

// A decided move is dropped when commands taken during the decision have
// changed the game, taken the move away or given the turn to the other side;
// the main loop then goes on and decides again when a decision is due.
// Bughouse engines tell their partners their clocks ("time", "otim", in
// centiseconds), so that the partner can judge how long it may sit; the
// strong style does the same after its moves for a partner that is a program.
void tellPartnerOurClocks(int ourClockMs) {
  if (rules.crazyhouseMode || !modes.partnerPresent || !registries.partnerIsEngine ||
      !styleInForce().worksWithPartnerWishes())
    return;
  char text[96];
  std::snprintf(text, sizeof text, "tellics ptell time %d\ntellics ptell otim %d\n", std::max(ourClockMs, 0) / 10,
                std::max(gameClock.clock[otherColor(gameClock.engineColor)], 0) / 10);
  output(text);
}

void decideAndPlay() {
  const GameTurn decidedFor = currentGameTurn();
  Move move;
  decideMove(xboardLimitsSource(), move);
  if (isMove(move) && currentGameTurn() == decidedFor && modes.gameInProgress && !modes.forceMode &&
      !modes.analyzeMode) {
    const int ourClock = clockLeft(gameClock, gameBoard.sideToMove, gameClock.engineColor);
    if (playMove(gameBoard, move, 1) == 0) tellPartnerOurClocks(ourClock);
  }
}

// Once the engine is to quit it gives the move it owes, if any, and does
// nothing more: no pondering, analysis or partner talk.
void playOwedMove() {
  if (modes.gameInProgress && !modes.forceMode && !modes.analyzeMode && gameBoard.sideToMove == gameClock.engineColor &&
      !gameRecordFull(gameBoard))
    decideAndPlay();
}

}  // namespace

void setDefaultParameters() {
  searchParams.nullMinDepth = 3;
  searchParams.maxDepth = 0;
  searchParams.checkExt = 3;
  searchParams.capExt = 2;
  searchParams.forceExt = 2;
  searchParams.nullReduct = drawRandom() % 3 + 1;
  evalWeights.nkfactor = drawRandom() % 10 + 5;
  evalWeights.bcfactor = drawRandom() % 7 + 3;
  evalWeights.defactor = drawRandom() % 3 + 1;
  pieceValue[kPawn] = 100;
  pieceValue[kRook] = 200;
  pieceValue[kKnight] = 192;
  pieceValue[kBishop] = 195;
  pieceValue[kQueen] = 390;
}

namespace {
void fixDrawnSearchAndEvalParameters() {
  searchParams.nullReduct = 2;
  evalWeights.nkfactor = 9;
  evalWeights.bcfactor = 6;
}
}  // namespace

void useFixedParameters(int defactorValue) {
  fixDrawnSearchAndEvalParameters();
  // The game's position keeps its piece-square balance, and every move of
  // its record the balance before it: the tables change only between games.
  if (modes.gameInProgress) return;
  evalWeights.defactor = defactorValue;
  buildPieceSquareTables();
}

void prepareFixedEngine(int defactorValue) {
  installConsoleLink();
  buildAttackTables();
  setDefaultParameters();
  fixDrawnSearchAndEvalParameters();
  evalWeights.defactor = defactorValue;
  buildPieceSquareTables();
  generateKeyTables();
  historyReset(mainWorker().history);  // moves are generated in the order of a new game
}

void startUp() {
  installConsoleLink();
  openLog();
  writeBanner();
  installSignalHandlers(onTerminationSignal);
  seedRandom(uint32_t(std::time(nullptr) + 2));
  setDefaultParameters();
  buildAttackTables();
  buildPieceSquareTables();
  modes.forceMode = 1;
  modes.gameInProgress = 0;
  modes.partnerPresent = 0;
  modes.ponderEnabled = 1;
  resetGame(gameBoard);
  setVariant(gameBoard, true);
  allocateStartUpTables();
  readStartUpConfiguration();
}

std::vector<std::string> commandLinesFromArguments(int argc, const char* const argv[]) {
  std::vector<std::string> lines;
  for (int i = 1; i < argc; i++) {
    if (argv[i][0] != '-') continue;
    std::string line = argv[i] + 1;
    for (int value = i + 1; value < argc && argv[value][0] != '-'; value++) {
      line += ' ';
      line += argv[value];
    }
    lines.push_back(line);
  }
  return lines;
}

void runCommandLineOptions(int argc, const char* const argv[]) {
  beginConfiguration();
  for (const std::string& line : commandLinesFromArguments(argc, argv)) {
    if (quitRequested()) return;
    if (line.size() >= size_t(kLineSize)) {
      output(kLongOptionNotice);
      continue;
    }
    interpretCommand(line.c_str());
  }
  endConfiguration();
}

void sendGameEndLines() {
  if (modes.gameEndSent) return;
  modes.gameEndSent = 1;
  output("tellics gameend1\n");
  output("tellics gameend2\n");
  output("tellics gameend3\n");
  output("tellics gameend4\n");
}

void mainLoopCycle() {
  answerDeferredPings();
  if (quitRequested()) return playOwedMove();
  if (modes.xboardMode && !modes.gameInProgress && !modes.partnerPresent && !modes.analyzeMode) sendGameEndLines();
  if (!modes.gameInProgress || modes.forceMode) return;
  if (gameBoard.sideToMove == gameClock.engineColor) {
    if (!modes.analyzeMode && gameRecordFull(gameBoard)) return refuseToDecideAtFullRecord();
    decideAndPlay();
    answerDeferredPings();
  } else if (!rules.crazyhouseMode) {
    askPartnerToSitIfOpponentSlow();
    judgeSittingPartner();  // its clock runs while our opponent thinks
    reviewOurWishes();
  } else if (gameBoard.ply != 1 && modes.ponderEnabled && !modes.analyzeMode) {
    prepareSearch(mainWorker(), xboardLimits());
    // Everything is searched: wait for the opponent's move (or the end of the game or of the engine).
    if (ponder(mainWorker(), styleInForce()))
      while (gameBoard.sideToMove != gameClock.engineColor && modes.gameInProgress && !modes.forceMode &&
             !modes.analyzeMode && waitForInput()) {
      }
  }
}

void mainLoop() {
  for (;;) {
    mainLoopCycle();
    if (quitRequested()) quitEngine();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    pollInput();
  }
}
