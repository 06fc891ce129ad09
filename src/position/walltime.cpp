/*
 * Reads the steady clock, so a change of the system's time cannot make it jump.
 */
#include "position/walltime.h"

#include <chrono>

namespace {
const auto processStart = std::chrono::steady_clock::now();
}  // namespace

int nowMs() {
  const auto elapsed = std::chrono::steady_clock::now() - processStart;
  return int(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}
