#include "front/commands.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "decision/bughouse.h"
#include "decision/engine.h"
#include "decision/gamerecord.h"
#include "eval/network.h"
#include "eval/weights.h"
#include "front/config.h"
#include "front/console.h"
#include "front/edit.h"
#include "front/movetext.h"
#include "front/partner.h"
#include "front/startup.h"
#include "front/state.h"
#include "front/thinking.h"
#include "movegen/legal.h"
#include "position/game.h"
#include "position/makemove.h"
#include "position/placement.h"
#include "search/control.h"
#include "search/learnfile.h"
#include "search/records.h"
#include "search/root.h"
#include "search/strong_state.h"
#include "search/style.h"
#include "search/threads.h"
#include "search/trans.h"

namespace {

// A line is split into at most five words; missing words are empty and
// words beyond the fifth are ignored. A word longer than its buffer is cut.
constexpr int kWordCount = 5;
struct Words {
  const char* line;
  char word[kWordCount][kLineSize];
};

bool isBlank(char c) { return std::isspace(static_cast<unsigned char>(c)); }

void splitWords(const char* line, Words& words) {
  words.line = line;
  for (auto& word : words.word) {
    while (isBlank(*line)) line++;
    int length = 0;
    for (; *line && !isBlank(*line); line++)
      if (length < kLineSize - 1) word[length++] = *line;
    word[length] = '\0';
  }
}

}  // namespace

// The leading digits of the text with an optional sign, like atoi, but a
// value beyond the int range gives the nearest end of the range.
int32_t readNumber(const char* text) {
  const bool negative = *text == '-';
  if (*text == '-' || *text == '+') text++;
  int64_t value = 0;
  for (; *text >= '0' && *text <= '9'; text++) value = std::min(value * 10 + (*text - '0'), int64_t(INT32_MAX) + 1);
  return int32_t(std::clamp(negative ? -value : value, int64_t(INT32_MIN), int64_t(INT32_MAX)));
}

// The interface counts centiseconds, the Board milliseconds; a negative time
// is none left, and a clock beyond the longest is the longest.
int32_t clockFromCentiseconds(int32_t centiseconds) {
  return int32_t(std::clamp(int64_t(centiseconds) * 10, int64_t(0), int64_t(kLongestClockMs)));
}

