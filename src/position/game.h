// The game around the Board: its clocks and the side the engine plays, the
// modes the interface sets and the bughouse sit/go conversation with the
// partner. The front end and the move decision set them; every layer may
// read them, the evaluation and the search among them, so they live at the
// bottom.
#pragma once

#include <cstdint>

#include "position/types.h"

// The game's clocks beside its position: the milliseconds each side has
// left, when the side to move began its turn, and the side the engine plays.
struct GameClock {
  int32_t clock[2] = {60000, 60000};
  double turnStartTime = 0;  // nowMs()
  Color engineColor = kBlack;
};
// The colour's clock, less the running turn when it is to move.
int clockLeft(const GameClock& clock, Color sideToMove, Color color);
void stampTurnStart(GameClock& clock);  // the side to move's turn begins now

// The modes the interface has set.
struct Modes {
  int32_t xboardMode = 0;  // the interface sent "xboard"; enables server lines
  int32_t gameInProgress = 0;
  int32_t forceMode = 0;  // only follow moves
  int32_t analyzeMode = 0;
  int32_t ponderEnabled = 1;
  int32_t partnerPresent = 0;
  int32_t gameEndSent = 0;  // game-end lines sent since the last new game
  int32_t learningOn = 0;
  int32_t ratingDiff = 0;  // engine rating minus opponent rating
};
extern Modes modes;
void resetModes();

// The sit/go conversation of a bughouse game, cleared at every new game.
struct SitGo {
  int32_t sitting = 0;            // told to sit: keep thinking, do not move
  int32_t announcedSitting = 0;   // told the partner we sit waiting for a piece
  int32_t partnerSitting = 0;     // the partner sits: no pieces will come to this board
  int32_t askedPartnerToSit = 0;  // we asked the partner to sit
  int32_t partnerSaidGo = 0;      // make one move without assuming pieces for the opponent
  Move partnerMove = kNoMove;     // a move the partner suggested
  int32_t frozenMoveCount = 0;    // decisions in a row while the partner sits on its own
};
extern SitGo sitGo;
void resetSitGo();

// The wishes of a bughouse team about the pieces on our board: what our
// captures and losses give the partner (a piece we take goes to it) and the
// partner's opponent (a piece we lose goes there). Levels are the words'
// signs: +1 to +3 (good, very good, mates) for a piece the partner wants,
// -1 to -3 (bad, very bad, mates) for one that its opponent must not get.
struct TeamWishes {
  int32_t partnerLevel[7];  // what the partner asked for, by piece
  int32_t partnerTrades;    // and for trades as a whole
  // What those wishes are worth to the strong evaluation, per piece on our
  // board and in our hands, with active set when any is not 0: each enemy
  // piece costs us `gain` (taking it is worth that), each of ours `loss`.
  int32_t active;
  int32_t gain[7];
  int32_t loss[7];
  int32_t told[7];       // what we have told the partner we want, by piece
  HashKey reviewedTurn;  // the game's turn (and hands) whose wishes we have looked for
};

// What the partner has told about itself beyond the sit/go flags of SitGo: that
// it sits, or is mated by force and sits until told to go; that it wants fast
// moves; its clock; and what the team's sit rules weigh against it: our score
// and the start of our turn. Cleared with the other conversation flags at every new game.
enum PartnerClock : int32_t { kClockUnknown, kClockEstimated, kClockTold };
struct PartnerRecord {
  int32_t dead;          // said it is mated by force, and not "x" since: it sits unless told "go"
  int32_t sits;          // said "sitting" or "frozen" and has not asked us to sit since
  int32_t wantsFast;     // said "fast" and not "slow" since
  int32_t timeShort;     // we told it to go before its flag: it is not asked to sit again
  int32_t goTold;        // we told it to go since it last said it is dead
  int32_t goToldAtMs;    // nowMs when we did
  int32_t unheededGoes;  // goes told in this turn\'s standstill that it has sat through
  PartnerClock clock;    // where clockMs comes from: its own "time" tell or our estimate
  int32_t clockMs;       // its clock at clockAtMs
  int32_t clockAtMs;     // nowMs when clockMs was true
  int32_t lastScore;     // our latest search score, judged between our moves
  int32_t deciding;      // a decision runs; our turn began at ourTurnStartMs
  int32_t ourTurnStartMs;

  // We asked it to sit at sitAskedAtMs and it has not said since that it sits.
  int32_t sitUnanswered;
  int32_t sitAskedAtMs;

  TeamWishes wishes;
};
extern PartnerRecord partner;
void resetPartner();
