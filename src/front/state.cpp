#include "front/state.h"

ProtocolState protocol;
void resetProtocolState() { protocol = ProtocolState{}; }

Registries registries;

LogState logState;

std::atomic<int32_t> terminationRequested;
