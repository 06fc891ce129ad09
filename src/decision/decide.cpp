#include "decision/decide.h"

#include <cstdio>

#include "decision/bughouse.h"
#include "movegen/legal.h"
#include "position/consolelink.h"
#include "position/game.h"
#include "position/hashkeys.h"
#include "position/makemove.h"
#include "position/notation.h"
#include "position/state.h"
#include "search/clock.h"
#include "search/control.h"
#include "search/history.h"
#include "search/root.h"
#include "search/scores.h"
#include "search/state.h"
#include "search/style.h"
#include "search/threads.h"

namespace {

uint32_t gameChanges;  // see GameTurn

constexpr int kInTrouble = -kMateBand;  // mated if the opponent gets the pieces it may get
// About four queens behind without a mate in sight: a board that a sit of the
// partner does not save; the team wins on the other board or not at all.
constexpr int kLostScore = 1500;
// About a queen ahead: enough to hope to win before a dead partner's flag falls.
constexpr int kWinningScore = 400;
// A partner told to go needs some time left to play on.
constexpr int kPartnerReserveMs = 6000;
// Our thinking opponent's flag falls first, even should we have misjudged the
// partner's clock by this much: then the partner's wait wins the game.
constexpr int kFlagMarginMs = 1000;
// A dead partner told to go may make one move and sit again, as it is still
// mated; it hears "go" again while the reason holds, but not more often than this.
constexpr int kRetellDeadPartnerMs = 2000;
// A partner's "sitting" this soon after our request to sit is its answer.
constexpr int kSitAnswerMs = 10000;
// A sit at our turn ends with this much left on our clock: a move may still
// save what the flag would surely lose.
constexpr int kOwnClockReserveMs = 3000;
// A dead partner that sits on although told this often to go in a standstill
// cannot move (it may need a piece from our board): then we go on ourselves.
constexpr int kUnheededGoes = 2;

int partnerClockLeft() { return partner.clockMs - (nowMs() - partner.clockAtMs); }

// The partner's clock should it begin to sit now: as told, or estimated as
// notePartnerBeginsToSit estimates it.
int partnerClockIfItSat() {
  if (partner.clock == kClockTold) return partnerClockLeft();
  return (clockLeft(gameClock, gameBoard.sideToMove, kWhite) + clockLeft(gameClock, gameBoard.sideToMove, kBlack)) / 2;
}

// A partner that sits for our board with this much on its clock must go on,
// unless our thinking opponent's flag falls first.
bool partnerMustGoOn(int partnerClockMs) {
  if (clockLeft(gameClock, gameBoard.sideToMove, otherColor(gameClock.engineColor)) + kFlagMarginMs < partnerClockMs)
    return false;
  return partnerClockMs <= kPartnerReserveMs;
}

// Our clock now. A decision restarts the turn's budget when it searches
// again, so within one it counts from the moment the turn began.
int ourClockLeft() {
  const Color color = gameClock.engineColor;
  if (!partner.deciding || gameBoard.sideToMove != color) return clockLeft(gameClock, gameBoard.sideToMove, color);
  return gameClock.clock[color] - (nowMs() - partner.ourTurnStartMs);
}

bool partnerSitsToo() { return partner.sits || partner.dead; }

void noteGoTold() {
  partner.sits = 0;
  partner.goTold = 1;
  partner.goToldAtMs = nowMs();
}

// False when a dead partner heard "go" too short a time ago to hear it again.
bool tellPartnerToGo(const char* line) {
  if (partner.dead && partner.goTold && nowMs() - partner.goToldAtMs < kRetellDeadPartnerMs) return false;
  consoleLink.output(line);
  noteGoTold();
  return true;
}

// Both of us sit at our turns, so neither board moves and only a flag would
// end it: the worse board goes on, a dead partner's being the worst; boards
// alike, the one with the longer clock.
bool weGoOnInStandstill(bool ourBoardLost) {
  if (ourBoardLost != bool(partner.dead)) return ourBoardLost;
  return ourClockLeft() > partnerClockLeft();
}

// The opponent may get a pawn and a knight from the other board at any moment.
void assumePiecesForOpponent() {
  const Color opponent = otherColor(mainWorker().board.sideToMove);
  for (PieceCode piece : {kPawn, kKnight}) addToHandOnPath(mainWorker().board, opponent, piece);
  forgetStrongAccumulators(mainWorker().network);
}

// What one decision has learned so far, so that it tells the partner one
// thing: a sit it asks for is told only once a search without the assumed
// pieces shows that the sit saves us, and never together with a "go".
struct DecisionTalk {
  bool piecesAssumed = false;  // the last search gave the opponent a pawn and a knight
  bool sitTried = false;       // in trouble, the last search was made as if the partner sat
};

// In a style that asks it, a mate that only the assumed pieces give is
// trouble that the partner's sit may save, not yet a mate to sit through.
bool matedWhateverThePartnerDoes(const SearchResult& result, const DecisionTalk& talk, bool noMove) {
  return result.score <= kMatedSoon &&
         (noMove || !(styleInForce().mateByAssumedPiecesIsTrouble() && talk.piecesAssumed));
}

void announceSittingForAPiece(const SearchResult& result) {
  char move[8], text[256];
  moveToText(result.move, move);
  std::snprintf(
      text, sizeof text,
      "tellics ptell sitting (%s%s). Tell me \"sitting\" if no stuff comes for me or \"go\" to make one move .\n",
      isMove(result.move) && move[0] ? move : "no legal move", result.score > kMateBand ? " with mate" : "");
  consoleLink.output(text);
  sitGo.announcedSitting = 1;
}

// Mated, we sit and tell the partner to go, which ends a sit we asked for.
// Should it sit on all the same, the polls of the wait break the standstill.
void sitMated(const SearchResult& result) {
  consoleLink.output("tellics ptell sitting (I am mated)\ntellics ptell go\n");
  // Other engines know the mated sit as "dead": they play fast to win first.
  if (styleInForce().worksWithPartnerWishes() && !partner.toldDead) {
    consoleLink.output("tellics ptell dead\n");
    partner.toldDead = 1;
  }
  noteGoTold();
  sitGo.askedPartnerToSit = sitGo.partnerSitting = 0;
  partner.lastScore = result.score;
  mainWorker().control.sitting = 1;
  while (!mainWorker().control.searchAgain && !mainWorker().control.moveNow && mainWorker().control.sitting)
    consoleLink.pollAfterPause();
}

void waitForAPiece(const SearchResult& result) {
  if (!sitGo.announcedSitting) announceSittingForAPiece(result);
  // No piece comes from a board that stands still.
  if (partnerSitsToo()) tellPartnerToGo("tellics ptell go (we both sit)\n");
  consoleLink.waitForInput();
  mainWorker().control.searchAgain = 1;
  stampTurnStart(gameClock);
}

void askPartnerToSitForOurTrouble() {
  notePartnerBeginsToSit();
  askPartnerToSit("tellics ptell sit (I am in trouble)\n");
}

// A partner that sits for us hears "go" once a search that gave the opponent
// the pieces finds no mate; from a board lost all the same it hears the bare
// "go", for then its own board is where the team can win.
void releaseSittingPartner(const SearchResult& result) {
  consoleLink.output(result.score > -kLostScore ? "tellics ptell go (I am ok)\n" : "tellics ptell go\n");
  // The partner plays on again, so pieces may come again.
  sitGo.askedPartnerToSit = sitGo.partnerSitting = 0;
}

// No longer mated: "x" tells a partner that heard "dead" that we play on,
// and ends the wishes it heard from us, which are then told again.
void endDeadTell() {
  consoleLink.output("tellics ptell x\n");
  partner.toldDead = 0;
  for (int32_t& told : partner.wishes.told) told = 0;
}

void talkToPartnerAboutTheResult(const SearchResult& result, DecisionTalk& talk) {
  const bool noMove = !isLegalMove(gameBoard, result.move);
  if (partner.toldDead && !noMove && result.score > kMatedSoon) endDeadTell();
  if (noMove) waitForAPiece(result);
  const bool triedSit = talk.sitTried;
  talk.sitTried = false;
  if (matedWhateverThePartnerDoes(result, talk, noMove)) {
    if (!mainWorker().control.sitting) sitMated(result);
  } else if (result.score <= kInTrouble && talk.piecesAssumed && (sitGo.askedPartnerToSit || canAskPartnerToSit())) {
    // Would the partner's sit save us? The same position again, as if it sat.
    talk.sitTried = true;
    sitGo.partnerSitting = 1;
    mainWorker().control.searchAgain = 1;
    stampTurnStart(gameClock);
  } else if (triedSit && !sitGo.askedPartnerToSit) {
    askPartnerToSitForOurTrouble();
  } else if (result.score > kInTrouble && talk.piecesAssumed && sitGo.askedPartnerToSit) {
    releaseSittingPartner(result);
  }
}

void endBughouseDecision(const DecisionTalk& talk) {
  // A sit tried but not told of (the decision ended before the search did) is none.
  if (talk.sitTried && !sitGo.askedPartnerToSit) sitGo.partnerSitting = 0;
  if (sitGo.partnerSitting && !sitGo.askedPartnerToSit) {
    if (++sitGo.frozenMoveCount > 5) {
      consoleLink.output("tellics ptell go (watch our time)\n");
      sitGo.frozenMoveCount = 0;
    }
  } else {
    sitGo.frozenMoveCount = 0;
  }
  if (sitGo.announcedSitting) sitGo.announcedSitting = mainWorker().control.sitting = 0;
  if (sitGo.askedPartnerToSit) sitGo.partnerSitting = 0;
}

}  // namespace

