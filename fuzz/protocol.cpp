// Protocol lines into the command interpreter of a new engine: the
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
#include "decision/engine.h"
#include "decision/gamerecord.h"
#include "eval/weights.h"
#include "front/commands.h"
#include "front/console.h"
#include "front/frontend.h"
#include "front/startup.h"
#include "front/state.h"
#include "front/thinking.h"
#include "fuzz_support.h"
#include "movegen/movegen.h"
#include "position/random.h"
#include "position/verify.h"
#include "search/control.h"
#include "search/learnfile.h"
#include "search/poll.h"
#include "search/records.h"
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
  if (words.first == "quit" || (words.first == "exit" && !engine().modes.analyzeMode)) return true;
  if (costly(words.first) && costlyLinesLeft-- <= 0) return true;
  if (words.first == "hash" || words.first == "memory") {
    const uint64_t bytes = tableBytesFor(leadingNumber(words.second));
    return bytes > tableBytesFor(kMaxFuzzedTableMegabytes) && bytes <= physicalBytes();
  }
  if (words.first == "cores") return leadingNumber(words.second) > kMaxFuzzedThreads;
  return words.first == "personality" && words.second.find('/') != std::string::npos;
}

void checkGameBoard(const std::string& afterWhat) {
  const std::string fault = boardInconsistency(engine().game.board);
  if (!fault.empty()) invariantBroken(fault + " after " + afterWhat);
}

// Every input starts on a new front end and engine as start-up leaves them:
// the configuration file read again, the log sent nowhere and the random
// parameters drawn from a fixed seed, so that every run of an input is alike.
void startFreshEngine() {
  renewFrontEnd();
  logState.atLineStart = 1;
  seedRandom(engine().random, 20240315);
  engine().setDefaultParameters();
  readStartUpConfiguration();
}

// Start-up as the program runs it, once: the learn file is created, so that
// "learn" always reads one.
void startUpOnce() {
  startUp();
  std::fclose(logState.logFile);
  logState.logFile = nullLog;
  outputUnlessEmpty(loadLearnFile(engine().table).told);
}

// A decision must end by itself: the depth is kept small and the extensions
// that deepen the tree are kept from growing it without bound.
struct ShallowSearch {
  int32_t saved[5] = {engine().settings.search.maxDepth, engine().settings.search.checkExt,
                      engine().settings.search.capExt, engine().settings.search.forceExt,
                      engine().settings.search.nullReduct};
  ShallowSearch() {
    if (engine().settings.search.maxDepth == 0 || engine().settings.search.maxDepth > 3)
      engine().settings.search.maxDepth = 2;
    engine().settings.search.checkExt = std::min(engine().settings.search.checkExt, 4);
    engine().settings.search.capExt = std::min(engine().settings.search.capExt, 4);
    engine().settings.search.forceExt = std::min(engine().settings.search.forceExt, 4);
    engine().settings.search.nullReduct = std::max(engine().settings.search.nullReduct, -1);
  }
  ~ShallowSearch() {
    engine().settings.search.maxDepth = saved[0];
    engine().settings.search.checkExt = saved[1];
    engine().settings.search.capExt = saved[2];
    engine().settings.search.forceExt = saved[3];
    engine().settings.search.nullReduct = saved[4];
  }
};

// The main loop's part when the engine is to move: decide, then play the move.
void decideAndPlay() {
  Move move;
  {
    ShallowSearch shallow;
    decideMove(engine(), xboardLimitsSource(), move);
  }
  if (isMove(move) && engine().modes.gameInProgress && !engine().modes.forceMode && !engine().modes.analyzeMode)
    playMove(engine(), move, 1);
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
  if (decisionsLeft == 0 || !engine().modes.gameInProgress || engine().modes.forceMode ||
      engine().game.board.sideToMove != engine().game.clock.engineColor)
    return;
  decisionsLeft--;
  if (engine().game.board.crazyhouse && !engine().mainWorker().control.sitting)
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
  startFreshEngine();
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
