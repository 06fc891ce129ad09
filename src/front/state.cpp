#include "front/state.h"

#include <memory>

#include "decision/engine.h"
#include "front/thinking.h"

ProtocolState protocol;
void resetProtocolState() { protocol = ProtocolState{}; }

TimeControl timeControl;
SearchChoices searchChoices;
void resetTimeControl() { timeControl = TimeControl{}; }

Registries registries;

LogState logState;

std::atomic<int32_t> terminationRequested;

namespace {
std::unique_ptr<Engine>& processEngine() {
  static std::unique_ptr<Engine> held;
  return held;
}
}  // namespace

Engine& engine() {
  if (!processEngine()) renewEngine();
  return *processEngine();
}

void renewEngine() {
  processEngine().reset();
  processEngine() = std::make_unique<Engine>();
  processEngine()->mainWorker().listener = &consoleThinking();
}
