// Protocol lines into the command interpreter, from a fresh start-up: the
// input is split into lines at line ends (zero bytes dropped, as the console
// drops them) and each line is executed as the interface would send it.
// When the engine is to move, the target plays the main loop's part: a
// shallow decision with the console offline, and the move played (bughouse
// decisions in a child process, see below).
// After every line and every decision the game Board must be consistent.
//
// Lines the target does not execute, and why:
// - "quit", and "exit" outside analysis, end the process;
// - "hash" and "memory" with tables the machine could really give beyond
//   those of 64 megabytes: the fuzzer's memory limit would report the
//   allocation itself (sizes below the minimum or beyond the memory are
//   executed: refused);
// - "cores" with more than 4 threads: every search thread's board and tables
//   would count against the fuzzer's memory limit;
// - "personality" with a name holding '/': the name would reach files
//   outside the scratch directory (devices that never end, for instance);
// - lines that read the learn file, make or clear the tables or learn from
//   a game ("learn", "hash", "memory", "variant", "reset", "result", "force", "go"),
//   beyond 32 of them in one input: each costs milliseconds, and an input
//   made of thousands of them would be reported as a hang.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>

#include "decision/bughouse.h"
#include "decision/decide.h"
#include "eval/state.h"
#include "front/commands.h"
#include "front/console.h"
#include "front/gamerecord.h"
#include "front/startup.h"
#include "front/state.h"
#include "front/thinking.h"
#include "fuzz_support.h"
#include "movegen/movegen.h"
#include "position/random.h"
#include "position/state.h"
#include "position/verify.h"
#include "search/control.h"
#include "search/learnfile.h"
#include "search/poll.h"
#include "search/state.h"
#include "search/strong_state.h"
#include "search/threads.h"
#include "search/trans.h"

namespace {

constexpr int kMaxDecisionsPerInput = 4;
constexpr int kMaxCostlyLinesPerInput = 32;
constexpr int64_t kMaxFuzzedTableMegabytes = 64;
constexpr int64_t kMaxFuzzedThreads = 4;

FILE* nullLog;
int decisionsLeft;
int costlyLinesLeft;

struct LineWords {
  std::string first, second;
};

// The interpreter's own split: words between white space.
LineWords firstTwoWords(const std::string& line) {
  LineWords words;
  size_t i = 0;
  for (std::string* word : {&words.first, &words.second}) {
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) i++;
    while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) *word += line[i++];
  }
  return words;
}

// The interpreter's number: leading digits with a sign, saturated.
int64_t leadingNumber(const std::string& text) {
  size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) i++;
  int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; i++)
    value = std::min<int64_t>(value * 10 + (text[i] - '0'), int64_t(INT32_MAX) + 1);
  return std::clamp<int64_t>(negative ? -value : value, INT32_MIN, INT32_MAX);
}

uint64_t physicalBytes() { return uint64_t(sysconf(_SC_PHYS_PAGES)) * uint64_t(sysconf(_SC_PAGESIZE)); }

// What "hash" would allocate for the size: both sides' entries (a power of
// two of 32-byte pairs, at most 2^31) and the learn table.
uint64_t tableBytesFor(int64_t megabytes) {
  const uint64_t entries =
      std::min(std::bit_floor(uint64_t(std::max<int64_t>(megabytes, 0)) * 1048576 / 32), uint64_t(1) << 31);
  return 32 * entries + 4194304;
}

bool costly(const std::string& word) {
  for (const char* name : {"learn", "hash", "memory", "variant", "reset", "force", "go"})
    if (word == name) return true;
  return word.rfind("result", 0) == 0;
}

