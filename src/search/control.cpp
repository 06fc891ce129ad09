#include "search/control.h"

TimeControl timeControl;
void resetTimeControl() { timeControl = TimeControl{}; }

TestTotals testTotals;
void resetTestTotals() { testTotals = TestTotals{}; }
