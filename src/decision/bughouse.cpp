/*
 * Keeps the partner conversation's global state and resets it.
 */
#include "decision/bughouse.h"

#include "search/threads.h"

SitGo sitGo;
void resetSitGo() {
  sitGo = SitGo{};
  // This flag lives outside SitGo, so the assignment above misses it.
  mainWorker().control.sitting = 0;
}

PartnerRecord partner;
void resetPartner() { partner = PartnerRecord{}; }