bool skipped(const std::string& line) {
  const LineWords words = firstTwoWords(line);
  if (words.first == "quit" || (words.first == "exit" && !modes.analyzeMode)) return true;
  if (costly(words.first) && costlyLinesLeft-- <= 0) return true;
  if (words.first == "hash" || words.first == "memory") {
    const uint64_t bytes = tableBytesFor(leadingNumber(words.second));
    return bytes > tableBytesFor(kMaxFuzzedTableMegabytes) && bytes <= physicalBytes();
  }
  if (words.first == "cores") return leadingNumber(words.second) > kMaxFuzzedThreads;
  return words.first == "personality" && words.second.find('/') != std::string::npos;
}

void checkGameBoard(const std::string& afterWhat) {
  const std::string fault = boardInconsistency(gameBoard);
  if (!fault.empty()) invariantBroken(fault + " after " + afterWhat);
}

// The state start-up leaves, taken once and put back before every input:
// running start-up itself for every input would spend most of the time
// filling fresh pages of new tables.
struct StartUpState {
  int32_t scalars[4];
  int32_t values[7];
  int32_t squareValues[2][7][64];
  Modes modes;
  SitGo sitGo;
  PartnerRecord partner;
  SearchParameters params;
  SearchControl control;
  SearchCounters counters;
  TestTotals totals;
  EvalWeights weights;
  uint32_t random;
  TableMarks tableMarks;
  char partnerName[kLineSize];
  char personalities[kMaxPersonalities][kLineSize];
  Board game, search0;
  MoveHistory history;
  uint32_t entries;
};
StartUpState startState;

// Copies each piece of state between the snapshot and the engine, in the
// direction copy gives (saved, live).
template <typename F>
void forEachRecord(StartUpState& state, F&& copy) {
  int32_t* scalars[] = {&rules.crazyhouseMode, &registries.personalityCount, &logState.atLineStart,
                        &mainWorker().pollCount};
  for (int i = 0; i < 4; i++) copy(state.scalars[i], *scalars[i]);
  copy(state.tableMarks, tableMarks);
  copy(state.values, pieceValue);
  copy(state.squareValues, pieceSquareValue);  // "style strong" rebuilds them
  copy(state.modes, modes);
  copy(state.sitGo, sitGo);
  copy(state.partner, partner);
  copy(state.params, searchParams);
  copy(state.control, mainWorker().control);
  copy(state.counters, mainWorker().counters);
  copy(state.totals, testTotals);
  copy(state.weights, evalWeights);
  copy(state.random, randomState);
  copy(state.partnerName, registries.partnerName);
  copy(state.personalities, registries.personalityNames);
  copy(state.game, gameBoard);
  copy(state.search0, mainWorker().board);
  copy(state.history, mainWorker().history);
}

void takeStartUpState() {
  forEachRecord(startState, [](auto& saved, const auto& live) { std::memcpy(&saved, &live, sizeof saved); });
  startState.entries = transEntries;
}

// The tables as start-up made them: of the start-up size, and all zero.
void restoreStartUpState() {
  forEachRecord(startState, [](const auto& saved, auto& live) { std::memcpy(&live, &saved, sizeof live); });
  resetProtocolState();
  resetThinkingOutput();
  resetTimeControl();
  resetStyleSetting();
  resetStrongOrdering(mainWorker().strongOrdering);
  if (searchThreads() != 1) setSearchThreads(1);  // "cores N" started helper threads
  if (transEntries != startState.entries || !transTable[0]) allocTables(kDefaultTableBytes);
  for (int side = 0; side < 2; side++) {
    std::memset(transTable[side], 0, transEntries * sizeof(TransSlot));
    std::memset(learnTable[side], 0, kLearnEntries * sizeof(LearnEntry));
  }
}

// Start-up as the program runs it, with its log sent nowhere and the random
// parameters drawn from a fixed seed so that every run of an input is alike.
void startUpOnce() {
  startUp();
  std::fclose(logState.logFile);
  logState.logFile = nullLog;
  seedRandom(20240315);
  setDefaultParameters();
  loadLearnFile();  // creates the learn file, so that "learn" always reads one
  takeStartUpState();
}