namespace {

int32_t argument(const Words& words, int index = 1) { return readNumber(words.word[index]); }

// Search and evaluation parameters are summed and multiplied in int
// arithmetic over whole trees and boards; beyond this bound (far beyond any
// useful setting) those sums could overflow, so a larger value counts as the bound.
constexpr int32_t kParameterLimit = 10000;
int32_t parameter(const Words& words) { return std::clamp(argument(words), -kParameterLimit, kParameterLimit); }

// What the configuration sets stays set under every personality.
void setParameter(int32_t& field, int32_t value) {
  field = value;
  noteParameterSet(field);
}

void writeLine(const char* format, const char* first, const char* second = "") {
  char text[3 * kLineSize];
  std::snprintf(text, sizeof text, format, first, second);
  output(text);
}

void illegalMove(const Words& words) { writeLine("Illegal move: %s\n", words.line); }

// An interface names the variant right after "new"; one that does not (it
// did not recognise the variant a server announced) plays normal chess. The
// first line of that game hears why the engine will not play it, once, and
// so does the partner waiting on the other board.
void noteGameWithoutVariant() {
  if (!protocol().variantAwaited) return;
  protocol().variantAwaited = false;
  output("tellusererror This game has no variant: Tarnwick plays only crazyhouse and bughouse\n");
  if (engine().modes.partnerPresent)
    output(
        "tellics ptell My interface started this game without its variant, so I cannot play it: I play only "
        "crazyhouse and bughouse\n");
}

// The game's position has changed: a running search stops, and an analysis
// goes on with the side now to move.
void positionChanged() {
  requestStop();
  if (engine().modes.analyzeMode) engine().game.clock.engineColor = engine().game.board.sideToMove;
}

// A line whose first word is no command. A version-2 interface reads
// "Illegal move" as the refusal of the move it sent last, so there a line
// that is not even written like a move is answered as an unknown command.
void playMoveLine(const Words& words) {
  if (protocol().version >= 2 && !looksLikeMove(words.word[0]))
    return writeLine("Error (unknown command): %s\n", words.line);
  if (!protocol().editing) noteGameWithoutVariant();
  if (!engine().modes.gameInProgress || protocol().editing) return illegalMove(words);
  const Move move = parseMove(engine().game.board, words.word[0]);
  if (!isLegalMove(engine().game.board, move)) return illegalMove(words);
  if (engine().game.board.sideToMove == engine().game.clock.engineColor && !engine().modes.forceMode &&
      !engine().modes.analyzeMode)
    output("It is not your move\n");
  if (playMove(engine(), move, 0) != 0) return;  // the record is full; it has said so
  positionChanged();
}

// The spin options of the features: a whole number within the bounds.
struct SpinOption {
  const char* name;
  int32_t least, most;
  int32_t SearchChoices::*value;
};
const SpinOption kSpinOptions[] = {
    {"MultiPV", 1, kMaxLines, &SearchChoices::lines},
    {"Skill Level", 0, kFullSkill, &SearchChoices::skill},
};

bool isWholeNumber(const char* text) {
  if (*text == '-') text++;
  return *text && std::strspn(text, "0123456789") == std::strlen(text);
}

void setSpinOption(const SpinOption& option, const char* value) {
  const int32_t number = readNumber(value);
  if (isWholeNumber(value) && number >= option.least && number <= option.most) {
    searchChoices().*option.value = number;
    return;
  }
  char text[3 * kLineSize];
  std::snprintf(text, sizeof text, "Error (%s must be a number from %d to %d): %s\n", option.name, option.least,
                option.most, value);
  output(text);
}

void announceSpinOptions() {
  for (const SpinOption& option : kSpinOptions) {
    char text[128];
    std::snprintf(text, sizeof text, "feature option=\"%s -spin %d %d %d\"\n", option.name,
                  searchChoices().*option.value, option.least, option.most);
    output(text);
  }
}

// The styles as the option of the features, the one in force marked.
void announceStyleOption() {
  std::string line = "feature option=\"Style -combo";
  for (const Style* style : styles()) {
    line += style == styles().front() ? " " : " /// ";
    if (style == &engine().style()) line += '*';
    line += style->name();
  }
  output((line + "\"\n").c_str());
}

// "protover N": from version 2 on, the interface learns at once what the
// engine does beyond version 1, and the thinking lines take the standard form.
void negotiateProtocol(const Words& words) {
  const int32_t version = argument(words);
  if (version < 2) return;
  protocol().version = version;
  thinkingOutput().standard = 1;
  announceStyleOption();
  writeLine("feature option=\"EvalFile -file %s\"\n", engine().settings.networks->name);
  announceSpinOptions();
  writeLine(
      "feature myname=\"Tarnwick %s\" variants=\"crazyhouse,bughouse\" setboard=1 ping=1 analyze=1 colors=1 "
      "usermove=0 sigint=0 sigterm=1 reuse=1 draw=0 time=1 memory=1 smp=1 done=1\n",
      kVersionLabel);
}

void writePong(int32_t number) {
  char text[32];
  std::snprintf(text, sizeof text, "pong %d\n", number);
  output(text);
}

bool engineIsToMove() {
  return engine().modes.gameInProgress && !engine().modes.forceMode && !engine().modes.analyzeMode &&
         engine().game.board.sideToMove == engine().game.clock.engineColor;
}

// Every earlier line has been carried out when a ping is taken. While the
// engine is to move the answer waits until it has moved (the pongs keep
// their order); pondering and analysis are no reason to wait.
void answerPing(const Words& words) {
  if (!engineIsToMove() && protocol().deferredPongCount == 0) return writePong(argument(words));
  if (protocol().deferredPongCount == ProtocolState::kMaxDeferredPongs)
    return writeLine("Error (too many pings waiting for the move): %s\n", words.line);
  protocol().deferredPongs[protocol().deferredPongCount++] = argument(words);
}

void writeDeferredPongs() {
  for (int i = 0; i < protocol().deferredPongCount; i++) writePong(protocol().deferredPongs[i]);
  protocol().deferredPongCount = 0;
}

// The text after the command word, e.g. the whole FEN of "setboard".
const char* restOfLine(const Words& words) {
  const char* rest = words.line;
  while (isBlank(*rest)) rest++;
  while (*rest && !isBlank(*rest)) rest++;
  while (isBlank(*rest)) rest++;
  return rest;
}

void setUpFromText(const std::string& fen) {
  std::string reason;
  if (!setUpPosition(engine(), fen, &reason))
    return writeLine("tellusererror Illegal position (%s): %s\n", reason.c_str(), fen.c_str());
  positionChanged();
}

void setBoard(const Words& words) { setUpFromText(restOfLine(words)); }

// "exit" leaves analysis, in force mode; outside analysis it ends the engine.
void leaveAnalysisOrQuit(const Words&) {
  if (!engine().modes.analyzeMode) return requestQuit();
  engine().modes.analyzeMode = 0;
  engine().modes.forceMode = 1;
  requestStop();
}

void analyze(const Words&) {
  engine().modes.forceMode = 0;
  engine().modes.analyzeMode = 1;
  positionChanged();
}

// Seconds as the interface writes them ("0.5", "10"), in milliseconds
// within 0 and a day; anything else is 0.
int32_t secondsToMs(const char* text) {
  char* end = nullptr;
  const double seconds = std::strtod(text, &end);
  if (end == text || !(seconds > 0)) return 0;
  return int32_t(std::min(seconds, 86400.0) * 1000);
}

// "level MPS BASE INC": the clocks come with "time" and "otim"; the budget
// needs the moves until the clock is refilled and the increment.
void setLevel(const Words& words) {
  timeControl().movesPerSession = std::clamp(argument(words), 0, 10000);
  timeControl().incrementMs = secondsToMs(words.word[3]);
}

void setStyle(const char* name) {
  if (!engine().chooseStyle(name)) writeLine("Error (unknown style): %s\n", name);
}

}  // namespace