void prepareSearch(Worker& w, const SearchLimits& limits) {
  w.evalContext = {&evalWeights, &sitGo, &partner.wishes, gameClock.engineColor};
  w.limits = limits;
  w.limits.partnerWantsFast = partner.wantsFast || partner.dead;
}

GameTurn currentGameTurn() {
  return {gameChanges, gameBoard.hashKey ^ handsKey(gameBoard), gameBoard.ply, gameBoard.sideToMove,
          gameClock.engineColor};
}

void countGameChange() { gameChanges++; }

bool partnerWaits() { return sitGo.partnerSitting || partner.dead; }

// Never a sit that the next look at the partner's clock would end at once.
bool canAskPartnerToSit() {
  return !sitGo.askedPartnerToSit && !partnerWaits() && !partner.timeShort && !partnerMustGoOn(partnerClockIfItSat());
}

void askPartnerToSit(const char* line) {
  consoleLink.output(line);
  sitGo.askedPartnerToSit = 1;
  partner.sitUnanswered = 1;
  partner.sitAskedAtMs = nowMs();
}

bool answersOurSit() {
  if (!partner.sitUnanswered || nowMs() - partner.sitAskedAtMs > kSitAnswerMs) return false;
  partner.sitUnanswered = 0;
  return true;
}

void notePartnerBeginsToSit() {
  if (partner.sits || partner.dead || sitGo.askedPartnerToSit || partner.clock == kClockTold) return;
  partner.clockMs =
      (clockLeft(gameClock, gameBoard.sideToMove, kWhite) + clockLeft(gameClock, gameBoard.sideToMove, kBlack)) / 2;
  partner.clockAtMs = nowMs();
  partner.clock = kClockEstimated;
}

