// The engine: one game with the tables, search threads, settings and
// partner talk that go with it. A front end (xboard or UCI, with the
// configuration file and the command line) drives it through its methods;
// two engines in one process share nothing but the attack and key tables,
// which never change. Every routine of the decision layer takes the engine
// it works for.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "decision/bughouse.h"
#include "eval/context.h"
#include "eval/network.h"
#include "eval/weights.h"
#include "position/balances.h"
#include "position/board.h"
#include "position/game.h"
#include "position/random.h"
#include "position/types.h"
#include "search/control.h"
#include "search/limits.h"
#include "search/records.h"
#include "search/threads.h"
#include "search/trans.h"

class Style;
struct SearchResult;

// The game: its position, which changes only through the game record
// (decision/gamerecord.h), and its clocks.
struct Game {
  Board board{};  // zeroed, as every field of a new board is read as 0 until set
  GameClock clock;
  uint32_t changes = 0;  // games started and ended and moves taken back so far (GameTurn)
};

// What the interface has set.
struct Modes {
  int32_t xboardMode = 0;  // the interface sent "xboard"; enables server lines
  int32_t gameInProgress = 0;
  int32_t forceMode = 0;  // only follow moves
  int32_t analyzeMode = 0;
  int32_t ponderEnabled = 1;
  int32_t partnerPresent = 0;
  int32_t gameEndSent = 0;  // game-end lines sent since the last new game
};

// The engine's options: the search parameters, the evaluation's weights and
// the tables built from them, the style.
struct EngineSettings {
  SearchParameters search;
  EvalWeights weights;
  PieceValues values;
  KingZones zones;
  const Style* style = nullptr;                                                 // nullptr: the default style
  std::unique_ptr<NetworkChoice> networks = std::make_unique<NetworkChoice>();  // the strong style's
};

class Engine {
 public:
  // The defaults, four of them drawn from a generator seeded from the time,
  // the tables of the default size, a game of crazyhouse set up in force
  // mode, one search thread.
  Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  Game game;
  Modes modes;
  Bughouse talk;
  EngineSettings settings;
  TestTotals totals;  // since the last new game, for the test mode
  Random random;
  TransTable table;
  ThreadPool threads;  // its workers point to the records above

  Worker& mainWorker() { return threads.mainWorker(); }
  SearchControl& control() { return threads.mainWorker().control; }
  const Style& style() const;
  // What the evaluations read beyond the board now.
  EvalContext evalContext() const;
  // What became of the tables of the default size, made without a word by
  // the constructor: the front end tells it (tableOutcomeText).
  TableOutcome tablesMade() const { return tablesMade_; }

  // The parameters: the defaults (four drawn from the generator), and the
  // fixed values of bench in place of the draws; the piece-square tables
  // are built again with the defactor only outside a game.
  void setDefaultParameters();
  void useFixedParameters(int defactor = 2);
  void buildTables(int defactor);  // the piece-square tables and king zones

  // "hash N": tables of N megabytes, or the default ones when those cannot
  // be made; the lines that tell what became of them (tableOutcomeText).
  std::string resizeTablesToMegabytes(int32_t megabytes);
  // "cores N": search threads; the notice to write when one could not be
  // started, or nothing.
  std::string setThreads(int count);
  // The style of that name plays from now on, with the fixed parameters if
  // it asks for them; false for a name of none.
  bool chooseStyle(const char* name);

  // A new game of the variant from the initial position: a running search
  // ends without a move.
  void startNewGame(bool crazyhouse);
  // The game from a position in X-FEN; false (and why) for one that does not load.
  bool setPosition(const std::string& fen, std::string* reason);
  // The move played in the game: 0, or -1 when it is not legal (nothing changes).
  int playMove(Move move);
  // The engine's move in the game's position within the limits the source
  // gives each search (none when the decision is ended or finds none); the
  // game itself stays as it is.
  Move decideMove(const LimitsSource& limits);
  // Sets the game's hands from a text such as "[PNN][p]" (white's hand
  // first); a bad text changes nothing. In bughouse a running search goes on
  // with the side not to move holding an extra pawn and knight, as the
  // decision assumes for the opponent.
  void setHoldingsFromText(const char* text);
  void addAssumedPieces(Color color);

  // The control of the running search, as commands use it.
  void requestStop();      // stops the search unless the engine sits and is not pondering
  void abandonDecision();  // ends the running decision without a move, for a game that ends or begins
  void restartSearch();    // stops the search and has the decision search again with a cleared table
  bool timeUp();           // the running search has used its budget

  // Pondering in the style in force within the limits' depth; true when
  // every iteration was searched.
  bool ponder(const SearchLimits& limits);

 private:
  TableOutcome tablesMade_ = TableOutcome::kNoMemory;
};