bool switchNetwork(const char* name, char* message, size_t size) {
  if (!chooseNetwork(*engine().settings.networks, name, message, size)) return false;
  forgetStrongAccumulators(engine().mainWorker().network);
  return true;
}

namespace {

// "evalfile PATH|default|none": the strong style's network, from a file, the
// built-in one or none (its hand-made evaluation).
void setNetwork(const char* name) {
  if (!*name) return output("Error (evalfile needs a file, default or none)\n");
  char message[2 * kLineSize];
  switchNetwork(name, message, sizeof message);
  writeLine("%s\n", message);
}

bool isOption(const char* rest, const char* equals, const char* name) {
  return size_t(equals - rest) == std::strlen(name) && std::strncmp(rest, name, size_t(equals - rest)) == 0;
}

// "option NAME=VALUE", as an interface sends the options of the features.
void setOption(const Words& words) {
  const char* rest = restOfLine(words);
  const char* equals = std::strchr(rest, '=');
  if (!equals) return writeLine("Error (unknown option): %s\n", rest);
  if (isOption(rest, equals, "Style")) return setStyle(equals + 1);
  if (isOption(rest, equals, "EvalFile")) return setNetwork(equals + 1);
  for (const SpinOption& option : kSpinOptions)
    if (isOption(rest, equals, option.name)) return setSpinOption(option, equals + 1);
  writeLine("Error (unknown option): %s\n", rest);
}

// "st N": every move takes at most N seconds.
void setMoveTime(const Words& words) {
  timeControl().moveTimeMs = std::clamp(argument(words), 0, INT32_MAX / 1000) * 1000;
}

// "." asks for the analysis status line; an interface of protocol 2 reads it
// in its own form.
void showStatus(const Words&) {
  if (!engine().modes.analyzeMode || !engine().modes.gameInProgress) return;
  if (protocol().version >= 2)
    consoleThinking().showStat01Line(engine().mainWorker());
  else
    consoleThinking().showStatusLine(engine().mainWorker());
}

void doNothing(const Words&) {}

// A game from the initial position: a search under way ends without a
// move, the engine plays black (or, analysing, the side to move).
void beginGame(bool crazyhouse) { engine().startNewGame(crazyhouse); }

// An interface names the variant after "new". Protocol 1 starts a game only
// with "variant" or "reset"; a version-2 interface begins every game with
// "new" (the variant then greets and chooses the personality): a new game
// of the variant in force without the depth limit of the last one.
void newGame(const Words&) {
  protocol().variantAwaited = true;
  if (protocol().version < 2) return;
  beginGame(engine().game.board.crazyhouse);
  engine().settings.search.maxDepth = 0;
}

void startLearning(const Words&) {
  engine().settings.search.learning = 1;
  outputUnlessEmpty(loadLearnFile(engine().table).told);
  output("Learning is on.\n");
}

void endGameWithResult(const Words& words) {
  learnFromResult(engine(), words.word[1]);
  engine().abandonDecision();
  engine().modes.gameInProgress = 0;
  countGameChange(engine());
}

void resign(const Words&) {
  output(engine().game.clock.engineColor == kWhite ? "1-0 {Black Resigns}\n" : "0-1 {White Resigns}\n");
  engine().modes.gameInProgress = 0;
  countGameChange(engine());
}

// An empty name ends the partnership. The server may put a bell before the
// name; the same partner again, with or without it, is not greeted again.
void changePartner(const Words& words) {
  const char* name = words.word[1];
  if (!*name) {
    registries().partnerName[0] = '\0';
    engine().modes.partnerPresent = 0;
    output("tellics set formula f4 && f2\n");
    return;
  }
  if (*name == '\a') name++;
  if (std::strcmp(name, registries().partnerName) == 0) return;
  std::snprintf(registries().partnerName, sizeof registries().partnerName, "%s", name);
  registries().partnerIsEngine = false;
  engine().modes.partnerPresent = 1;
  partnerHelp("intro");
  output("tellics set formula f4 && f1 \n");
  output("tellics unseek\n");
}

void registerPersonality(const Words& words) {
  if (registries().personalityCount == kMaxPersonalities)
    return writeLine("Ignored personality %s: 10 personalities are registered already\n", words.word[1]);
  if (!configFileReadable(words.word[1]))
    return writeLine("Ignored personality %s: no readable file of that name in DB_DIRECTORY, . or HOME\n",
                     words.word[1]);
  output("found personality\n");
  std::snprintf(registries().personalityNames[registries().personalityCount++], kLineSize, "%s", words.word[1]);
}

void resizeTables(const Words& words) { output(engine().resizeTablesToMegabytes(argument(words)).c_str()); }

// Only the first word goes on: "tellics set formula f1" passes "set".
void passToServer(const Words& words) {
  output("\ntellics ");
  output(words.word[1]);
  output("\n");
}

void setRatings(const Words& words) {
  engine().settings.search.ratingDiff =
      int32_t(std::clamp(int64_t(argument(words, 1)) - argument(words, 2), int64_t(INT32_MIN), int64_t(INT32_MAX)));
}

void setEngineClock(const Words& words) {
  noteGameWithoutVariant();
  engine().game.clock.clock[engine().game.clock.engineColor] = clockFromCentiseconds(argument(words));
}

void setOpponentClock(const Words& words) {
  noteGameWithoutVariant();
  engine().game.clock.clock[otherColor(engine().game.clock.engineColor)] = clockFromCentiseconds(argument(words));
}

// A new side to move makes the running decision pointless: its move would be
// dropped, so it ends at once instead of using up its budget.
void takeColors(Color sideToMove, Color engineColor) {
  setSideToMove(engine().game.board, sideToMove);
  engine().game.clock.engineColor = engineColor;
  if (engine().modes.analyzeMode) return positionChanged();
  if (engine().modes.gameInProgress) engine().abandonDecision();
}

void engineTakesBlack(const Words&) { takeColors(kWhite, kBlack); }
void engineTakesWhite(const Words&) { takeColors(kBlack, kWhite); }

void go(const Words&) {
  noteGameWithoutVariant();
  if (!engine().modes.gameInProgress) return;
  engine().modes.forceMode = 0;
  engine().modes.analyzeMode = 0;
  engine().game.clock.engineColor = engine().game.board.sideToMove;
  stampTurnStart(engine().game.clock);
  engine().restartSearch();
}

void undo(const Words&) {
  if (takeBackMove(engine()) != 0) output("Cannot undo move\n");
  positionChanged();
}

void removeTwoMoves(const Words&) {
  if (engine().game.board.ply < 3) return output("Cannot remove last move\n");
  takeBackMove(engine());
  takeBackMove(engine());
  requestStop();
}

// In a game the engine's own search, a sitting one too, ends at once
// without a move; the table is cleared as for a new search. A version-2
// interface ends analysis with "exit"; one that sends "force" while
// analysing (before it sets up the next position) wants the analysis to go on.
void force(const Words&) {
  if (engine().modes.analyzeMode && protocol().version >= 2) return;
  engine().modes.forceMode = 1;
  if (engine().modes.gameInProgress && engine().modes.analyzeMode) {
    requestStop();
  } else if (engine().modes.gameInProgress) {
    engine().mainWorker().control.stopSearch = 1;
    engine().mainWorker().control.moveNow = 1;
    engine().mainWorker().control.searchAgain = 0;
    clearTrans(engine().table);
  }
  engine().modes.analyzeMode = 0;
}

// A running search goes on with the side not to move holding an extra pawn
// and knight, as the decision assumes for the opponent in bughouse.
void addAssumedPiece(Color color, PieceCode piece) {
  addToHandDuringSearch(engine().mainWorker(), color, piece);
  forgetStrongAccumulators(engine().mainWorker().network);
}

void takeHoldings(const Words& words) {
  if (engine().game.board.crazyhouse) return;
  char text[2 * kLineSize];
  std::snprintf(text, sizeof text, "%s%s", words.word[1], words.word[2]);
  engine().setHoldingsFromText(text);
  if (engine().modes.analyzeMode) return positionChanged();  // analysed again with the new hands
  const Color waiting = otherColor(engine().game.board.sideToMove);
  addAssumedPiece(waiting, kPawn);
  addAssumedPiece(waiting, kKnight);
}

// The tell is what follows the word "ptell".
const char* partnerTell(const char* line) {
  while (isBlank(*line)) line++;
  line += std::strlen("ptell");
  while (isBlank(*line)) line++;
  return line;
}

void takePartnerTell(const Words& words) {
  engine().modes.partnerPresent = 1;
  if (partnerCommand(words.word[1], words.word[2], partnerTell(words.line)) != -1) return;
  if (std::strstr(words.word[1], "Sorry") || std::strstr(words.word[1], "OK,")) return;  // its own automatic answers
  writeLine("tellics ptell Sorry , I didn't understand %s %s\n", words.word[1], words.word[2]);
}

using Action = void (*)(const Words&);
struct Command {
  const char* name;
  Action action;
  bool prefix = false;  // matches any first word that begins with the name
};

// Tested in this order; the first match runs.
constexpr Command kCommands[] = {
    {"", doNothing},
    {"beep", doNothing},
    {"random", doNothing},
    {"bogus", doNothing},
    {"draw", doNothing},
    {"level", setLevel},
    {"zchall", doNothing},
    {"name", doNothing},
    {"set", doNothing},
    {"iset", doNothing},
    {"post", [](const Words&) { thinkingOutput().shown = 1; }},
    {"computer", doNothing},
    {"protover", negotiateProtocol},
    {"xboard", [](const Words&) { engine().modes.xboardMode = 1; }},
    {"learn", startLearning},
    {"analyze", analyze},
    {"hard", [](const Words&) { engine().modes.ponderEnabled = 1; }},
    {"easy", [](const Words&) { engine().modes.ponderEnabled = 0; }},
    {"result", endGameWithResult, true},
    {"new", newGame},
    {"accept", doNothing},
    {"variant", [](const Words& words) { startNewGame(words.word[1]); }},
    {"reset", [](const Words& words) { startNewGame(words.word[1]); }},
    {"partner", changePartner},
    {"?", [](const Words&) { moveAtOnce(); }},
    {"resign", resign},
    {"personality", registerPersonality},
    {"hash", resizeTables},
    {"tellics", passToServer},
    {"rating", setRatings},
    {"sd", [](const Words& words) { setParameter(engine().settings.search.maxDepth, argument(words)); }},
    {"nullreduct", [](const Words& words) { setParameter(engine().settings.search.nullReduct, parameter(words)); }},
    {"capext", [](const Words& words) { setParameter(engine().settings.search.capExt, parameter(words)); }},
    {"checkext", [](const Words& words) { setParameter(engine().settings.search.checkExt, parameter(words)); }},
    {"forceext", [](const Words& words) { setParameter(engine().settings.search.forceExt, parameter(words)); }},
    {"qvalue", [](const Words& words) { setParameter(engine().settings.values.piece[kQueen], parameter(words)); }},
    {"rvalue", [](const Words& words) { setParameter(engine().settings.values.piece[kRook], parameter(words)); }},
    {"bvalue", [](const Words& words) { setParameter(engine().settings.values.piece[kBishop], parameter(words)); }},
    {"nvalue", [](const Words& words) { setParameter(engine().settings.values.piece[kKnight], parameter(words)); }},
    {"bcfactor", [](const Words& words) { setParameter(engine().settings.weights.bcfactor, parameter(words)); }},
    {"nkfactor", [](const Words& words) { setParameter(engine().settings.weights.nkfactor, parameter(words)); }},
    {"defactor", [](const Words& words) { setParameter(engine().settings.weights.defactor, parameter(words)); }},
    {"time", setEngineClock},
    {"otim", setOpponentClock},
    {"white", engineTakesBlack},
    {"black", engineTakesWhite},
    {"go", go},
    {"quit", [](const Words&) { requestQuit(); }},
    {"exit", leaveAnalysisOrQuit},
    {"undo", undo},
    {"remove", removeTwoMoves},
    {"force", force},
    {"holding", takeHoldings},
    {"ptell", takePartnerTell},
    // Beyond the version-1 table: asked for by the features, or answered
    // quietly because interfaces send them whatever the engine announces.
    {"nopost", [](const Words&) { thinkingOutput().shown = 0; }},
    {"ping", answerPing},
    {"setboard", setBoard},
    {"edit", [](const Words&) { beginEdit(engine().game.board); }},
    {"st", setMoveTime},
    {"memory", resizeTables},
    {"cores", [](const Words& words) { outputUnlessEmpty(engine().setThreads(argument(words))); }},
    {".", showStatus},
    {"style", [](const Words& words) { setStyle(words.word[1]); }},
    {"evalfile", [](const Words& words) { setNetwork(restOfLine(words)); }},
    {"option", setOption},
    {"hint", doNothing},
    {"bk", doNothing},
    {"ics", doNothing},
    {"accepted", doNothing},
    {"rejected", doNothing},
};

bool matches(const Command& command, const char* word) {
  return command.prefix ? std::strncmp(word, command.name, std::strlen(command.name)) == 0
                        : std::strcmp(word, command.name) == 0;
}

}  // namespace

