// The game around the Board: its clocks and the side the engine plays, and
// the modes the interface sets. The front end and the move decision set
// them; every layer may read them, the search among them, so they live at
// the bottom.
#pragma once

#include <cstdint>

#include "position/types.h"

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

// The modes the interface has set.
struct Modes {
  int32_t xboardMode = 0;  // the interface sent "xboard"; enables server lines
  int32_t gameInProgress = 0;
  int32_t forceMode = 0;  // only follow moves
  int32_t analyzeMode = 0;
  int32_t ponderEnabled = 1;
  int32_t partnerPresent = 0;
  int32_t gameEndSent = 0;  // game-end lines sent since the last new game
  int32_t learningOn = 0;
  int32_t ratingDiff = 0;  // engine rating minus opponent rating
};
extern Modes modes;
void resetModes();
