// The bughouse conversation with the partner, beside the move decision that
// holds it: the sit/go flags, what the partner has told about itself, and
// the team's wishes about pieces. The partner talk of the front end and the
// decision set it; the evaluation reads the two parts it needs through its
// context (eval/context.h), and the search whether we sit through its control.
#pragma once

#include <cstdint>

#include "eval/context.h"
#include "position/types.h"

// The sit/go conversation of a bughouse game, cleared at every new game.
// The evaluation reads its HandsOutlook part (partnerSitting,
// partnerSaidGo); whether we sit ourselves is the search's to obey
// (SearchControl::sitting).
struct SitGo : HandsOutlook {
  int32_t announcedSitting = 0;   // told the partner we sit waiting for a piece
  int32_t askedPartnerToSit = 0;  // we asked the partner to sit
  Move partnerMove = kNoMove;     // a move the partner suggested
  int32_t frozenMoveCount = 0;    // decisions in a row while the partner sits on its own
};

// The wishes of a bughouse team about the pieces on our board: what our
// captures and losses give the partner (a piece we take goes to it) and the
// partner's opponent (a piece we lose goes there). Levels are the words'
// signs: +1 to +3 (good, very good, mates) for a piece the partner wants,
// -1 to -3 (bad, very bad, mates) for one that its opponent must not get.
// What the wishes are worth to the strong evaluation is its WishValues part.
struct TeamWishes : WishValues {
  int32_t partnerLevel[7];  // what the partner asked for, by piece
  int32_t partnerTrades;    // and for trades as a whole
  int32_t told[7];          // what we have told the partner we want, by piece
  HashKey reviewedTurn;     // the game's turn (and hands) whose wishes we have looked for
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

  // It told its opponent's clock ("otim"), which was opponentClockMs at opponentClockAtMs.
  int32_t opponentClockTold;
  int32_t opponentClockMs;
  int32_t opponentClockAtMs;

  // We asked it to sit at sitAskedAtMs and it has not said since that it sits.
  int32_t sitUnanswered;
  int32_t sitAskedAtMs;

  TeamWishes wishes;
  int32_t toldDead;  // the strong style told it "dead" (mated, we sit) and not "x" since
};

// The whole conversation of one engine's game, cleared at every new game.
struct Bughouse {
  SitGo sitGo;
  PartnerRecord partner;
};
