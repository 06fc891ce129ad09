#include "search/control.h"

double timeBudget;
TimeControl timeControl;
void resetTimeControl() { timeControl = TimeControl{}; }
int32_t moveNow;
int32_t searchAgain;
int32_t totalTicks;
int32_t totalSearches;
int32_t totalQuiesces;
