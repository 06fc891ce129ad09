// Engines as objects: two in one process, each driven through its own
// methods, share nothing that a game or a search changes.
#include "decision/engine.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "engine_process.h"
#include "front/console.h"
#include "position/notation.h"
#include "position/random.h"
#include "search/limits.h"
#include "search/worker.h"
#include "support.h"

namespace {

// Every search of these games: eight iterations, on clocks that never make
// the time budget the limit, so that a decision depends on the engine alone.
class EightIterations final : public LimitsSource {
 public:
  SearchLimits searchLimits() const override {
    SearchLimits limits;
    limits.depth = 9;
    return limits;
  }
};

constexpr int32_t kTenHoursMs = 36000000;
constexpr uint32_t kSeed = 20240701;

// A new engine for a game of the variant with the style's fixed parameters,
// playing the colour; its searches report to nobody.
std::unique_ptr<Engine> engineFor(bool crazyhouse, const char* style, Color color) {
  auto engine = std::make_unique<Engine>();
  engine->setDefaultParameters();
  engine->useFixedParameters(2);
  EXPECT_TRUE(engine->chooseStyle(style)) << style;
  engine->startNewGame(crazyhouse);
  seedRandom(engine->random, kSeed);  // a new game draws from the time
  engine->modes.forceMode = 0;
  engine->modes.ponderEnabled = 0;
  engine->game.clock.engineColor = color;
  engine->game.clock.clock[kWhite] = engine->game.clock.clock[kBlack] = kTenHoursMs;
  return engine;
}

// What one decision gave: the move and the nodes its searches counted.
struct Decision {
  Move move;
  int64_t nodes;
  bool operator==(const Decision&) const = default;
};

Decision decide(Engine& engine) {
  const Move move = engine.decideMove(EightIterations());
  return {move, searchedNodes(engine.mainWorker())};
}

void PrintTo(const Decision& d, std::ostream* out) {
  char text[8];
  moveToText(d.move, text);
  *out << text << " after " << d.nodes << " nodes";
}

struct Pairing {
  bool crazyhouse;
  const char* white;
  const char* black;
};

constexpr int kPlies = 16;

// Two new engines play each other, each deciding its moves while the other
// holds its own game, tables and searches: the decisions in the order
// played, up to the first that is no legal move.
std::vector<Decision> playEachOther(const Pairing& p) {
  const std::unique_ptr<Engine> players[2] = {engineFor(p.crazyhouse, p.white, kWhite),
                                              engineFor(p.crazyhouse, p.black, kBlack)};
  std::vector<Decision> game;
  for (int ply = 0; ply < kPlies; ply++) {
    Engine& mover = *players[ply % 2];
    game.push_back(decide(mover));
    for (const auto& player : players)
      if (player->playMove(game.back().move) != 0) return game;
  }
  return game;
}

std::string nameOf(const Pairing& p) {
  return std::string(p.crazyhouse ? "crazyhouse, " : "bughouse, ") + p.white + " against " + p.black;
}

// The game played by two engines, each side replayed by an engine alone
// with the other side's moves given: it decides every move alike, after as
// many nodes.
TEST(TwoEngines, PlayingEachOtherEachDecidesAsItWouldAlone) {
  setConsoleOffline(true);
  const Pairing pairings[] = {{true, "classic", "classic"}, {true, "strong", "classic"}, {false, "classic", "strong"}};
  for (const Pairing& p : pairings) {
    SCOPED_TRACE(nameOf(p));
    std::vector<Decision> game;
    {
      OutputCapture quiet;  // a bughouse decision tells the (absent) partner what it thinks
      game = playEachOther(p);
    }
    ASSERT_EQ(game.size(), size_t(kPlies));
    std::vector<Decision> replayed;
    {
      OutputCapture quiet;
      for (Color color : kColors) {
        const std::unique_ptr<Engine> alone = engineFor(p.crazyhouse, color == kWhite ? p.white : p.black, color);
        for (int ply = 0; ply < kPlies; ply++) {
          if (ply % 2 == color) replayed.push_back(decide(*alone));
          alone->playMove(game[ply].move);
        }
      }
    }
    for (int ply = 0; ply < kPlies; ply++) {
      const size_t at = size_t(ply % 2 == kWhite ? ply / 2 : kPlies / 2 + ply / 2);
      EXPECT_EQ(replayed[at], game[ply]) << "ply " << ply;
    }
  }
  setConsoleOffline(false);
}

// Two games at once, each on a thread of its own: every decision is the one
// of the same game played alone.
TEST(TwoEngines, GamesOnTwoThreadsAtOnceAreTheGamesPlayedOneAfterTheOther) {
  setConsoleOffline(true);
  const Pairing pairings[] = {{true, "classic", "strong"}, {true, "strong", "strong"}};
  std::vector<Decision> apart[2], together[2];
  for (int i = 0; i < 2; i++) apart[i] = playEachOther(pairings[i]);
  {
    std::thread other([&] { together[1] = playEachOther(pairings[1]); });
    together[0] = playEachOther(pairings[0]);
    other.join();
  }
  for (int i = 0; i < 2; i++) {
    SCOPED_TRACE(nameOf(pairings[i]));
    EXPECT_EQ(apart[i].size(), size_t(kPlies));
    EXPECT_EQ(together[i], apart[i]);
  }
  setConsoleOffline(false);
}

}  // namespace
