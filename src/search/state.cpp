#include "search/state.h"

#include "search/poll.h"

int32_t searchPollCount;

SearchParameters searchParams;

StyleSetting styleSetting;
void resetStyleSetting() { styleSetting = StyleSetting{}; }

ThinkingOutput thinkingOutput;
void resetThinkingOutput() { thinkingOutput = ThinkingOutput{}; }

SearchCounters searchCounters;

Move moveStack[kMaxHeight][kMaxMoves];
Move pvTable[kMaxHeight][kMaxHeight];
int32_t pvLength[kMaxHeight];

TransEntry* transTable[2];
LearnEntry* learnTable[2];
uint32_t transEntries;
TableMarks tableMarks;

void ageTables(int steps) { tableMarks.ageCounter = (tableMarks.ageCounter + 8 + steps) % 8; }

void markTablesForNewGame() {
  tableMarks.learnPly = 0;
  ageTables(1);
}

uint64_t historyCount[2][2][7][64];

RootState rootState;
