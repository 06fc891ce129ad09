// Protocol lines into the command interpreter, from a fresh start-up: the
// input is split into lines at line ends (zero bytes dropped, as the console
// drops them) and each line is executed as the interface would send it.
// When the engine is to move in crazyhouse, the target plays the main loop's
// part: a shallow decision with the console offline, and the move played.
// After every line and every decision the game Board must be consistent.
//
// Lines the target does not execute, and why:
// - "quit" and "exit" end the process;
// - "hash" with a size the machine could really give beyond 64 megabytes:
//   the fuzzer's memory limit would report the allocation itself (sizes
//   below the minimum or beyond the memory are executed: they are refused);
// - "personality" with a name holding '/': the name would reach files
//   outside the scratch directory (devices that never end, for instance).
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>

#include "decision/decide.h"
#include "decision/state.h"
#include "front/commands.h"
#include "front/console.h"
#include "front/gamerecord.h"
#include "front/startup.h"
#include "front/state.h"
#include "fuzz_support.h"
#include "position/random.h"
#include "position/state.h"
#include "position/verify.h"
#include "search/learnfile.h"
#include "search/state.h"

namespace {

constexpr int kMaxDecisionsPerInput = 4;
constexpr int64_t kMaxFuzzedTableMegabytes = 64;

FILE* nullLog;
int decisionsLeft;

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

int64_t physicalMegabytes() {
  return int64_t(sysconf(_SC_PHYS_PAGES)) * int64_t(sysconf(_SC_PAGESIZE)) / 1048576;
}

bool skipped(const std::string& line) {
  const LineWords words = firstTwoWords(line);
  if (words.first == "quit" || words.first == "exit") return true;
  if (words.first == "hash") {
    const int64_t megabytes = leadingNumber(words.second);
    return megabytes > kMaxFuzzedTableMegabytes && megabytes <= physicalMegabytes();
  }
  return words.first == "personality" && words.second.find('/') != std::string::npos;
}

void checkGameBoard(const std::string& afterWhat) {
  const std::string fault = boardInconsistency(gameBoard);
  if (!fault.empty()) invariantBroken(fault + " after " + afterWhat);
}

// Everything a new process starts with, as its static storage gives it.
void resetProcessState() {
  xboardMode = gameInProgress = forceMode = analyzeMode = 0;
  ponderEnabled = crazyhouseMode = 1;
  partnerPresent = gameEndSent = learningOn = ratingDiff = 0;
  std::memset(partnerName, 0, sizeof partnerName);
  std::memset(personalityNames, 0, sizeof personalityNames);
  personalityCount = 0;
  atLineStart = 1;
  searchPollCount = 0;
  timeBudget = 0;
  sitting = announcedSitting = partnerSitting = askedPartnerToSit = partnerSaidGo = 0;
  partnerMove = 0;
  moveNow = searchAgain = frozenMoveCount = totalTicks = totalSearches = totalQuiesces = 0;
  stopSearch = pondering = iteration = searchCount = quiesceCount = ttHits = ttFills = 0;
  ageCounter = learnPly = 0;
  std::memset(historyCount, 0, sizeof historyCount);
  std::memset(preferredSquares, 0, sizeof preferredSquares);
  std::memset(&gameBoard, 0, sizeof gameBoard);
  std::memset(&searchBoard, 0, sizeof searchBoard);
}

// Start-up as the program runs it, with its log sent nowhere and the random
// parameters drawn from a fixed seed so that every run of an input is alike.
void freshStartUp() {
  resetProcessState();
  startUp();
  std::fclose(logFile);
  logFile = nullLog;
  seedRandom(20240315);
  setDefaultParameters();
}

// A decision must end by itself: the depth is kept small and the extensions
// that deepen the tree are kept from growing it without bound.
struct ShallowSearch {
  int32_t saved[5] = {maxDepth, checkExt, capExt, forceExt, nullReduct};
  ShallowSearch() {
    if (maxDepth == 0 || maxDepth > 3) maxDepth = 2;
    checkExt = std::min(checkExt, 4);
    capExt = std::min(capExt, 4);
    forceExt = std::min(forceExt, 4);
    nullReduct = std::max(nullReduct, -1);
  }
  ~ShallowSearch() {
    maxDepth = saved[0];
    checkExt = saved[1];
    capExt = saved[2];
    forceExt = saved[3];
    nullReduct = saved[4];
  }
};

// The main loop's turn when the engine is to move. Bughouse decisions and a
// sitting engine wait for the partner's lines by design, which an offline
// console never delivers: those are not run.
void decideIfEngineToMove() {
  if (decisionsLeft == 0 || !gameInProgress || forceMode || gameBoard.sideToMove != gameBoard.engineColor) return;
  if (!crazyhouseMode || sitting) return;
  decisionsLeft--;
  Move move;
  {
    ShallowSearch shallow;
    decideMove(move);
  }
  if (isMove(move) && gameInProgress && !forceMode && !analyzeMode) playMove(gameBoard, move, 1);
  checkGameBoard("a decision");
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
  freshStartUp();
  loadLearnFile();  // creates the learn file once, so that "learn" always reads one
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  freshStartUp();
  decisionsLeft = kMaxDecisionsPerInput;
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
