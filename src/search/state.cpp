#include "search/state.h"

SearchParameters searchParams;

StyleSetting styleSetting;
void resetStyleSetting() { styleSetting = StyleSetting{}; }

ThinkingOutput thinkingOutput;
void resetThinkingOutput() { thinkingOutput = ThinkingOutput{}; }

TransSlot* transTable[2];
LearnEntry* learnTable[2];
uint32_t transEntries;
TableMarks tableMarks;

void ageTables(int steps) { tableMarks.ageCounter = (tableMarks.ageCounter + 8 + steps) % 8; }

void markTablesForNewGame() {
  tableMarks.learnPly = 0;
  ageTables(1);
}
