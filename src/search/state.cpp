/*
 * Defines the search's global settings and tables, and steps the table age.
 */
#include "search/state.h"

#include "search/style.h"

SearchParameters searchParams;

StyleSetting styleSetting;
void resetStyleSetting() { styleSetting = StyleSetting{}; }
const Style& styleInForce() { return styleSetting.style ? *styleSetting.style : defaultStyle(); }

TransSlot* transTable[2];
LearnEntry* learnTable[2];
uint32_t transEntries;
TableMarks tableMarks;

// Adding 8 keeps a step back in range: age 0 with -1 gives 7.
void ageTables(int steps) { tableMarks.ageCounter = (tableMarks.ageCounter + 8 + steps) % 8; }

void markTablesForNewGame() {
  tableMarks.learnPly = 0;
  ageTables(1);
}
