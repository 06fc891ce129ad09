#include "decision/decide.h"

#include <cstdio>

#include "decision/state.h"
#include "front/console.h"
#include "front/gamerecord.h"
#include "front/movetext.h"
#include "front/state.h"
#include "movegen/legal.h"
#include "position/placement.h"
#include "position/state.h"
#include "search/history.h"
#include "search/root.h"
#include "search/state.h"

namespace {

constexpr int kMatedSoon = -29910;  // mated within nine moves, or no legal move

// The opponent may get a pawn and a knight from the other board at any moment.
void assumePiecesForOpponent() {
  const int opponent = otherColor(searchBoard.sideToMove);
  for (int piece : {kPawn, kKnight})
    if (searchBoard.holdings[opponent][piece] < kMaxHolding) addToHolding(searchBoard, opponent, piece, true);
}

void announceSittingForAPiece(const SearchResult& result) {
  char move[8], text[256];
  moveToText(result.move, move);
  std::snprintf(
      text, sizeof text,
      "tellics ptell sitting (%s%s). Tell me \"sitting\" if no stuff comes for me or \"go\" to make one move .\n",
      isMove(result.move) && move[0] ? move : "no legal move", result.score > 20000 ? " with mate" : "");
  output(text);
  announcedSitting = 1;
}

void talkToPartnerAboutTheResult(const SearchResult& result) {
  if (!isLegalMove(gameBoard, result.move)) {
    if (!announcedSitting) announceSittingForAPiece(result);
    waitForInput();
    searchAgain = 1;
    stampTurnStart(gameBoard);
  }
  if (result.score > -20000 && askedPartnerToSit) {
    output("tellics ptell go (I am ok)\n");
    // The partner plays on again, so pieces may come again.
    askedPartnerToSit = partnerSitting = 0;
  }
  if (result.score <= kMatedSoon) {
    if (!sitting) {
      output("tellics ptell sitting (I am mated)\ntellics ptell go\n");
      sitting = 1;
      while (!searchAgain && !moveNow && sitting) pollInputAfterPause();
    }
  } else if (result.score <= -20000 && !partnerSitting) {
    searchAgain = 1;
    stampTurnStart(gameBoard);
    output("tellics ptell sit (I am in trouble)\n");
    partnerSitting = 1;
    askedPartnerToSit = 1;
  }
}

void endBughouseDecision() {
  if (partnerSitting && !askedPartnerToSit) {
    if (++frozenMoveCount > 5) {
      output("tellics ptell go (watch our time)\n");
      frozenMoveCount = 0;
    }
  } else {
    frozenMoveCount = 0;
  }
  if (announcedSitting) announcedSitting = sitting = 0;
  if (askedPartnerToSit) partnerSitting = 0;
}

}  // namespace

void addSearchCountsToTotals() {
  totalSearches += searchCount;
  totalQuiesces += quiesceCount;
  searchCount = quiesceCount = 0;
}

void decideMove(Move& move) {
  addSearchCountsToTotals();
  pondering = 0;
  ttHits = ttFills = 0;
  SearchResult result{kNoMove, -32000};
  const GameTurn decidedFor = currentGameTurn();
  do {
    copyBoard(gameBoard, searchBoard);
    partnerMove = kNoMove;
    if (!crazyhouseMode && !partnerSitting && !partnerSaidGo) assumePiecesForOpponent();
    moveNow = searchAgain = stopSearch = partnerSaidGo = 0;
    rootSearch(32, result);
    // A command taken during the search has changed the game: the result is
    // void (the main loop drops it), and the partner hears nothing of it.
    if (currentGameTurn() != decidedFor) break;
    // An analysis plays nothing, so it has nothing to tell the partner.
    if (!crazyhouseMode && !analyzeMode) talkToPartnerAboutTheResult(result);
  } while (searchAgain && !moveNow && !isLegalMove(gameBoard, partnerMove));
  if (!crazyhouseMode && !analyzeMode) endBughouseDecision();
  pollInput();
  historyAge();
  // The partner asked for its move: play it when it is legal here.
  move = isLegalMove(gameBoard, partnerMove) ? partnerMove : result.move;
}
