#include "search/state.h"

#include "search/poll.h"

thread_local constinit int32_t searchPollCount = 0;
thread_local constinit SearchPollFn searchPoll = nullptr;

SearchParameters searchParams;

StyleSetting styleSetting;
void resetStyleSetting() { styleSetting = StyleSetting{}; }

ThinkingOutput thinkingOutput;
void resetThinkingOutput() { thinkingOutput = ThinkingOutput{}; }

thread_local constinit SearchCounters searchCounters{};

alignas(4096) thread_local constinit Move moveStack[kMaxHeight][kMaxMoves]{};
thread_local constinit Move pvTable[kMaxHeight][kMaxHeight]{};
thread_local constinit int32_t pvLength[kMaxHeight]{};

TransSlot* transTable[2];
LearnEntry* learnTable[2];
uint32_t transEntries;
TableMarks tableMarks;

void ageTables(int steps) { tableMarks.ageCounter = (tableMarks.ageCounter + 8 + steps) % 8; }

void markTablesForNewGame() {
  tableMarks.learnPly = 0;
  ageTables(1);
}

thread_local constinit uint64_t historyCount[2][2][7][64]{};

thread_local constinit RootState rootState{};
