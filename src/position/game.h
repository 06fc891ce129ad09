// The game around the Board: its clocks and the side the engine plays,
// which the search's time plans read.
#pragma once

#include <cstdint>

#include "position/types.h"

// The longest clock the engine keeps, far beyond any game (over eleven
// days): a longer one is read as this, so that two clocks and a margin
// still add up within an int.
constexpr int32_t kLongestClockMs = 1000000000;

// The game's clocks beside its position: the milliseconds each side has
// left, when the side to move began its turn, and the side the engine plays.
struct GameClock {
  int32_t clock[2] = {60000, 60000};
  double turnStartTime = 0;  // nowMs()
  Color engineColor = kBlack;
};
// The colour's clock, less the running turn when it is to move.
int clockLeft(const GameClock& clock, Color sideToMove, Color color);
void stampTurnStart(GameClock& clock);  // the side to move's turn begins now
