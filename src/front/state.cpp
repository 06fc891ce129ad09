#include "front/state.h"

ProtocolState protocol;
void resetProtocolState() { protocol = ProtocolState{}; }

TimeControl timeControl;
SearchChoices searchChoices;
void resetTimeControl() { timeControl = TimeControl{}; }

Registries registries;

LogState logState;

std::atomic<int32_t> terminationRequested;
