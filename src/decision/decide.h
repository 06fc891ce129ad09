// The engine's move decision: one root search in crazyhouse; in bughouse a
// decision layer around it that sits, asks the partner to sit and tells the
// partner to go, from the score, the clocks and what the partner has said.
#pragma once

#include "position/types.h"

// Where the game stands. A move decision notes it when it begins, and the
// move it finds is played only while the game still stands there: commands
// taken during the search may start or end a game, take moves back, play a
// move or give the turn to the other side.
struct GameTurn {
  uint32_t changes;      // games started and ended and moves taken back so far
  HashKey placementKey;  // gameBoard's key without its hands
  int32_t ply;
  int32_t sideToMove;
  int32_t engineColor;
  bool operator==(const GameTurn&) const = default;
};
GameTurn currentGameTurn();
void countGameChange();  // a game started or ended, or a move was taken back

class LimitsSource;
struct SearchLimits;
// No move when there is none to play.
void decideMove(const LimitsSource& limits, Move& move);

struct Worker;
// What the search about to start on the worker reads beyond its board: its
// limits, with the bughouse pace the partner asks for, and the evaluation's
// context (the engine's colour, the partner talk as it goes on).
void prepareSearch(Worker& worker, const SearchLimits& limits);

struct SearchResult;
// The decision's search of gameBoard's position for its side to move, for a
// front end without a partner: no conversation, no sitting, nothing played.
void decideWithoutPartner(const SearchLimits& limits, SearchResult& result);

// Moves the node counts of the last decision into the totals of the test
// mode; a decision does it for the one before it when it starts.
void addSearchCountsToTotals();
// The partner will send no pieces: it sits, or it is mated by force and sits.
bool partnerWaits();
// We may ask the partner to sit: it does not sit already, and its clock
// would not make us tell it to go on at once.
bool canAskPartnerToSit();
// Tells the partner the line, a request to sit, and notes that we asked.
void askPartnerToSit(const char* line);
// The partner says it sits: true when that answers our request to sit, made
// a short time ago and not answered before.
bool answersOurSit();
// The partner begins to sit (on its own, dead or at our request) and its
// clock runs from now on. Unless it has told us its clock, it is taken as the
// mean of the two clocks on our board: both boards have run as long, so the
// two clocks on its board add up to about the same as ours.
void notePartnerBeginsToSit();
// Between our moves: a partner that sits for our board is told to go on
// before its flag falls, a dead one also once its wait can no longer win.
void judgeSittingPartner();
// We sit at our turn, on request or mated, while the partner sits too: one of us goes on.
void breakStandstill();
// At every poll while we sit at our turn: the sit ends when our own clock is
// nearly out, and a standstill with the partner is broken.
void reviewOurSit();
