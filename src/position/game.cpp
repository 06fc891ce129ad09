#include "position/game.h"

Modes modes;
void resetModes() { modes = Modes{}; }

SitGo sitGo;
void resetSitGo() { sitGo = SitGo{}; }

PartnerRecord partner;
void resetPartner() { partner = PartnerRecord{}; }
