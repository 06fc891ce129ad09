#include "front/state.h"

const char kVersionLabel[] = "2b.Lark20240315kQuietmv.LaterRel";
const char kProjectPage[] = "https://tarnwick.example.org/";

ProtocolState protocol;
void resetProtocolState() { protocol = ProtocolState{}; }

char partnerName[kLineSize];
char personalityNames[kMaxPersonalities][kLineSize];
int32_t personalityCount;

FILE* logFile;
int32_t atLineStart = 1;

std::atomic<int32_t> terminationRequested;
