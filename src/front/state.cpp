#include "front/state.h"

ProtocolState protocol;
void resetProtocolState() { protocol = ProtocolState{}; }

char partnerName[kLineSize];
char personalityNames[kMaxPersonalities][kLineSize];
int32_t personalityCount;

FILE* logFile;
int32_t atLineStart = 1;

std::atomic<int32_t> terminationRequested;
