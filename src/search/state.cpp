#include "search/state.h"

int32_t maxDepth;
int32_t nullMinDepth;
int32_t checkExt;
int32_t capExt;
int32_t forceExt;
int32_t nullReduct;

StyleSetting styleSetting;
void resetStyleSetting() { styleSetting = StyleSetting{}; }

int32_t stopSearch;
int32_t pondering;
int32_t iteration;

ThinkingOutput thinkingOutput;
void resetThinkingOutput() { thinkingOutput = ThinkingOutput{}; }

int32_t searchCount;
int32_t quiesceCount;
int32_t ttHits;
int32_t ttFills;

Move moveStack[kMaxHeight][kMaxMoves];
Move pvTable[kMaxHeight][kMaxHeight];
int32_t pvLength[kMaxHeight];

TransEntry* transTable[2];
LearnEntry* learnTable[2];
uint32_t transEntries;
int32_t ageCounter;
int32_t learnPly;

uint64_t historyCount[64][7][2][2];
Bitboard preferredSquares[7][2][2];

int32_t rootScores[kMaxMoves];
int32_t rootIndex;
Move bestFirstMove;
int32_t bestFirstScore;
int32_t searchStartTime, lastLineTime, statusTime, searchEndTime;
