/*
 * Joins one game with its tables, settings, partner talk and search threads, and turns a front
 * end's requests into changes of them. Work on the position and the decision is forwarded to free
 * functions that take the engine. A running search is steered through the main worker's control:
 * requests set its stop, restart and sitting flags.
 */
#include "decision/engine.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "decision/decide.h"
#include "decision/gamerecord.h"
#include "eval/values.h"
#include "position/attacks.h"
#include "position/notation.h"
#include "position/placement.h"
#include "search/clock.h"
#include "search/history.h"
#include "search/ponder.h"
#include "search/style.h"

namespace {

// Counts one colour's group, from its "[" to its "]"; nullptr for a bad group.
const char* countHoldingGroup(const char* text, int counts[7]) {
  text = std::strchr(text, '[');
  if (!text) return nullptr;
  for (text++; *text != ']'; text++) {
    const PieceCode piece = charToPiece(*text);
    // A king, any other character or the end of the text; a count beyond what a Board can hold.
    if (piece == kEmpty || piece == kKing || ++counts[piece] > kMaxHolding) return nullptr;
  }
  // Stays on the "]", from which the next call looks for its own "[".
  return text;
}

}  // namespace

// The records handed over here are declared before the threads in Engine, so they are built first
// and destroyed last.
Engine::Engine()
    : threads(SharedRecords{table,
                            settings.search,
                            random,
                            game.clock,
                            settings.values,
                            {&settings.weights, &settings.zones, &talk.sitGo, &talk.partner.wishes,
                             game.clock.engineColor, settings.networks.get()}}) {
  buildAttackTables();
  // Must come before setDefaultParameters, which draws from this generator.
  seedRandom(random, uint32_t(std::time(nullptr) + 2));
  setDefaultParameters();
  buildTables(settings.weights.defactor);
  modes.forceMode = 1;
  game.board.values = &settings.values;
  resetGame(*this);
  setVariant(game.board, true);
  tablesMade_ = makeTables(table, kDefaultTableBytes);
}

const Style& Engine::style() const { return settings.style ? *settings.style : defaultStyle(); }

// The partner talk is passed by address; resetGame assigns a fresh Bughouse into the same object,
// so the pointers hold across games.
EvalContext Engine::evalContext() const {
  return {&settings.weights,    &settings.zones,        &talk.sitGo,
          &talk.partner.wishes, game.clock.engineColor, settings.networks.get()};
}

void Engine::setDefaultParameters() {
  SearchParameters& search = settings.search;
  search.nullMinDepth = 3;
  search.maxDepth = 0;
  search.checkExt = 3;
  search.capExt = 2;
  search.forceExt = 2;
  // For a non-negative draw this gives 1 to 3, and below nkfactor gets 5 to 14, bcfactor 3 to 9
  // and defactor 1 to 3. Reordering the draws changes what a given seed yields.
  search.nullReduct = drawRandom(random) % 3 + 1;
  settings.weights.nkfactor = drawRandom(random) % 10 + 5;
  settings.weights.bcfactor = drawRandom(random) % 7 + 3;
  settings.weights.defactor = drawRandom(random) % 3 + 1;
  setDefaultPieceValues(settings.values);
}

void Engine::useFixedParameters(int defactor) {
  settings.search.nullReduct = 2;
  settings.weights.nkfactor = 9;
  settings.weights.bcfactor = 6;
  // The game's position keeps its piece-square balance, and every move of
  // its record the balance before it: the tables change only between games.
  if (modes.gameInProgress) return;
  buildTables(defactor);
}

void Engine::buildTables(int defactor) {
  settings.weights.defactor = defactor;
  buildPieceSquareTables(defactor, settings.values, settings.zones);
}

// A size below the minimum (a negative one included) or beyond the memory
// is refused by makeTables, and the default tables take the place of the old ones.
std::string Engine::resizeTablesToMegabytes(int32_t megabytes) {
  // Raised to 0 before the cast, since -1 would turn into a huge unsigned size.
  const TableOutcome asked = makeTables(table, uint64_t(std::max(megabytes, 0)) * kMegabyte);
  // Worded before the second attempt below, which changes the table this text is read from.
  std::string told = tableOutcomeText(table, asked);
  if (asked != TableOutcome::kMade) told += tableOutcomeText(table, makeTables(table, kDefaultTableBytes));
  return told;
}

std::string Engine::setThreads(int count) {
  if (threads.setThreads(count)) return {};
  char text[96];
  // With 8 asked for and 3 running, this names thread 4 as the one that failed.
  std::snprintf(text, sizeof text, "Could not start search thread %d; searching with %d\n", threads.threads() + 1,
                threads.threads());
  return text;
}

bool Engine::chooseStyle(const char* name) {
  const Style* chosen = findStyle(name);
  if (!chosen) return false;
  settings.style = chosen;
  // A later style that does not ask for fixed parameters leaves these in place; the drawn ones do
  // not come back.
  if (chosen->usesFixedParameters()) useFixedParameters();
  return true;
}

void Engine::startNewGame(bool crazyhouse) {
  requestStop();
  resetGame(*this);
  clearTrans(table);
  // requestStop passes over an engine that sits without pondering; this stops the search in either
  // case.
  abandonDecision();
  modes.gameInProgress = 1;
  modes.gameEndSent = 0;
  // Makes an earlier decision's GameTurn differ even if ply and position match, so its move is not
  // played in the new game.
  countGameChange(*this);
  setVariant(game.board, crazyhouse);
  // Comes after resetGame, which replaces the whole clock, engine colour included.
  if (modes.analyzeMode) game.clock.engineColor = game.board.sideToMove;
}

bool Engine::setPosition(const std::string& fen, std::string* reason) { return setUpPosition(*this, fen, reason); }

// Without the "::" the name would find this member. The 0 leaves the move itself unannounced; -1
// also means that the game record is full.
int Engine::playMove(Move move) { return ::playMove(*this, move, 0); }

Move Engine::decideMove(const LimitsSource& limits) {
  Move move = kNoMove;
  ::decideMove(*this, limits, move);
  return move;
}

void Engine::setHoldingsFromText(const char* text) {
  int counts[2][7] = {};
  for (Color color : kColors)
    if (!(text = countHoldingGroup(text, counts[color]))) return;
  // Reached only when both groups were good. "[PNN][p]" sets one pawn and two knights for the
  // first colour, one pawn for the second, and every other count to 0.
  for (Color color : kColors)
    for (PieceCode piece : kHandPieces) setHolding(game.board, color, piece, counts[color][piece]);
}

void Engine::addAssumedPieces(Color color) {
  for (PieceCode piece : {kPawn, kKnight}) {
    addToHandDuringSearch(mainWorker(), color, piece);
    forgetStrongAccumulators(mainWorker().network);
  }
}

void Engine::requestStop() {
  if (!control().sitting || control().pondering) control().stopSearch = 1;
}

void Engine::abandonDecision() {
  control().sitting = 0;
  talk.sitGo.announcedSitting = 0;
  control().stopSearch = 1;
  control().moveNow = 1;
  // The stop flag alone does not tell an ending from a restart: restartSearch sets it too, with
  // searchAgain at 1.
  control().searchAgain = 0;
}

void Engine::restartSearch() {
  control().stopSearch = 1;
  control().searchAgain = 1;
  clearTrans(table);
}

bool Engine::timeUp() { return ::timeUp(mainWorker()); }

bool Engine::ponder(const SearchLimits& limits) {
  prepareSearch(*this, mainWorker(), limits);
  return ::ponder(mainWorker(), style(), game.board);
}
