#include "front/startup.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <optional>
#include <thread>

#include "decision/decide.h"
#include "decision/engine.h"
#include "decision/gamerecord.h"
#include "decision/team_wishes.h"
#include "eval/values.h"
#include "eval/weights.h"
#include "front/commands.h"
#include "front/config.h"
#include "front/console.h"
#include "front/frontend.h"
#include "front/state.h"
#include "platform/platform.h"
#include "position/attacks.h"
#include "position/hashkeys.h"
#include "position/random.h"
#include "search/clock.h"
#include "search/control.h"
#include "search/history.h"
#include "search/ponder.h"
#include "search/records.h"
#include "search/scores.h"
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
void reportStartUpTables() {
  output(tableOutcomeText(engine().table, engine().tablesMade()).c_str());
  if (engine().tablesMade() == TableOutcome::kMade) return;
  std::fputs("Not enough memory!\n", stderr);
  endProcess(1);
}

// An interrupt from the interface does not end the engine; SIGTERM ends it
// like "quit" once the main thread polls; a vanished reader of standard
// output shows up as a failed write, not as a silent death by SIGPIPE.
extern "C" void onTerminationSignal(int) { terminationRequested = 1; }

// While the bughouse opponent has been thinking for 10 seconds, ask the
// partner once to sit, so that the opponent gets no pieces to drop.
void askPartnerToSitIfOpponentSlow() {
  engine().mainWorker().control.timeBudget = kSlowOpponentMs;
  if (engine().timeUp() && canAskPartnerToSit(engine())) {
    notePartnerBeginsToSit(engine());
    askPartnerToSit(engine(), "tellics ptell sit (my opponent is waiting for something)\n");
  }
  engine().mainWorker().control.timeBudget = kUnlimitedBudget;  // keeps the polls' time test quiet while no search runs
}

// A full game record takes no further move: it is said once, and the engine
// decides no more until the game has changed.
void refuseToDecideAtFullRecord() {
  std::optional<GameTurn>& announcedAt = frontEnd().fullRecordAnnouncedAt;
  if (announcedAt == currentGameTurn(engine())) return;
  announceFullGameRecord();
  announcedAt = currentGameTurn(engine());
}

// A decided move is dropped when commands taken during the decision have
// changed the game, taken the move away or given the turn to the other side;
// the main loop then goes on and decides again when a decision is due.
// Bughouse engines tell their partners their clocks ("time", "otim", in
// centiseconds), so that the partner can judge how long it may sit; the
// strong style does the same after its moves for a partner that is a program.
void tellPartnerOurClocks(int ourClockMs) {
  const Engine& e = engine();
  if (e.game.board.crazyhouse || !e.modes.partnerPresent || !registries().partnerIsEngine ||
      !e.style().worksWithPartnerWishes())
    return;
  char text[96];
  std::snprintf(text, sizeof text, "tellics ptell time %d\ntellics ptell otim %d\n", std::max(ourClockMs, 0) / 10,
                std::max(e.game.clock.clock[otherColor(e.game.clock.engineColor)], 0) / 10);
  output(text);
}

void decideAndPlay() {
  const GameTurn decidedFor = currentGameTurn(engine());
  Move move;
  decideMove(engine(), xboardLimitsSource(), move);
  if (isMove(move) && currentGameTurn(engine()) == decidedFor && engine().modes.gameInProgress &&
      !engine().modes.forceMode && !engine().modes.analyzeMode) {
    const Engine& e = engine();
    const int ourClock = clockLeft(e.game.clock, e.game.board.sideToMove, e.game.clock.engineColor);
    if (playMove(engine(), move, 1) == 0) tellPartnerOurClocks(ourClock);
  }
}

// Once the engine is to quit it gives the move it owes, if any, and does
// nothing more: no pondering, analysis or partner talk.
void playOwedMove() {
  if (engine().modes.gameInProgress && !engine().modes.forceMode && !engine().modes.analyzeMode &&
      engine().game.board.sideToMove == engine().game.clock.engineColor && !gameRecordFull(engine().game.board))
    decideAndPlay();
}

}  // namespace

void readStartUpConfiguration() {
  char name[kLineSize];
  std::snprintf(name, sizeof name, "tw-%s.ini", kVersionLabel);
  beginConfiguration();
  readConfigFile(name);
  endConfiguration();
}

void prepareFixedEngine(int defactorValue) {
  installConsoleLink();
  Engine& e = engine();
  e.setDefaultParameters();
  e.useFixedParameters(defactorValue);
  e.buildTables(defactorValue);
  historyReset(e.mainWorker().history);  // moves are generated in the order of a new game
}

int allocTables(TransTable& table, uint64_t bytes) {
  const TableOutcome outcome = makeTables(table, bytes);
  output(tableOutcomeText(table, outcome).c_str());
  return outcome == TableOutcome::kMade ? 0 : -1;
}

void startUp() {
  installConsoleLink();
  openLog();
  writeBanner();
  installSignalHandlers(onTerminationSignal);
  engine();  // its defaults, its game in force mode and its tables
  reportStartUpTables();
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
  if (engine().modes.gameEndSent) return;
  engine().modes.gameEndSent = 1;
  output("tellics gameend1\n");
  output("tellics gameend2\n");
  output("tellics gameend3\n");
  output("tellics gameend4\n");
}

void mainLoopCycle() {
  answerDeferredPings();
  if (quitRequested()) return playOwedMove();
  if (engine().modes.xboardMode && !engine().modes.gameInProgress && !engine().modes.partnerPresent &&
      !engine().modes.analyzeMode)
    sendGameEndLines();
  if (!engine().modes.gameInProgress || engine().modes.forceMode) return;
  if (engine().game.board.sideToMove == engine().game.clock.engineColor) {
    if (!engine().modes.analyzeMode && gameRecordFull(engine().game.board)) return refuseToDecideAtFullRecord();
    decideAndPlay();
    answerDeferredPings();
  } else if (!engine().game.board.crazyhouse) {
    askPartnerToSitIfOpponentSlow();
    judgeSittingPartner(engine());  // its clock runs while our opponent thinks
    reviewOurWishes(engine());
  } else if (engine().game.board.ply != 1 && engine().modes.ponderEnabled && !engine().modes.analyzeMode) {
    // Everything is searched: wait for the opponent's move (or the end of the game or of the engine).
    if (engine().ponder(xboardLimits()))
      while (engine().game.board.sideToMove != engine().game.clock.engineColor && engine().modes.gameInProgress &&
             !engine().modes.forceMode && !engine().modes.analyzeMode && waitForInput()) {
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
