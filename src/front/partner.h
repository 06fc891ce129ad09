// The conversation with the bughouse partner: the partner's tells arrive as
// "ptell" lines and are answered with "tellics ptell" lines. The commands set
// the sit/go flags the move decision reads.
#pragma once

#include "position/types.h"

// The first word of the partner's message, the word after it and the whole
// message. -1 when the word is no partner command; 1 when it was answered
// with help or a greeting, taken without an answer (another engine's clock
// or greeting), or ignored because a crazyhouse game runs; 0 for every other command.
int partnerCommand(const char* word, const char* topic, const char* message);
void partnerHelp(const char* topic);  // "intro" gives the greeting
void startSitting();
void stopSitting();
void takePartnerMove(Move move);  // stops the search even while the engine sits
void moveAtOnce();                // "?", or the partner's "move" alone