SearchLimits xboardLimits() {
  SearchLimits limits;
  limits.depth = engine().settings.search.maxDepth;
  limits.moveTimeMs = timeControl().moveTimeMs;
  limits.movesPerSession = timeControl().movesPerSession;
  limits.incrementMs = timeControl().incrementMs;
  limits.infinite = engine().modes.analyzeMode;
  limits.lines = searchChoices().lines;
  limits.skill = searchChoices().skill;
  return limits;
}

const LimitsSource& xboardLimitsSource() {
  struct Settings final : LimitsSource {
    SearchLimits searchLimits() const override { return xboardLimits(); }
  };
  static const Settings settings;
  return settings;
}

void interpretCommand(const char* line) {
  Words words;
  splitWords(line, words);
  if (protocol().editing) {
    const EditLine edit = takeEditLine(words.word[0]);
    if (edit == EditLine::kFinished) return setUpFromText(editedPosition(engine().game.board.sideToMove));
    if (edit == EditLine::kTaken) return;
  }
  for (const Command& command : kCommands)
    if (matches(command, words.word[0])) return command.action(words);
  playMoveLine(words);
}

void quitEngine() {
  writeDeferredPongs();  // the move, if one was owed, has been given
  if (engine().settings.search.learning) outputUnlessEmpty(saveLearnFile(engine().table).told);
  stopReader();
  endProcess(0);
}

void answerDeferredPings() {
  if (!engineIsToMove()) writeDeferredPongs();
}

void startNewGame(const char* variantWord) {
  protocol().variantAwaited = false;
  if (engine().modes.xboardMode && !engine().modes.analyzeMode) {
    output("tellics kibitz Hello from Tarnwick ");
    output(kVersionLabel);
  }
  const char* unread = registries().personalityCount > 0 ? choosePersonality() : nullptr;
  output(" \n");
  if (unread) writeLine("Could not read personality %s: this game has the parameters without it\n", unread);
  beginGame(std::strcmp(variantWord, "bughouse") != 0);
}
