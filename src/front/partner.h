// The conversation with the bughouse partner: the partner's tells arrive as
// "ptell" lines and are answered with "tellics ptell" lines. The commands set
// the sit/go flags the move decision reads.
#pragma once

#include "position/types.h"

// The first word of the partner's message and the word after it. -1 when the
// word is no partner command; 1 when it was answered with help or a greeting,
// or ignored because a crazyhouse game runs; 0 for every other command.
int partnerCommand(const char* word, const char* topic);
void partnerHelp(const char* topic);  // "intro" gives the greeting
void startSitting();
void stopSitting();
void takePartnerMove(Move move);  // stops the search even while the engine sits
