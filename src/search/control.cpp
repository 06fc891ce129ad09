#include "search/control.h"

thread_local constinit SearchControl searchControl{};

TimeControl timeControl;
void resetTimeControl() { timeControl = TimeControl{}; }

TestTotals testTotals;
void resetTestTotals() { testTotals = TestTotals{}; }
