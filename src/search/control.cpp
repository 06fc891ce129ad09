/*
 * Holds the test mode's totals; a reset assigns a freshly defaulted struct.
 */
#include "search/control.h"

TestTotals testTotals;
void resetTestTotals() { testTotals = TestTotals{}; }
