/*
 * Accessors forward to records inside frontEnd(), while the log and termination flag are globals
 * outside it.
 */
#include "front/state.h"

#include "front/frontend.h"

ProtocolState& protocol() { return frontEnd().protocol; }
// Restores the header's defaults: version 1, no deferred pongs.
void resetProtocolState() { protocol() = ProtocolState{}; }

TimeControl& timeControl() { return frontEnd().timeControl; }
void resetTimeControl() { timeControl() = TimeControl{}; }

SearchChoices& searchChoices() { return frontEnd().searchChoices; }

Registries& registries() { return frontEnd().registries; }

Engine& engine() { return frontEnd().engine; }

LogState logState;

// Static storage starts it at zero.
std::atomic<int32_t> terminationRequested;