// A partner sits for our board, dead or at our request. Its wait wins while
// our opponent has less time. Otherwise, before its flag falls, it is told to
// go on, and then not asked to sit again; a dead partner's wait also ends
// when we are not winning, for then it cannot win the game.
void judgeSittingPartner() {
  if (!partner.dead && !sitGo.askedPartnerToSit) return;
  if (partner.clock == kClockUnknown) return;
  if (clockLeft(gameClock, gameBoard.sideToMove, otherColor(gameClock.engineColor)) + kFlagMarginMs <
      partnerClockLeft())
    return;
  if (partnerMustGoOn(partnerClockLeft())) {
    tellPartnerToGo("tellics ptell go (your time is short)\n");
    sitGo.askedPartnerToSit = sitGo.partnerSitting = 0;
    partner.timeShort = 1;
  } else if (partner.dead && partner.lastScore < kWinningScore) {
    tellPartnerToGo("tellics ptell go (I cannot win first)\n");
  }
}

void reviewOurSit() {
  if (!mainWorker().control.sitting || gameBoard.sideToMove != gameClock.engineColor) return;
  if (ourClockLeft() <= kOwnClockReserveMs)
    mainWorker().control.sitting = sitGo.announcedSitting = 0;
  else
    breakStandstill();
}

void breakStandstill() {
  if (!mainWorker().control.sitting || !partnerSitsToo() || gameBoard.sideToMove != gameClock.engineColor) return;
  const bool goOn = partner.unheededGoes >= kUnheededGoes || weGoOnInStandstill(partner.lastScore <= kInTrouble);
  // A dead partner that we leave sitting keeps its wait for our board.
  if ((!goOn || !partner.dead) && tellPartnerToGo("tellics ptell go (we both sit)\n")) partner.unheededGoes++;
  if (goOn) {
    mainWorker().control.sitting = sitGo.announcedSitting = 0;
    partner.unheededGoes = 0;
  }
}

