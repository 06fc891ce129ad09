#include "decision/decide.h"

#include <algorithm>
#include <cstdio>

#include "decision/bughouse.h"
#include "decision/engine.h"
#include "movegen/legal.h"
#include "position/consolelink.h"
#include "position/game.h"
#include "position/hashkeys.h"
#include "position/makemove.h"
#include "position/notation.h"
#include "search/clock.h"
#include "search/control.h"
#include "search/history.h"
#include "search/records.h"
#include "search/root.h"
#include "search/scores.h"
#include "search/style.h"
#include "search/threads.h"

namespace {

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
// A sit the partner asked for may leave us this far behind our opponent's clock, no farther.
constexpr int kSitDeficitMs = 5000;
// A dead partner that sits on although told this often to go in a standstill
// cannot move (it may need a piece from our board): then we go on ourselves.
constexpr int kUnheededGoes = 2;

int partnerClockLeft(Engine& e) { return e.talk.partner.clockMs - (nowMs() - e.talk.partner.clockAtMs); }
// Its opponent's, as though it ran since the partner told it.
int partnerOpponentClockLeft(Engine& e) {
  return e.talk.partner.opponentClockMs - (nowMs() - e.talk.partner.opponentClockAtMs);
}

// The partner's clock should it begin to sit now: as told, or estimated as
// notePartnerBeginsToSit estimates it.
int partnerClockIfItSat(Engine& e) {
  if (e.talk.partner.clock == kClockTold) return partnerClockLeft(e);
  return (clockLeft(e.game.clock, e.game.board.sideToMove, kWhite) +
          clockLeft(e.game.clock, e.game.board.sideToMove, kBlack)) /
         2;
}

// A partner that sits for our board with this much on its clock must go on,
// unless our thinking opponent's flag falls first.
bool partnerMustGoOn(Engine& e, int partnerClockMs) {
  if (clockLeft(e.game.clock, e.game.board.sideToMove, otherColor(e.game.clock.engineColor)) + kFlagMarginMs <
      partnerClockMs)
    return false;
  return partnerClockMs <= kPartnerReserveMs;
}

// Our clock now. A decision restarts the turn's budget when it searches
// again, so within one it counts from the moment the turn began.
int ourClockLeft(Engine& e) {
  const Color color = e.game.clock.engineColor;
  if (!e.talk.partner.deciding || e.game.board.sideToMove != color)
    return clockLeft(e.game.clock, e.game.board.sideToMove, color);
  return e.game.clock.clock[color] - (nowMs() - e.talk.partner.ourTurnStartMs);
}

// A sit the partner asked for, in a style that keeps it within the
// opponent's clock, has taken our lead and a little more. A mated sit is
// not bounded so: our move would lose the board, the sit gives the partner
// time to win on its own.
bool sitHasCostOurLead(Engine& e) {
  if (!e.style().sitsWithinTheTeamsClocks() || e.talk.partner.toldDead) return false;
  return ourClockLeft(e) + kSitDeficitMs <= e.game.clock.clock[otherColor(e.game.clock.engineColor)];
}

bool partnerSitsToo(Engine& e) { return e.talk.partner.sits || e.talk.partner.dead; }

void noteGoTold(Engine& e) {
  e.talk.partner.sits = 0;
  e.talk.partner.goTold = 1;
  e.talk.partner.goToldAtMs = nowMs();
}

// False when a dead partner heard "go" too short a time ago to hear it again.
bool tellPartnerToGo(Engine& e, const char* line) {
  if (e.talk.partner.dead && e.talk.partner.goTold && nowMs() - e.talk.partner.goToldAtMs < kRetellDeadPartnerMs)
    return false;
  consoleLink.output(line);
  noteGoTold(e);
  return true;
}

// Both of us sit at our turns, so neither board moves and only a flag would
// end it: the worse board goes on, a dead partner's being the worst; boards
// alike, the one with the longer clock.
bool weGoOnInStandstill(Engine& e, bool ourBoardLost) {
  if (ourBoardLost != bool(e.talk.partner.dead)) return ourBoardLost;
  return ourClockLeft(e) > partnerClockLeft(e);
}

// The opponent may get a pawn and a knight from the other board at any moment.
void assumePiecesForOpponent(Engine& e) {
  const Color opponent = otherColor(e.mainWorker().board.sideToMove);
  for (PieceCode piece : {kPawn, kKnight}) addToHandOnPath(e.mainWorker().board, opponent, piece);
  forgetStrongAccumulators(e.mainWorker().network);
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
bool matedWhateverThePartnerDoes(Engine& e, const SearchResult& result, const DecisionTalk& talk, bool noMove) {
  return result.score <= kMatedSoon && (noMove || !(e.style().mateByAssumedPiecesIsTrouble() && talk.piecesAssumed));
}

void announceSittingForAPiece(Engine& e, const SearchResult& result) {
  char move[8], text[256];
  moveToText(result.move, move);
  std::snprintf(
      text, sizeof text,
      "tellics ptell sitting (%s%s). Tell me \"sitting\" if no stuff comes for me or \"go\" to make one move .\n",
      isMove(result.move) && move[0] ? move : "no legal move", result.score > kMateBand ? " with mate" : "");
  consoleLink.output(text);
  e.talk.sitGo.announcedSitting = 1;
}

// Mated, we sit and tell the partner to go, which ends a sit we asked for.
// Should it sit on all the same, the polls of the wait break the standstill.
void sitMated(Engine& e, const SearchResult& result) {
  consoleLink.output("tellics ptell sitting (I am mated)\ntellics ptell go\n");
  // Other engines know the mated sit as "dead": they play fast to win first.
  if (e.style().worksWithPartnerWishes() && !e.talk.partner.toldDead) {
    consoleLink.output("tellics ptell dead\n");
    e.talk.partner.toldDead = 1;
  }
  noteGoTold(e);
  e.talk.sitGo.askedPartnerToSit = e.talk.sitGo.partnerSitting = 0;
  e.talk.partner.lastScore = result.score;
  e.mainWorker().control.sitting = 1;
  while (!e.mainWorker().control.searchAgain && !e.mainWorker().control.moveNow && e.mainWorker().control.sitting)
    consoleLink.pollAfterPause();
}

bool hasLegalMove(Board& board) {
  Move moves[kMaxMoves];
  return generateLegalMoves(board, moves) > 0;
}

// Without a legal move we tell the partner and wait for a line. False when
// a move is possible then (a piece came): the result is stale, and the
// position is searched again at once, as a wait for yet another line could
// let our flag fall with the drop in hand.
bool waitForAPiece(Engine& e, const SearchResult& result) {
  if (!hasLegalMove(e.game.board)) {
    if (!e.talk.sitGo.announcedSitting) announceSittingForAPiece(e, result);
    // No piece comes from a board that stands still, nor from one that sits
    // at our request: without a legal move a piece is all that can help us.
    if (partnerSitsToo(e)) {
      tellPartnerToGo(e, "tellics ptell go (we both sit)\n");
    } else if (e.talk.sitGo.askedPartnerToSit && e.style().sitsWithinTheTeamsClocks()) {
      consoleLink.output("tellics ptell go\n");
      noteGoTold(e);
      e.talk.sitGo.askedPartnerToSit = e.talk.sitGo.partnerSitting = 0;
    }
    consoleLink.waitForInput();
  }
  e.mainWorker().control.searchAgain = 1;
  stampTurnStart(e.game.clock);
  return !hasLegalMove(e.game.board);
}

void askPartnerToSitForOurTrouble(Engine& e) {
  notePartnerBeginsToSit(e);
  askPartnerToSit(e, "tellics ptell sit (I am in trouble)\n");
}

// A partner that sits for us hears "go" once a search that gave the opponent
// the pieces finds no mate; from a board lost all the same it hears the bare
// "go", for then its own board is where the team can win.
void releaseSittingPartner(Engine& e, const SearchResult& result) {
  consoleLink.output(result.score > -kLostScore ? "tellics ptell go (I am ok)\n" : "tellics ptell go\n");
  // The partner plays on again, so pieces may come again.
  e.talk.sitGo.askedPartnerToSit = e.talk.sitGo.partnerSitting = 0;
}

// No longer mated: "x" tells a partner that heard "dead" that we play on,
// and ends the wishes it heard from us, which are then told again.
void endDeadTell(Engine& e) {
  consoleLink.output("tellics ptell x\n");
  e.talk.partner.toldDead = 0;
  for (int32_t& told : e.talk.partner.wishes.told) told = 0;
}

void talkToPartnerAboutTheResult(Engine& e, const SearchResult& result, DecisionTalk& talk) {
  const bool noMove = !isLegalMove(e.game.board, result.move);
  if (e.talk.partner.toldDead && !noMove && result.score > kMatedSoon) endDeadTell(e);
  if (noMove && !waitForAPiece(e, result)) return;
  const bool triedSit = talk.sitTried;
  talk.sitTried = false;
  if (matedWhateverThePartnerDoes(e, result, talk, noMove)) {
    if (!e.mainWorker().control.sitting) sitMated(e, result);
  } else if (result.score <= kInTrouble && talk.piecesAssumed &&
             (e.talk.sitGo.askedPartnerToSit || canAskPartnerToSit(e))) {
    // Would the partner's sit save us? The same position again, as if it sat.
    talk.sitTried = true;
    e.talk.sitGo.partnerSitting = 1;
    e.mainWorker().control.searchAgain = 1;
    stampTurnStart(e.game.clock);
  } else if (triedSit && !e.talk.sitGo.askedPartnerToSit) {
    askPartnerToSitForOurTrouble(e);
  } else if (result.score > kInTrouble && talk.piecesAssumed && e.talk.sitGo.askedPartnerToSit) {
    releaseSittingPartner(e, result);
  }
}

void endBughouseDecision(Engine& e, const DecisionTalk& talk) {
  // A sit tried but not told of (the decision ended before the search did) is none.
  if (talk.sitTried && !e.talk.sitGo.askedPartnerToSit) e.talk.sitGo.partnerSitting = 0;
  if (e.talk.sitGo.partnerSitting && !e.talk.sitGo.askedPartnerToSit) {
    if (++e.talk.sitGo.frozenMoveCount > 5) {
      consoleLink.output("tellics ptell go (watch our time)\n");
      e.talk.sitGo.frozenMoveCount = 0;
    }
  } else {
    e.talk.sitGo.frozenMoveCount = 0;
  }
  if (e.talk.sitGo.announcedSitting) e.talk.sitGo.announcedSitting = e.mainWorker().control.sitting = 0;
  if (e.talk.sitGo.askedPartnerToSit) e.talk.sitGo.partnerSitting = 0;
}

}  // namespace

void prepareSearch(Engine& e, Worker& w, const SearchLimits& limits) {
  w.evalContext = e.evalContext();
  w.limits = limits;
  w.limits.partnerWantsFast = e.talk.partner.wantsFast || e.talk.partner.dead;
  // A decision that searches again has restarted the turn's budget; the clock still counts from the turn's start.
  w.limits.turnSpentMs = e.talk.partner.deciding ? int(e.game.clock.turnStartTime) - e.talk.partner.ourTurnStartMs : 0;
  if (e.talk.partner.clock == kClockTold) w.limits.partnerClockMs = std::max(0, partnerClockLeft(e));
  if (e.talk.partner.opponentClockTold) w.limits.partnerOpponentClockMs = std::max(0, partnerOpponentClockLeft(e));
}

GameTurn currentGameTurn(Engine& e) {
  return {e.game.changes, e.game.board.hashKey ^ handsKey(e.game.board), e.game.board.ply, e.game.board.sideToMove,
          e.game.clock.engineColor};
}

void countGameChange(Engine& e) { e.game.changes++; }

bool partnerWaits(Engine& e) { return e.talk.sitGo.partnerSitting || e.talk.partner.dead; }

// Never a sit that the next look at the partner's clock would end at once.
bool canAskPartnerToSit(Engine& e) {
  return !e.talk.sitGo.askedPartnerToSit && !partnerWaits(e) && !e.talk.partner.timeShort &&
         !partnerMustGoOn(e, partnerClockIfItSat(e));
}

void askPartnerToSit(Engine& e, const char* line) {
  consoleLink.output(line);
  e.talk.sitGo.askedPartnerToSit = 1;
  e.talk.partner.sitUnanswered = 1;
  e.talk.partner.sitAskedAtMs = nowMs();
}

bool answersOurSit(Engine& e) {
  if (!e.talk.partner.sitUnanswered || nowMs() - e.talk.partner.sitAskedAtMs > kSitAnswerMs) return false;
  e.talk.partner.sitUnanswered = 0;
  return true;
}

void notePartnerBeginsToSit(Engine& e) {
  if (e.talk.partner.sits || e.talk.partner.dead || e.talk.sitGo.askedPartnerToSit ||
      e.talk.partner.clock == kClockTold)
    return;
  e.talk.partner.clockMs = (clockLeft(e.game.clock, e.game.board.sideToMove, kWhite) +
                            clockLeft(e.game.clock, e.game.board.sideToMove, kBlack)) /
                           2;
  e.talk.partner.clockAtMs = nowMs();
  e.talk.partner.clock = kClockEstimated;
}

// A partner sits for our board, dead or at our request. Its wait wins while
// our opponent has less time. Otherwise, before its flag falls, it is told to
// go on, and then not asked to sit again; a dead partner's wait also ends
// when we are not winning, for then it cannot win the game.
void judgeSittingPartner(Engine& e) {
  if (!e.talk.partner.dead && !e.talk.sitGo.askedPartnerToSit) return;
  if (e.talk.partner.clock == kClockUnknown) return;
  if (clockLeft(e.game.clock, e.game.board.sideToMove, otherColor(e.game.clock.engineColor)) + kFlagMarginMs <
      partnerClockLeft(e))
    return;
  if (partnerMustGoOn(e, partnerClockLeft(e))) {
    tellPartnerToGo(e, "tellics ptell go (your time is short)\n");
    e.talk.sitGo.askedPartnerToSit = e.talk.sitGo.partnerSitting = 0;
    e.talk.partner.timeShort = 1;
  } else if (e.talk.partner.dead && e.talk.partner.lastScore < kWinningScore) {
    tellPartnerToGo(e, "tellics ptell go (I cannot win first)\n");
  }
}

void reviewOurSit(Engine& e) {
  if (!e.mainWorker().control.sitting || e.game.board.sideToMove != e.game.clock.engineColor) return;
  if (ourClockLeft(e) <= kOwnClockReserveMs || sitHasCostOurLead(e))
    e.mainWorker().control.sitting = e.talk.sitGo.announcedSitting = 0;
  else
    breakStandstill(e);
}

void breakStandstill(Engine& e) {
  if (!e.mainWorker().control.sitting || !partnerSitsToo(e) || e.game.board.sideToMove != e.game.clock.engineColor)
    return;
  const bool goOn =
      e.talk.partner.unheededGoes >= kUnheededGoes || weGoOnInStandstill(e, e.talk.partner.lastScore <= kInTrouble);
  // A dead partner that we leave sitting keeps its wait for our board.
  if ((!goOn || !e.talk.partner.dead) && tellPartnerToGo(e, "tellics ptell go (we both sit)\n"))
    e.talk.partner.unheededGoes++;
  if (goOn) {
    e.mainWorker().control.sitting = e.talk.sitGo.announcedSitting = 0;
    e.talk.partner.unheededGoes = 0;
  }
}

void addSearchCountsToTotals(Engine& e) {
  e.totals.totalSearches += e.mainWorker().counters.searchCount;
  e.totals.totalQuiesces += e.mainWorker().counters.quiesceCount;
  e.mainWorker().counters.searchCount = e.mainWorker().counters.quiesceCount = 0;
}

namespace {

void beginDecision(Engine& e) {
  addSearchCountsToTotals(e);
  e.mainWorker().control.pondering = 0;
  e.mainWorker().counters.ttHits = e.mainWorker().counters.ttFills = 0;
}

// Whether the decision's next search gives the opponent a pawn and a knight:
// in bughouse, unless the partner sits, is dead or has said "go", or the
// search asks what a sit of the partner would save. A partner that sits at
// our request is no reason: whether we are still in trouble without its sit
// is what the search has to tell.
bool opponentMayGetPieces(Engine& e, const DecisionTalk& talk) {
  if (e.game.board.crazyhouse || e.talk.sitGo.partnerSaidGo || talk.sitTried) return false;
  return e.talk.sitGo.askedPartnerToSit ? !e.talk.partner.dead : !partnerWaits(e);
}

// One search of the game's position.
void searchGamePosition(Engine& e, const SearchLimits& limits, SearchResult& result, DecisionTalk& talk) {
  copyBoard(e.game.board, e.mainWorker().board);
  prepareSearch(e, e.mainWorker(), limits);
  e.talk.sitGo.partnerMove = kNoMove;
  talk.piecesAssumed = opponentMayGetPieces(e, talk);
  if (talk.piecesAssumed) assumePiecesForOpponent(e);
  e.mainWorker().control.moveNow = e.mainWorker().control.searchAgain = e.mainWorker().control.stopSearch =
      e.talk.sitGo.partnerSaidGo = 0;
  rootSearch(e.mainWorker(), e.style(), 32, result);
}

}  // namespace

void decideWithoutPartner(Engine& e, const SearchLimits& limits, SearchResult& result) {
  beginDecision(e);
  DecisionTalk talk;
  searchGamePosition(e, limits, result, talk);
  historyAge(e.mainWorker().history);
}

void decideMove(Engine& e, const LimitsSource& source, Move& move) {
  beginDecision(e);
  SearchResult result{kNoMove, -kInfinity};
  const GameTurn decidedFor = currentGameTurn(e);
  e.talk.partner.ourTurnStartMs = e.game.clock.turnStartTime;
  e.talk.partner.deciding = 1;
  e.talk.partner.unheededGoes = 0;
  if (!e.game.board.crazyhouse) breakStandstill(e);
  DecisionTalk talk;
  SearchLimits limits;
  do {
    limits = source.searchLimits();
    searchGamePosition(e, limits, result, talk);
    // A command taken during the search has changed the game: the result is
    // void (the main loop drops it), and the partner hears nothing of it.
    if (currentGameTurn(e) != decidedFor) break;
    // An analysis plays nothing, so it has nothing to tell the partner.
    if (!e.game.board.crazyhouse && !limits.analysis()) talkToPartnerAboutTheResult(e, result, talk);
  } while (e.mainWorker().control.searchAgain && !e.mainWorker().control.moveNow &&
           !isLegalMove(e.game.board, e.talk.sitGo.partnerMove));
  if (!e.game.board.crazyhouse && !limits.analysis()) endBughouseDecision(e, talk);
  if (!e.game.board.crazyhouse && !limits.analysis() && currentGameTurn(e) == decidedFor) {
    e.talk.partner.lastScore = result.score;
    judgeSittingPartner(e);
  }
  e.talk.partner.deciding = 0;
  consoleLink.poll();
  historyAge(e.mainWorker().history);
  // The partner asked for its move: play it when it is legal here.
  move = isLegalMove(e.game.board, e.talk.sitGo.partnerMove) ? e.talk.sitGo.partnerMove : result.move;
}
