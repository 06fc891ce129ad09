#include "front/commands.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "decision/state.h"
#include "eval/state.h"
#include "front/config.h"
#include "front/console.h"
#include "front/gamerecord.h"
#include "front/movetext.h"
#include "front/partner.h"
#include "front/state.h"
#include "movegen/legal.h"
#include "position/placement.h"
#include "position/state.h"
#include "search/learnfile.h"
#include "search/state.h"
#include "search/trans.h"

namespace {

constexpr uint64_t kDefaultTableBytes = 16777216;
constexpr uint64_t kMegabyte = 1048576;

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

// The interface counts centiseconds, the Board milliseconds; a negative time is none left.
int32_t clockFromCentiseconds(int32_t centiseconds) {
  return int32_t(std::clamp(int64_t(centiseconds) * 10, int64_t(0), int64_t(INT32_MAX)));
}

namespace {

int32_t argument(const Words& words, int index = 1) { return readNumber(words.word[index]); }

// Search and evaluation parameters are summed and multiplied in int
// arithmetic over whole trees and boards; beyond this bound (far beyond any
// useful setting) those sums could overflow, so a larger value counts as the bound.
constexpr int32_t kParameterLimit = 10000;
int32_t parameter(const Words& words) { return std::clamp(argument(words), -kParameterLimit, kParameterLimit); }

void writeLine(const char* format, const char* first, const char* second = "") {
  char text[3 * kLineSize];
  std::snprintf(text, sizeof text, format, first, second);
  output(text);
}

void illegalMove(const Words& words) { writeLine("Illegal move: %s\n", words.line); }

// A line whose first word is no command.
void playMoveLine(const Words& words) {
  if (!gameInProgress) return illegalMove(words);
  const Move move = parseMove(gameBoard, words.word[0]);
  if (!isLegalMove(gameBoard, move)) return illegalMove(words);
  if (gameBoard.sideToMove == gameBoard.engineColor && !forceMode && !analyzeMode) output("It is not your move\n");
  if (playMove(gameBoard, move, 0) != 0) return;  // the record is full; it has said so
  requestStop();
  if (analyzeMode) gameBoard.engineColor = gameBoard.sideToMove;
}

void doNothing(const Words&) {}

void startLearning(const Words&) {
  learningOn = 1;
  loadLearnFile();
  output("Learning is on.\n");
}

void endGameWithResult(const Words& words) {
  learnFromResult(words.word[1]);
  abandonDecision();
  gameInProgress = 0;
  countGameStartOrEnd();
}

void resign(const Words&) {
  output(gameBoard.engineColor == kWhite ? "1-0 {Black Resigns}\n" : "0-1 {White Resigns}\n");
  gameInProgress = 0;
  countGameStartOrEnd();
}

// An empty name ends the partnership. The server may put a bell before the
// name; the same partner again, with or without it, is not greeted again.
void changePartner(const Words& words) {
  const char* name = words.word[1];
  if (!*name) {
    partnerName[0] = '\0';
    partnerPresent = 0;
    output("tellics set formula f4 && f2\n");
    return;
  }
  if (*name == '\a') name++;
  if (std::strcmp(name, partnerName) == 0) return;
  std::snprintf(partnerName, sizeof partnerName, "%s", name);
  partnerPresent = 1;
  partnerHelp("intro");
  output("tellics set formula f4 && f1 \n");
  output("tellics unseek\n");
}

void registerPersonality(const Words& words) {
  if (personalityCount == kMaxPersonalities)
    return writeLine("Ignored personality %s: 10 personalities are registered already\n", words.word[1]);
  output("found personality\n");
  std::snprintf(personalityNames[personalityCount++], kLineSize, "%s", words.word[1]);
}

// A size below the minimum (a negative one included) or beyond the memory
// is refused by allocTables, and the default tables take the place of the old ones.
void resizeTables(const Words& words) {
  const int64_t megabytes = std::max(argument(words), 0);
  if (allocTables(uint64_t(megabytes) * kMegabyte) != 0) allocTables(kDefaultTableBytes);
}

// Only the first word goes on: "tellics set formula f1" passes "set".
void passToServer(const Words& words) {
  output("\ntellics ");
  output(words.word[1]);
  output("\n");
}

void setRatings(const Words& words) {
  ratingDiff =
      int32_t(std::clamp(int64_t(argument(words, 1)) - argument(words, 2), int64_t(INT32_MIN), int64_t(INT32_MAX)));
}

void setEngineClock(const Words& words) {
  gameBoard.clock[gameBoard.engineColor] = clockFromCentiseconds(argument(words));
}

void setOpponentClock(const Words& words) {
  gameBoard.clock[otherColor(gameBoard.engineColor)] = clockFromCentiseconds(argument(words));
}

void engineTakesBlack(const Words&) {
  setSideToMove(gameBoard, kWhite);
  gameBoard.engineColor = kBlack;
}

void engineTakesWhite(const Words&) {
  setSideToMove(gameBoard, kBlack);
  gameBoard.engineColor = kWhite;
}

void go(const Words&) {
  if (!gameInProgress) return;
  forceMode = 0;
  analyzeMode = 0;
  gameBoard.engineColor = gameBoard.sideToMove;
  stampTurnStart(gameBoard);
  restartSearch();
}

void quit(const Words&) { quitEngine(); }

void undo(const Words&) {
  if (takeBackMove(gameBoard) != 0) output("Cannot undo move\n");
  requestStop();
  if (analyzeMode) gameBoard.engineColor = gameBoard.sideToMove;
}

void removeTwoMoves(const Words&) {
  if (gameBoard.ply < 3) return output("Cannot remove last move\n");
  takeBackMove(gameBoard);
  takeBackMove(gameBoard);
  requestStop();
}

// In a game the engine's own search, a sitting one too, ends at once
// without a move; the table is cleared as for a new search.
void force(const Words&) {
  forceMode = 1;
  if (gameInProgress && analyzeMode) {
    requestStop();
  } else if (gameInProgress) {
    stopSearch = 1;
    moveNow = 1;
    searchAgain = 0;
    clearTrans();
  }
  analyzeMode = 0;
}

// A running search goes on with the side not to move holding an extra pawn
// and knight, as the decision assumes for the opponent in bughouse.
void addAssumedPiece(int color, int piece) {
  if (searchBoard.holdings[color][piece] < kMaxHolding) addToHolding(searchBoard, color, piece, true);
}

void takeHoldings(const Words& words) {
  if (crazyhouseMode) return;
  char text[2 * kLineSize];
  std::snprintf(text, sizeof text, "%s%s", words.word[1], words.word[2]);
  setHoldingsFromText(text);
  const int waiting = otherColor(gameBoard.sideToMove);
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
  partnerPresent = 1;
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
    {"level", doNothing},
    {"zchall", doNothing},
    {"name", doNothing},
    {"set", doNothing},
    {"iset", doNothing},
    {"post", doNothing},
    {"computer", doNothing},
    {"protover", doNothing},
    {"xboard", [](const Words&) { xboardMode = 1; }},
    {"learn", startLearning},
    {"analyze",
     [](const Words&) {
       forceMode = 0;
       analyzeMode = 1;
     }},
    {"hard", [](const Words&) { ponderEnabled = 1; }},
    {"easy", [](const Words&) { ponderEnabled = 0; }},
    {"result", endGameWithResult, true},
    {"new", doNothing},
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
    {"sd", [](const Words& words) { maxDepth = argument(words); }},
    {"nullreduct", [](const Words& words) { nullReduct = parameter(words); }},
    {"capext", [](const Words& words) { capExt = parameter(words); }},
    {"checkext", [](const Words& words) { checkExt = parameter(words); }},
    {"forceext", [](const Words& words) { forceExt = parameter(words); }},
    {"qvalue", [](const Words& words) { pieceValue[kQueen] = parameter(words); }},
    {"rvalue", [](const Words& words) { pieceValue[kRook] = parameter(words); }},
    {"bvalue", [](const Words& words) { pieceValue[kBishop] = parameter(words); }},
    {"nvalue", [](const Words& words) { pieceValue[kKnight] = parameter(words); }},
    {"bcfactor", [](const Words& words) { bcfactor = parameter(words); }},
    {"nkfactor", [](const Words& words) { nkfactor = parameter(words); }},
    {"defactor", [](const Words& words) { defactor = parameter(words); }},
    {"time", setEngineClock},
    {"otim", setOpponentClock},
    {"white", engineTakesBlack},
    {"black", engineTakesWhite},
    {"go", go},
    {"quit", quit},
    {"exit", quit},
    {"undo", undo},
    {"remove", removeTwoMoves},
    {"force", force},
    {"holding", takeHoldings},
    {"ptell", takePartnerTell},
};

bool matches(const Command& command, const char* word) {
  return command.prefix ? std::strncmp(word, command.name, std::strlen(command.name)) == 0
                        : std::strcmp(word, command.name) == 0;
}

// Counts one colour's group, from its "[" to its "]"; nullptr for a bad group.
const char* countHoldingGroup(const char* text, int counts[7]) {
  text = std::strchr(text, '[');
  if (!text) return nullptr;
  for (text++; *text != ']'; text++) {
    const int piece = charToPiece(*text);
    // A king, any other character or the end of the text; a count beyond what a Board can hold.
    if (piece == kEmpty || piece == kKing || ++counts[piece] > kMaxHolding) return nullptr;
  }
  return text;
}

}  // namespace

void interpretCommand(const char* line) {
  Words words;
  splitWords(line, words);
  for (const Command& command : kCommands)
    if (matches(command, words.word[0])) return command.action(words);
  playMoveLine(words);
}

void quitEngine() {
  if (learningOn) saveLearnFile();
  stopReader();
  endProcess(0);
}

void abandonDecision() {
  stopSitting();
  stopSearch = 1;
  moveNow = 1;
  searchAgain = 0;
}

void restartSearch() {
  stopSearch = 1;
  searchAgain = 1;
  clearTrans();
}

void setHoldingsFromText(const char* text) {
  int counts[2][7] = {};
  for (int color = kWhite; color <= kBlack; color++)
    if (!(text = countHoldingGroup(text, counts[color]))) return;
  for (int color = kWhite; color <= kBlack; color++)
    for (int piece = kPawn; piece <= kQueen; piece++) setHolding(gameBoard, color, piece, counts[color][piece]);
}

void startNewGame(const char* variantWord) {
  if (xboardMode && !analyzeMode) {
    output("tellics kibitz Hello from Tarnwick ");
    output(kVersionLabel);
  }
  if (personalityCount > 0) choosePersonality();
  output(" \n");
  requestStop();
  resetBoard(gameBoard);
  clearTrans();
  abandonDecision();
  gameInProgress = 1;
  gameEndSent = 0;
  countGameStartOrEnd();
  if (std::strcmp(variantWord, "bughouse") == 0) {
    crazyhouseMode = 0;
    useBughouseRules(gameBoard);
  } else {
    crazyhouseMode = 1;
    useCrazyhouseRules(gameBoard);
  }
  if (analyzeMode) gameBoard.engineColor = gameBoard.sideToMove;
}