void addSearchCountsToTotals() {
  testTotals.totalSearches += mainWorker().counters.searchCount;
  testTotals.totalQuiesces += mainWorker().counters.quiesceCount;
  mainWorker().counters.searchCount = mainWorker().counters.quiesceCount = 0;
}

namespace {

void beginDecision() {
  addSearchCountsToTotals();
  mainWorker().control.pondering = 0;
  mainWorker().counters.ttHits = mainWorker().counters.ttFills = 0;
}

// Whether the decision's next search gives the opponent a pawn and a knight:
// in bughouse, unless the partner sits, is dead or has said "go", or the
// search asks what a sit of the partner would save. A partner that sits at
// our request is no reason: whether we are still in trouble without its sit
// is what the search has to tell.
bool opponentMayGetPieces(const DecisionTalk& talk) {
  if (rules.crazyhouseMode || sitGo.partnerSaidGo || talk.sitTried) return false;
  return sitGo.askedPartnerToSit ? !partner.dead : !partnerWaits();
}

// One search of gameBoard's position.
void searchGamePosition(const SearchLimits& limits, SearchResult& result, DecisionTalk& talk) {
  copyBoard(gameBoard, mainWorker().board);
  prepareSearch(mainWorker(), limits);
  sitGo.partnerMove = kNoMove;
  talk.piecesAssumed = opponentMayGetPieces(talk);
  if (talk.piecesAssumed) assumePiecesForOpponent();
  mainWorker().control.moveNow = mainWorker().control.searchAgain = mainWorker().control.stopSearch =
      sitGo.partnerSaidGo = 0;
  rootSearch(mainWorker(), styleInForce(), 32, result);
}

}  // namespace

void decideWithoutPartner(const SearchLimits& limits, SearchResult& result) {
  beginDecision();
  DecisionTalk talk;
  searchGamePosition(limits, result, talk);
  historyAge(mainWorker().history);
}

void decideMove(const LimitsSource& source, Move& move) {
  beginDecision();
  SearchResult result{kNoMove, -kInfinity};
  const GameTurn decidedFor = currentGameTurn();
  partner.ourTurnStartMs = gameClock.turnStartTime;
  partner.deciding = 1;
  partner.unheededGoes = 0;
  if (!rules.crazyhouseMode) breakStandstill();
  DecisionTalk talk;
  SearchLimits limits;
  do {
    limits = source.searchLimits();
    searchGamePosition(limits, result, talk);
    // A command taken during the search has changed the game: the result is
    // void (the main loop drops it), and the partner hears nothing of it.
    if (currentGameTurn() != decidedFor) break;
    // An analysis plays nothing, so it has nothing to tell the partner.
    if (!rules.crazyhouseMode && !limits.analysis()) talkToPartnerAboutTheResult(result, talk);
  } while (mainWorker().control.searchAgain && !mainWorker().control.moveNow &&
           !isLegalMove(gameBoard, sitGo.partnerMove));
  if (!rules.crazyhouseMode && !limits.analysis()) endBughouseDecision(talk);
  if (!rules.crazyhouseMode && !limits.analysis() && currentGameTurn() == decidedFor) {
    partner.lastScore = result.score;
    judgeSittingPartner();
  }
  partner.deciding = 0;
  consoleLink.poll();
  historyAge(mainWorker().history);
  // The partner asked for its move: play it when it is legal here.
  move = isLegalMove(gameBoard, sitGo.partnerMove) ? sitGo.partnerMove : result.move;
}
