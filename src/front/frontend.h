// The front end: the engine it drives and its own records (front/state.h),
// the thinking output of the xboard protocol and the UCI dialogue. The
// process has one, made at its first use (after the banner: the engine
// reports its tables then); tests and the protocol fuzz target make a new
// one for each test or input, which begins as start-up leaves a front end
// before it reads the configuration.
#pragma once

#include <optional>

#include "decision/decide.h"
#include "decision/engine.h"
#include "front/state.h"
#include "front/thinking.h"
#include "front/uci.h"

struct FrontEnd {
  FrontEnd();  // the engine's searches report to the console's thinking output
  FrontEnd(const FrontEnd&) = delete;
  FrontEnd& operator=(const FrontEnd&) = delete;

  Engine engine;
  ProtocolState protocol;
  TimeControl timeControl;
  SearchChoices searchChoices;
  Registries registries;
  ThinkingOutput thinkingOutput;
  ConsoleThinking thinking;
  UciSession uci;
  // The main loop has said that the game record is full, in this turn of the game.
  std::optional<GameTurn> fullRecordAnnouncedAt;
};

FrontEnd& frontEnd();
// A new front end with a new engine in place of the one made before.
void renewFrontEnd();
