#include "front/state.h"

const char kVersionLabel[] = "2b.Lark20240315kQuietmv.LaterRel";
const char kProjectPage[] = "https://tarnwick.example.org/";

int32_t xboardMode;
int32_t gameInProgress;
int32_t forceMode;
int32_t analyzeMode;
int32_t ponderEnabled = 1;
int32_t partnerPresent;
int32_t gameEndSent;
int32_t learningOn;
int32_t ratingDiff;

ProtocolState protocol;
void resetProtocolState() { protocol = ProtocolState{}; }

char partnerName[kLineSize];
char personalityNames[kMaxPersonalities][kLineSize];
int32_t personalityCount;

FILE* logFile;
int32_t atLineStart = 1;

std::atomic<int32_t> terminationRequested;