// A decision must end by itself: the depth is kept small and the extensions
// that deepen the tree are kept from growing it without bound.
struct ShallowSearch {
  int32_t saved[5] = {searchParams.maxDepth, searchParams.checkExt, searchParams.capExt, searchParams.forceExt,
                      searchParams.nullReduct};
  ShallowSearch() {
    if (searchParams.maxDepth == 0 || searchParams.maxDepth > 3) searchParams.maxDepth = 2;
    searchParams.checkExt = std::min(searchParams.checkExt, 4);
    searchParams.capExt = std::min(searchParams.capExt, 4);
    searchParams.forceExt = std::min(searchParams.forceExt, 4);
    searchParams.nullReduct = std::max(searchParams.nullReduct, -1);
  }
  ~ShallowSearch() {
    searchParams.maxDepth = saved[0];
    searchParams.checkExt = saved[1];
    searchParams.capExt = saved[2];
    searchParams.forceExt = saved[3];
    searchParams.nullReduct = saved[4];
  }
};

// The main loop's part when the engine is to move: decide, then play the move.
void decideAndPlay() {
  Move move;
  {
    ShallowSearch shallow;
    decideMove(xboardLimitsSource(), move);
  }
  if (isMove(move) && modes.gameInProgress && !modes.forceMode && !modes.analyzeMode) playMove(gameBoard, move, 1);
  checkGameBoard("a decision");
}

// A bughouse decision, or one while the engine sits, may wait for the
// partner's lines by design (sitting for a piece, or mated), and an offline
// console never delivers them. Such a decision runs in a child process that
// is given up after a while; a crash, sanitizer report or broken Board in it
// is reported here. What the child changed is not seen by the rest of the input.
constexpr int kChildMilliseconds = 250;  // decisions that end take some 10 to 60 ms

void decideInChildProcess() {
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) invariantBroken("fork failed");
  if (child == 0) {
    decideAndPlay();
    _exit(0);
  }
  int status = 0;
  for (int waited = 0; waitpid(child, &status, WNOHANG) == 0; waited++) {
    if (waited == kChildMilliseconds) {
      kill(child, SIGKILL);  // still waiting for input
      waitpid(child, &status, 0);
      return;
    }
    usleep(1000);
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) invariantBroken("a bughouse or sitting decision failed");
}

void decideIfEngineToMove() {
  if (decisionsLeft == 0 || !modes.gameInProgress || modes.forceMode || gameBoard.sideToMove != gameClock.engineColor)
    return;
  decisionsLeft--;
  if (rules.crazyhouseMode && !mainWorker().control.sitting)
    decideAndPlay();
  else
    decideInChildProcess();
}

void writeScratchFiles() {
  const std::string label = kVersionLabel;
  const char config[] = "easy\nsd 0\n";
  writeWholeFile(("tw-" + label + ".ini").c_str(), config, sizeof config - 1);
  const char calm[] = "sd 3\nnkfactor 7\nqvalue 400\n";
  writeWholeFile("calm", calm, sizeof calm - 1);
  const char sharp[] = "checkext 4\ncapext 3\nbvalue 200\nholding [PN] [q]\n";
  writeWholeFile("sharp", sharp, sizeof sharp - 1);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  enterScratchDirectory();
  silenceStandardOutput();
  setConsoleOffline(true);
  nullLog = std::fopen("/dev/null", "w");
  writeScratchFiles();
  startUpOnce();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  restoreStartUpState();
  decisionsLeft = kMaxDecisionsPerInput;
  costlyLinesLeft = kMaxCostlyLinesPerInput;
  std::string line;
  for (size_t i = 0; i <= size; i++) {
    if (i < size && data[i] != '\n') {
      if (data[i] != '\0') line += char(data[i]);
      continue;
    }
    if (!skipped(line)) {
      interpretCommand(line.c_str());
      checkGameBoard("\"" + line + "\"");
      decideIfEngineToMove();
    }
    line.clear();
  }
  return 0;
}
