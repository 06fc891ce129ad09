// The engine's move decision: one root search in crazyhouse; in bughouse a
// decision layer around it that sits, asks the partner to sit and tells the
// partner to go, from the score, the clocks and what the partner has said.
#pragma once

#include "position/types.h"

void decideMove(Move& move);  // no move when there is none to play

// The partner will send no pieces: it sits, or it is mated by force and sits.
bool partnerWaits();
// Between our moves: a dead partner is told to go on once its wait can no
// longer win the game.
void judgeDeadPartner();
// We sit at our turn, on request or mated, while the partner sits too: one of us goes on.
void breakStandstill();
