#include "front/uci.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "decision/decide.h"
#include "decision/engine.h"
#include "decision/gamerecord.h"
#include "eval/network.h"
#include "front/commands.h"
#include "front/console.h"
#include "front/frontend.h"
#include "front/movetext.h"
#include "front/state.h"
#include "movegen/legal.h"
#include "position/fen.h"
#include "position/game.h"
#include "search/clock.h"
#include "search/control.h"
#include "search/records.h"
#include "search/root.h"
#include "search/search.h"
#include "search/strong_state.h"
#include "search/style.h"
#include "search/threads.h"
#include "search/trans.h"

namespace {

constexpr int kHashMinMegabytes = kDefaultTableBytes / kMegabyte;  // the smallest tables makeTables makes
constexpr int kHashMaxMegabytes = 65536;
constexpr int32_t kMaxMoveOverheadMs = 5000;
// The root search stops before this iteration at the latest: a depth limit
// this deep is none, but it frees the search from the clock's budget.
constexpr int kIterationLimit = 32;
constexpr int kDeepestPerft = 7;  // a deeper count would keep the engine from its input for minutes
constexpr int kOutputLineSize = 1024;

UciSession& uci() { return frontEnd().uci; }

// --- words -----------------------------------------------------------------

bool isBlank(char c) { return std::isspace(static_cast<unsigned char>(c)); }

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Splits a line into words, one at a time; rest() is what has not been taken.
struct Words {
  std::string_view text;
  std::string_view next() {
    text = trimmed(text);
    const size_t end = size_t(std::find_if(text.begin(), text.end(), isBlank) - text.begin());
    const std::string_view word = text.substr(0, end);
    text.remove_prefix(end);
    return word;
  }
  std::string_view rest() const { return trimmed(text); }
};

bool sameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// A number word; false for anything but optional minus and digits. A value
// beyond kLargestNumber (far beyond any time or node count) counts as it.
constexpr int64_t kLargestNumber = 1000000000000000;
bool readInteger(std::string_view word, int64_t& value) {
  const bool negative = !word.empty() && word.front() == '-';
  if (negative) word.remove_prefix(1);
  if (word.empty()) return false;
  int64_t magnitude = 0;
  for (char c : word) {
    if (c < '0' || c > '9') return false;
    magnitude = std::min(magnitude * 10 + (c - '0'), kLargestNumber);
  }
  value = negative ? -magnitude : magnitude;
  return true;
}

int32_t clampToInt(int64_t value) { return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }

// --- output ----------------------------------------------------------------

void send(const char* text) { outputAsIs(text); }

// A text too long for the line is cut, and the line still ends.
void sendInfoString(std::string_view first, std::string_view second = "") {
  char line[kOutputLineSize];
  const int length = std::snprintf(line, sizeof line, "info string %.*s%.*s\n", int(first.size()), first.data(),
                                   int(second.size()), second.data());
  if (length >= int(sizeof line)) std::strcpy(line + sizeof line - 2, "\n");
  send(line);
}

// Under UCI a GUI reads every line: what the rest of the engine writes (table
// reports, notices) goes out as "info string" lines, blank lines left out.
void writeAsInfoStrings(const char* text) {
  while (*text) {
    const size_t length = std::strcspn(text, "\r\n");
    const std::string_view line = trimmed(std::string_view(text, length));
    if (!line.empty()) sendInfoString(line);
    text += length;
    if (*text) text++;
  }
}

// The styles as a combo option, the one in force its default.
std::string styleOption() {
  std::string line = std::string("option name Style type combo default ") + engine().style().name();
  for (const Style* style : styles()) line += std::string(" var ") + style->name();
  return line + "\n";
}

void sendHandshake() {
  char id[128], hash[128], threads[96], overhead[96], evalFile[kLineSize + 64], lines[96], skill[96];
  std::snprintf(id, sizeof id, "id name Tarnwick %s\n", kVersionLabel);
  std::snprintf(hash, sizeof hash, "option name Hash type spin default %u min %d max %d\n",
                unsigned(2 * sizeof(TransSlot) * engine().table.entries / kMegabyte), kHashMinMegabytes,
                kHashMaxMegabytes);
  std::snprintf(threads, sizeof threads, "option name Threads type spin default %d min 1 max %d\n",
                engine().threads.threads(), kMaxSearchThreads);
  std::snprintf(overhead, sizeof overhead, "option name Move Overhead type spin default %d min 0 max %d\n",
                kDefaultMoveOverheadMs, kMaxMoveOverheadMs);
  const std::string style = styleOption();
  std::snprintf(evalFile, sizeof evalFile, "option name EvalFile type string default %s\n",
                engine().settings.networks->name);
  std::snprintf(lines, sizeof lines, "option name MultiPV type spin default %d min 1 max %d\n", searchChoices().lines,
                kMaxLines);
  std::snprintf(skill, sizeof skill, "option name Skill Level type spin default %d min 0 max %d\n",
                searchChoices().skill, kFullSkill);
  // One text a line, so that the log marks each of them.
  for (const char* line : {static_cast<const char*>(id), "id author the Tarnwick developers\n",
                           "option name UCI_Variant type combo default crazyhouse var crazyhouse var bughouse\n",
                           static_cast<const char*>(hash), "option name Ponder type check default false\n",
                           "option name Clear Hash type button\n", static_cast<const char*>(threads), style.c_str(),
                           static_cast<const char*>(overhead), static_cast<const char*>(evalFile),
                           static_cast<const char*>(lines), static_cast<const char*>(skill), "uciok\n"})
    send(line);
}

// --- thinking output -------------------------------------------------------

void appendScore(std::string& line, int score) {
  char text[32];
  if (score > kMateBand || score < -kMateBand)
    std::snprintf(text, sizeof text, " score mate %d", movesToMate(score));
  else
    std::snprintf(text, sizeof text, " score cp %d", score);
  line += text;
}

// The plies the iteration under way looks ahead, in the style it is searched in.
int reportedDepth() {
  const Worker& w = engine().mainWorker();
  return (w.style ? *w.style : engine().style()).iterationPlies(w.control.iteration);
}
int64_t nodesSearched() { return searchedNodes(engine().mainWorker()); }
int msSinceGo() { return nowMs() - uci().go.receivedMs; }

// The line shown with a result: the root line when it begins with the
// result's move, else the move alone.
struct ShownLine {
  const Move* moves;
  int length;
};
ShownLine shownLine(const SearchResult& result) {
  const Worker& w = engine().mainWorker();
  if (w.pvLength[0] > 0 && w.pvTable[0][0] == result.move) return {w.pvTable[0], w.pvLength[0]};
  return {&result.move, 1};
}

void appendLine(std::string& line, const ShownLine& shown) {
  line += " pv";
  char move[8];
  for (int i = 0; i < shown.length && isMove(shown.moves[i]); i++) {
    moveToUciText(shown.moves[i], move);
    line += ' ';
    line += move;
  }
}

// The line's text is kept in a buffer of fixed capacity: nothing is allocated while the search runs.
std::string& lineBuffer() {
  static std::string line = [] {
    std::string text;
    text.reserve(kOutputLineSize);
    return text;
  }();
  line.clear();
  return line;
}

// An info line: in full (seldepth, nps, hashfull) for a completed
// iteration; lineNumber is the line's "multipv" of several, 0 for one.
void sendInfoLine(int score, const ShownLine& shown, bool full, int lineNumber) {
  std::string& line = lineBuffer();
  char text[160];
  const int depth = reportedDepth(), time = msSinceGo();
  std::snprintf(text, sizeof text, "info depth %d", depth);
  line += text;
  if (full) {
    std::snprintf(text, sizeof text, " seldepth %d", int(engine().mainWorker().root.selDepth));
    line += text;
  }
  if (lineNumber > 0) {
    std::snprintf(text, sizeof text, " multipv %d", lineNumber);
    line += text;
  }
  appendScore(line, shownScore(engine().mainWorker(), score, shown.moves, shown.length));
  const int64_t nodes = nodesSearched();
  if (full) {
    std::snprintf(text, sizeof text, " nodes %lld nps %lld time %d hashfull %d", static_cast<long long>(nodes),
                  static_cast<long long>(nodes * 1000 / std::max(time, 1)), time, tablePermilleFull(engine().table));
  } else {
    std::snprintf(text, sizeof text, " nodes %lld time %d", static_cast<long long>(nodes), time);
  }
  line += text;
  appendLine(line, shown);
  line += '\n';
  send(line.c_str());
}

void sendInfo(const SearchResult& result, bool full) {
  sendInfoLine(result.score, shownLine(result), full, 0);
  uci().lastReportedMove = result.move;
}

// A search of several lines reports each of them, best first, once its iteration is done.
void sendLines(const SearchResult& result) {
  const RootState& root = engine().mainWorker().root;
  for (int k = 0; k < root.lineCount; k++)
    sendInfoLine(root.lines[k].score, {root.lines[k].moves, root.lines[k].length}, true, k + 1);
  uci().lastReportedMove = result.move;
}

// The search's reports as info lines: a changed best move in short, every
// iteration in full. An infinite or ponder search that has gone as deep as
// it may waits for "stop" (or "ponderhit") before it ends.
class UciReport final : public SearchListener {
 public:
  void bestLineChanged(Worker&, const SearchResult& result) override {
    if (result.move != uci().lastReportedMove) sendInfo(result, false);
  }
  void iterationDone(Worker& w, const SearchResult& result) override {
    if (w.root.lineCount > 1)
      sendLines(result);
    else
      sendInfo(result, true);
  }
  void searchEnded(Worker& w, const SearchResult&, bool limitReached) override {
    if (!w.limits.analysis() || !limitReached) return;
    w.control.stopSearch = 0;
    while (!w.control.stopSearch && w.limits.analysis() && waitForInput()) {
    }
  }
};

UciReport& uciReport() {
  static UciReport report;
  return report;
}

// --- options ---------------------------------------------------------------

void startUciGame() { startNewGame(uci().crazyhouse ? "crazyhouse" : "bughouse"); }

void chooseVariant(std::string_view value) {
  if (sameIgnoringCase(value, "crazyhouse") || sameIgnoringCase(value, "bughouse")) {
    uci().crazyhouse = sameIgnoringCase(value, "crazyhouse");
    return startUciGame();
  }
  sendInfoString("Unknown UCI_Variant (crazyhouse or bughouse): ", value);
}

// A spin option's value: a whole number within its bounds, or else an info
// string that names the option's range.
bool readSpin(std::string_view value, int64_t least, int64_t most, const char* what, int64_t& number) {
  if (readInteger(value, number) && number >= least && number <= most) return true;
  char text[96];
  std::snprintf(text, sizeof text, "%s from %lld to %lld: ", what, static_cast<long long>(least),
                static_cast<long long>(most));
  sendInfoString(text, value);
  return false;
}

void setHash(std::string_view value) {
  int64_t megabytes = 0;
  if (readSpin(value, kHashMinMegabytes, kHashMaxMegabytes, "Hash must be a number of megabytes", megabytes))
    output(engine().resizeTablesToMegabytes(int32_t(megabytes)).c_str());
}

// Whether the interface may send "go ponder": the engine's time use is the
// same either way, and it never ponders on its own under UCI.
void setPonder(std::string_view value) {
  if (!sameIgnoringCase(value, "true") && !sameIgnoringCase(value, "false"))
    sendInfoString("Ponder must be true or false: ", value);
}

void clearHash(std::string_view) { clearTrans(engine().table); }

void setThreads(std::string_view value) {
  int64_t threads = 0;
  if (readSpin(value, 1, kMaxSearchThreads, "Threads must be a number", threads))
    outputUnlessEmpty(engine().setThreads(int(threads)));
}

void setMultiPv(std::string_view value) {
  int64_t lines = 0;
  if (readSpin(value, 1, kMaxLines, "MultiPV must be a number", lines)) searchChoices().lines = int32_t(lines);
}

void setSkillLevel(std::string_view value) {
  int64_t level = 0;
  if (readSpin(value, 0, kFullSkill, "Skill Level must be a number", level)) searchChoices().skill = int32_t(level);
}

void setMoveOverhead(std::string_view value) {
  int64_t ms = 0;
  if (readSpin(value, 0, kMaxMoveOverheadMs, "Move Overhead must be a number of milliseconds", ms))
    uci().moveOverheadMs = int32_t(ms);
}

// "Style must be classic or strong: ", with every style's name.
std::string styleOptionError() {
  std::string text = "Style must be ";
  for (const Style* style : styles()) {
    if (style != styles().front()) text += style == styles().back() ? " or " : ", ";
    text += style->name();
  }
  return text + ": ";
}

void setStyle(std::string_view value) {
  char name[16];
  std::snprintf(name, sizeof name, "%.*s", int(value.size()), value.data());
  if (value.size() >= sizeof name || !engine().chooseStyle(name)) sendInfoString(styleOptionError().c_str(), value);
}

void setEvalFile(std::string_view value) {
  char name[kLineSize], message[2 * kLineSize];
  if (value.empty() || value.size() >= sizeof name)
    return sendInfoString("EvalFile must name a file, default or none: ", value);
  std::snprintf(name, sizeof name, "%.*s", int(value.size()), value.data());
  switchNetwork(name, message, sizeof message);
  sendInfoString(message);
}

struct Option {
  const char* name;
  void (*set)(std::string_view value);
};
constexpr Option kOptions[] = {
    {"UCI_Variant", chooseVariant},     {"Hash", setHash},         {"Ponder", setPonder},
    {"Clear Hash", clearHash},          {"Style", setStyle},       {"Threads", setThreads},
    {"Move Overhead", setMoveOverhead}, {"EvalFile", setEvalFile}, {"MultiPV", setMultiPv},
    {"Skill Level", setSkillLevel},
};

// "setoption name NAME [value VALUE]": a name may have several words.
void setOption(Words words) {
  const std::string_view given = words.rest();
  if (!sameIgnoringCase(words.next(), "name")) return sendInfoString("setoption needs a name: ", given);
  char name[kOutputLineSize / 2] = "";
  std::string_view value;
  for (std::string_view word = words.next(); !word.empty(); word = words.next()) {
    if (sameIgnoringCase(word, "value")) {
      value = words.rest();
      break;
    }
    const size_t length = std::strlen(name);
    std::snprintf(name + length, sizeof name - length, "%s%.*s", length ? " " : "", int(word.size()), word.data());
  }
  for (const Option& option : kOptions)
    if (sameIgnoringCase(name, option.name)) return option.set(value);
  sendInfoString("Unknown option: ", name);
}

// --- position --------------------------------------------------------------

// The game record follows the position's ply, as it would have followed the game.
void ageTablesAsTheGame() { engine().table.marks.ageCounter = engine().game.board.ply % 8; }

// Plays the moves on the game record up to the first one it refuses.
void playMoves(Words words) {
  for (std::string_view word = words.next(); !word.empty(); word = words.next())
    if (playMove(engine(), parseUciMove(engine().game.board, word), 0) != 0)
      return sendInfoString("Illegal move, the position stops before it: ", word);
}

// "position startpos|fen FEN [moves M...]". A refused FEN leaves the position as it was.
void setPosition(Words words) {
  const std::string_view kind = words.next();
  std::string_view rest = words.rest();
  const size_t movesAt = rest.find("moves");
  const std::string_view fen = trimmed(rest.substr(0, movesAt));
  const std::string_view moves = movesAt == std::string_view::npos ? "" : rest.substr(movesAt + 5);
  if (kind == "startpos") {
    if (!fen.empty()) return sendInfoString("Unexpected words after startpos: ", fen);
    std::string reason;
    setUpPosition(engine(), kInitialFen, &reason);
  } else if (kind == "fen") {
    std::string reason;
    if (!setUpPosition(engine(), std::string(fen), &reason))
      return sendInfoString("Refused position (" + reason + "): ", fen);
  } else {
    return sendInfoString("position needs startpos or fen: ", kind);
  }
  playMoves(Words{moves});
  ageTablesAsTheGame();
}

// --- go ----------------------------------------------------------------------

// "go perft N": the count of the position's move tree N plies deep, on a copy of it.
void countMoveTree(Words words) {
  int64_t depth = 0;
  if (!readInteger(words.next(), depth) || depth < 1 || depth > kDeepestPerft) {
    char text[64];
    std::snprintf(text, sizeof text, "go perft needs a depth from 1 to %d", kDeepestPerft);
    return sendInfoString(text);
  }
  copyBoard(engine().game.board, engine().mainWorker().board);
  char text[64];
  std::snprintf(text, sizeof text, "Nodes searched: %llu\n",
                static_cast<unsigned long long>(uci().countLeaves(engine().mainWorker().board, int(depth))));
  send(text);
}

// The words of "go" that a number follows. The moves to go are read and left
// to the clock's rule, which keeps fifty moves' time or more in reserve.
constexpr std::string_view kGoNumbers[] = {"wtime",    "btime", "winc",  "binc", "movestogo",
                                           "movetime", "depth", "nodes", "mate"};

bool isGoWord(std::string_view word) {
  return word == "infinite" || word == "ponder" || word == "searchmoves" ||
         std::find(std::begin(kGoNumbers), std::end(kGoNumbers), word) != std::end(kGoNumbers);
}

// "searchmoves M ...": the moves up to the next word of "go"; a word that is
// no legal move of the position is reported and left out.
void readSearchMoves(Words& words, GoRequest& go) {
  for (Words ahead = words;; ahead = words) {
    const std::string_view word = ahead.next();
    if (word.empty() || isGoWord(word)) return;
    words = ahead;
    const Move move = parseUciMove(engine().game.board, word);
    if (!isLegalMove(engine().game.board, move)) {
      sendInfoString("go searchmoves: not a legal move here: ", word);
      continue;
    }
    Move* const end = go.rootMoves + go.rootMoveCount;
    if (std::find(go.rootMoves, end, move) == end) go.rootMoves[go.rootMoveCount++] = move;
  }
}

// Reads "go"'s words; an unknown word or a word without its number is reported and skipped.
GoRequest readGo(Words words) {
  GoRequest go;
  go.receivedMs = nowMs();
  for (std::string_view word = words.next(); !word.empty(); word = words.next()) {
    if (word == "infinite") {
      go.infinite = true;
      continue;
    }
    if (word == "ponder") {
      go.ponder = true;
      continue;
    }
    if (word == "searchmoves") {
      readSearchMoves(words, go);
      continue;
    }
    if (std::find(std::begin(kGoNumbers), std::end(kGoNumbers), word) == std::end(kGoNumbers)) {
      sendInfoString("go: unknown word ", word);
      continue;
    }
    int64_t value = 0;
    if (!readInteger(words.next(), value)) {
      sendInfoString("go: a number must follow ", word);
      continue;
    }
    if (word == "wtime")
      go.clock[kWhite] = int32_t(std::clamp<int64_t>(value, 0, kLongestClockMs));
    else if (word == "btime")
      go.clock[kBlack] = int32_t(std::clamp<int64_t>(value, 0, kLongestClockMs));
    else if (word == "winc")
      go.increment[kWhite] = std::max(0, clampToInt(value));
    else if (word == "binc")
      go.increment[kBlack] = std::max(0, clampToInt(value));
    else if (word == "movetime")
      go.moveTimeMs = std::max(0, clampToInt(value));
    else if (word == "depth")
      go.depth = std::clamp<int32_t>(clampToInt(value), 0, kIterationLimit - 3);
    else if (word == "nodes")
      go.nodes = std::max<int64_t>(0, value);
    else if (word == "mate" && value < 1)
      sendInfoString("go: mate needs a number of moves from 1: ", std::to_string(value));
    else if (word == "mate")
      go.mateMoves = clampToInt(value);
  }
  return go;
}

// The clocks go to the game, the engine playing the side to move.
void takeClocks(const GoRequest& go) {
  // A clock that is not given is taken to show what the other one does;
  // without either, the clocks set no limit.
  for (Color color : kColors) {
    const int32_t given = go.clock[color] >= 0 ? go.clock[color] : go.clock[otherColor(color)];
    engine().game.clock.clock[color] = given >= 0 ? std::max(0, given - uci().moveOverheadMs) : kLongestClockMs;
  }
  engine().game.clock.engineColor = engine().game.board.sideToMove;
  engine().game.clock.turnStartTime = go.receivedMs;
}

// The first iteration of the style that looks this many plies ahead.
int firstIterationOfPlies(const Style& style, int plies) {
  int iteration = 1;
  while (style.iterationPlies(iteration) < plies) iteration++;
  return iteration;
}

// The search's limits: a depth, a time per move, the side's increment; a
// search without any limit (or an infinite or ponder one) runs as an
// analysis until "stop".
SearchLimits limitsOf(const GoRequest& go) {
  SearchLimits limits;
  const Color side = engine().game.board.sideToMove;
  limits.moveTimeMs = go.moveTimeMs;
  limits.incrementMs = go.increment[side];
  limits.nodes = go.nodes;
  const bool timeLimited = go.clock[side] >= 0 || go.moveTimeMs > 0;
  if (go.depth > 0)
    limits.depth = firstIterationOfPlies(engine().style(), go.depth) + 1;  // the search stops before this one
  else if ((go.nodes > 0 || go.mateMoves > 0) && !timeLimited)
    limits.depth = kIterationLimit;
  const bool unlimited = !timeLimited && go.depth == 0 && go.nodes == 0 && go.mateMoves == 0;
  limits.infinite = go.infinite || unlimited;
  limits.ponder = go.ponder;
  limits.mateMoves = go.mateMoves;
  limits.rootMoveCount = go.rootMoveCount;
  std::copy(go.rootMoves, go.rootMoves + go.rootMoveCount, limits.rootMoves);
  limits.lines = searchChoices().lines;
  limits.skill = searchChoices().skill;
  return limits;
}

void sendBestMove(const SearchResult& result) {
  char move[8], ponder[8], text[48];
  moveToUciText(result.move, move);
  const bool hasReply = engine().mainWorker().pvLength[0] >= 2 && engine().mainWorker().pvTable[0][0] == result.move &&
                        isMove(engine().mainWorker().pvTable[0][1]);
  if (hasReply) moveToUciText(engine().mainWorker().pvTable[0][1], ponder);
  std::snprintf(text, sizeof text, hasReply ? "bestmove %s ponder %s\n" : "bestmove %s\n", move, ponder);
  send(text);
}

bool hasLegalMove() {
  Move moves[kMaxMoves];
  return generateLegalMoves(engine().game.board, moves) > 0;
}

void runGo() {
  uci().goPending = false;
  uci().searching = true;
  uci().lastReportedMove = kNoMove;
  takeClocks(uci().go);
  const SearchLimits limits = limitsOf(uci().go);
  uci().waitingForStop = limits.analysis() && !uci().stopRequested;  // "stop" may have come with the "go"
  SearchResult result{kNoMove, -kInfinity};
  if (hasLegalMove()) {
    engine().mainWorker().pvLength[0] = 0;
    decideWithoutPartner(engine(), limits, result);
  }
  while (uci().waitingForStop) pollInputAfterPause();
  // The only legal move, or a search stopped before it had scored a move,
  // comes without an iteration: its line shows the move's evaluation.
  if (uci().lastReportedMove == kNoMove && isMove(result.move)) sendInfo(result, true);
  uci().searching = false;
  uci().stopRequested = false;
  sendBestMove(result);
}

// "ponderhit": the move pondered on was played, and the engine's clock runs
// from now; the search goes on under the budget of the clock "go ponder" gave.
void ponderHit() {
  if (!uci().go.ponder) return;
  if (uci().goPending) {  // it came with the "go": a normal search from now
    uci().go.ponder = false;
    uci().go.receivedMs = nowMs();
    return;
  }
  if (!uci().searching || !uci().waitingForStop) return;
  uci().waitingForStop = false;
  Worker& w = engine().mainWorker();
  w.limits.infinite = w.limits.ponder = false;
  engine().game.clock.turnStartTime = nowMs();
  allocateTime(w);
}

void stop() {
  if (!uci().searching && !uci().goPending) return;
  uci().stopRequested = true;
  uci().waitingForStop = false;
  requestStop();
}

// A stop that came before the search began is noticed at the polls.
void watchPoll() {
  if (uci().stopRequested && uci().searching) requestStop();
}

// --- lines -------------------------------------------------------------------

struct UciCommand {
  const char* name;
  void (*run)(Words words);
  bool needsIdle;  // carried out only between searches
};
constexpr UciCommand kUciCommands[] = {
    {"uci", [](Words) { sendHandshake(); }, false},
    {"isready", [](Words) { send("readyok\n"); }, false},
    {"debug", [](Words) {}, false},
    {"register", [](Words) {}, false},
    {"stop", [](Words) { stop(); }, false},
    {"ponderhit", [](Words) { ponderHit(); }, false},
    {"quit", [](Words) { requestQuit(); }, false},
    {"setoption", setOption, true},
    {"ucinewgame", [](Words) { startUciGame(); }, true},
    {"position", setPosition, true},
    {"go",
     [](Words words) {
       if (Words perft = words; perft.next() == "perft") return countMoveTree(perft);
       uci().go = readGo(words);
       uci().stopRequested = false;
       uci().goPending = true;
     },
     true},
};

const UciCommand* commandOf(Words& words) {
  const std::string_view word = words.next();
  for (const UciCommand& command : kUciCommands)
    if (word == command.name) return &command;
  return nullptr;
}

void takeUciLine(const char* line) {
  Words words{line};
  if (const UciCommand* command = commandOf(words)) return command->run(words);
  if (!trimmed(line).empty()) sendInfoString("Unknown command: ", trimmed(line));
}

// A line that needs the engine idle ("position", "go", ...) and comes during
// a search, or with a "go" not yet begun, ends that search; the console
// keeps it, and every line after it, until the best move has been given.
bool waitsForIdle(const char* line) {
  if (!uci().searching && !uci().goPending) return false;
  Words words{line};
  const UciCommand* command = commandOf(words);
  if (!command || !command->needsIdle) return false;
  stop();
  return true;
}

// A "go" taken with the "quit" is carried out first: the engine ends after its best move.
[[noreturn]] void runUciLoop() {
  for (;;) {
    if (uci().goPending)
      runGo();
    else if (quitRequested())
      quitEngine();
    else
      pollInputAfterPause();
  }
}

[[noreturn]] void enterUci() {
  useConsoleProtocol({takeUciLine, watchPoll, writeAsInfoStrings, kLongestInputLine, stop, waitsForIdle});
  engine().mainWorker().listener = &uciReport();
  uci().crazyhouse = engine().game.board.crazyhouse;
  sendHandshake();
  runUciLoop();
}

bool isUciLine(const char* line) { return trimmed(line) == "uci"; }

void takeFirstLine(const char* line) {
  useConsoleProtocol(kCommandProtocol);
  if (isUciLine(line) && !engine().modes.gameInProgress) enterUci();
  interpretCommand(line);
}

}  // namespace

void offerUci(LeafCounter countLeaves) {
  uci().countLeaves = countLeaves;
  ConsoleProtocol firstLine = kCommandProtocol;
  firstLine.takeLine = takeFirstLine;
  useConsoleProtocol(firstLine);
}

void moveToUciText(Move move, char* buffer) {
  if (isMove(move)) moveToText(move, buffer);
  if (!isMove(move) || !buffer[0]) return (void)std::snprintf(buffer, 6, "0000");
  if (!isDrop(move) && promotionPiece(move)) buffer[4] = char(std::tolower(static_cast<unsigned char>(buffer[4])));
}

Move parseUciMove(const Board& board, std::string_view text) {
  char word[8];
  if (text.size() < 4 || text.size() > 5) return kNoMove;
  std::snprintf(word, sizeof word, "%.*s", int(text.size()), text.data());
  return parseCoordinateMove(board, word);
}
