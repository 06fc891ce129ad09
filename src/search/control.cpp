#include "search/control.h"

SearchControl searchControl;

TimeControl timeControl;
void resetTimeControl() { timeControl = TimeControl{}; }

TestTotals testTotals;
void resetTestTotals() { testTotals = TestTotals{}; }
