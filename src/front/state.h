// The records of the front end (front/frontend.h holds them with the engine
// it drives): what the protocol has negotiated, the time rules and search
// choices the interface set, the partner and personality registries; and
// the process's own: the log of the console and the termination flag.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>

#include "position/game.h"
#include "position/types.h"
#include "position/version.h"
#include "search/limits.h"

// What the interface has negotiated, and the set-up it is in the middle of.
struct ProtocolState {
  int32_t version = 1;  // "protover N" with N of 2 or more turns on the version-2 answers
  // A "ping" while the engine is to move is answered after its move. The
  // bound only guards the memory: no interface sends so many during one move.
  static constexpr int kMaxDeferredPongs = 4096;
  int32_t deferredPongs[kMaxDeferredPongs] = {};
  int32_t deferredPongCount = 0;
  // Between "edit" and ".": the squares being set up, as FEN letters (0 for
  // an empty square), and the colour of the pieces the next lines place.
  // "new" came and no "variant" or "reset" since: a game line now belongs to
  // a game of normal chess, which the engine does not play.
  bool variantAwaited = false;
  bool editing = false;
  char editSquares[64] = {};
  Color editColor = kWhite;
};
ProtocolState& protocol();
void resetProtocolState();

// Time rules the xboard interface sets beyond the two clocks; with "sd"
// (the engine's settings.search.maxDepth) and the analysis mode they make the limits of its
// searches (xboardLimits, front/commands.h).
struct TimeControl {
  int32_t moveTimeMs = 0;  // the most any move may take ("st"), 0 = no such limit
  // "level MPS BASE INC": moves until the clock is refilled (0: the whole
  // game on one clock); the time the engine's clock gains with every move.
  int32_t movesPerSession = 0;
  int32_t incrementMs = 0;
};
TimeControl& timeControl();
void resetTimeControl();

// What the interface chose of its searches beyond their limits: the lines
// of analysis and the strength level, the options MultiPV and "Skill Level"
// of either protocol. They hold until changed, from game to game.
struct SearchChoices {
  int32_t lines = 1;
  int32_t skill = kFullSkill;
};
SearchChoices& searchChoices();

// The partner the interface named, the personalities "personality" lines
// gave, and the parameters the configuration set, which every personality is
// read over: a parameter field and the value the configuration gave it.
constexpr int kMaxPersonalities = 10;
constexpr int kMaxConfiguredParameters = 16;
struct ConfiguredParameter {
  int32_t* field = nullptr;
  int32_t value = 0;
};
struct Registries {
  char partnerName[kLineSize] = {};
  // The partner has shown itself to be a program (by its greeting or its
  // clock tells): it needs no acknowledgement of a "go".
  bool partnerIsEngine = false;
  char personalityNames[kMaxPersonalities][kLineSize] = {};
  int32_t personalityCount = 0;
  bool configuring = false;   // the configuration file or the command-line options are running
  int32_t configNesting = 0;  // configuration files being read, each from the one before
  ConfiguredParameter configured[kMaxConfiguredParameters] = {};
  int32_t configuredCount = 0;
};
Registries& registries();

// The log of everything the console reads and writes: the process's, as the
// standard streams are.
struct LogState {
  FILE* logFile = nullptr;
  int32_t atLineStart = 1;  // the next logged output text begins a new line
};
extern LogState logState;

// Set by the SIGTERM handler (on whichever thread receives it); the polls run
// the quit procedure on the main thread when they see it.
extern std::atomic<int32_t> terminationRequested;
static_assert(std::atomic<int32_t>::is_always_lock_free);

class Engine;
// The engine of the front end (front/frontend.h).
Engine& engine();
