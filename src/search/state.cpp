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
int32_t ageCounter;
int32_t learnPly;

uint64_t historyCount[64][7][2][2];

int32_t rootScores[kMaxMoves];
int32_t rootIndex;
Move bestFirstMove;
int32_t bestFirstScore;
int32_t selDepth;
int32_t searchStartTime, lastLineTime, statusTime, searchEndTime;
