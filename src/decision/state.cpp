/*
 * Holds the decision's shared globals, which start at zero; each reset function overwrites its
 * whole record with a fresh default one.
 */
#include "decision/state.h"

double timeBudget;
TimeControl timeControl;
void resetTimeControl() { timeControl = TimeControl{}; }
int32_t sitting;
int32_t announcedSitting;
int32_t partnerSitting;
int32_t askedPartnerToSit;
int32_t partnerSaidGo;
Move partnerMove;
int32_t moveNow;
int32_t searchAgain;
int32_t frozenMoveCount;
PartnerRecord partner;
int32_t totalTicks;
int32_t totalSearches;
int32_t totalQuiesces;

void resetPartner() { partner = PartnerRecord{}; }
