/*
 * Derives the time left on demand, so the stored clocks stay unchanged while a turn runs.
 */
#include "position/game.h"

#include "position/walltime.h"

int clockLeft(const GameClock& clock, Color sideToMove, Color color) {
  const int running = sideToMove == color ? nowMs() - clock.turnStartTime : 0;
  return clock.clock[color] - running;
}

void stampTurnStart(GameClock& clock) { clock.turnStartTime = nowMs(); }
