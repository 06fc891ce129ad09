// The running engine with "cores 4": every command that ends a search ends
// the helper searches with it, and games played on four threads have only
// legal moves. Whatever a sanitizer finds in the engine fails these tests
// too, through its standard error.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "decision/engine.h"
#include "engine_process.h"
#include "front/movetext.h"
#include "movegen/legal.h"
#include "position/fen.h"
#include "session.h"
#include "support.h"

namespace {

void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// The processor time the engine takes while it should be idle: a small share
// of the wall time once no search runs (a loose bound, for a shared machine;
// four searching threads would take four times the wall time).
long idleCpuMs(EngineProcess& engine, int wallMs) {
  const long before = engine.cpuTimeMs();
  pause(wallMs);
  return engine.cpuTimeMs() - before;
}

struct Ending {
  const char* command;
  const char* answer;  // what the engine writes once the search has ended
};

TEST(ThreadsProcess, EveryCommandThatEndsASearchEndsTheHelpersToo) {
  const Ending endings[] = {
      {"?", "move "}, {"force", ""}, {"white", ""}, {"exit", ""}, {"quit", nullptr},
  };
  for (const char* style : {"classic", "strong"})
    for (const Ending& ending : endings) {
      SCOPED_TRACE(std::string(style) + ", " + ending.command);
      EngineProcess engine;
      const bool analysis = std::string(ending.command) == "exit";
      engine.send(std::string("variant crazyhouse\neasy\ncores 4\nstyle ") + style + "\nsd 30\ne2e4\n" +
                  (analysis ? "analyze" : "go"));
      // The command must come during the search: "?" before it would be a
      // line with nothing to hurry.
      ASSERT_TRUE(engine.readUntilOutput([](const std::string& out) { return !thinkingLines(out).empty(); }))
          << engine.output();
      engine.send(ending.command);
      if (!ending.answer) {
        EXPECT_EQ(engine.waitForExit(), 0);
        EXPECT_EQ(engine.errorOutput(), "");
        continue;
      }
      if (*ending.answer) {
        EXPECT_TRUE(engine.readUntil(ending.answer)) << engine.output();
      }
      engine.send("ping 7");
      ASSERT_TRUE(engine.readUntil("pong 7\n")) << engine.output();
      EXPECT_LT(idleCpuMs(engine, 500), 250) << "a search thread still runs";
      engine.send("quit");
      EXPECT_EQ(engine.waitForExit(), 0);
      EXPECT_EQ(engine.errorOutput(), "");
    }
}

// The engine plays both sides on short clocks; each move is checked against
// the rules before it is played on a board of the test's own.
TEST(ThreadsProcess, GamesOnFourThreadsHaveOnlyLegalMoves) {
  initEngineTables();
  for (const char* style : {"classic", "strong"}) {
    SCOPED_TRACE(style);
    EngineProcess engine;
    engine.send(std::string("variant crazyhouse\neasy\ncores 4\nstyle ") + style);
    Board board;
    loadPosition(board, kInitialFen);
    for (int ply = 0; ply < 16; ply++) {
      engine.send("time 300\notim 300\ngo");
      ASSERT_TRUE(engine.readUntil("move ")) << engine.output();
      ASSERT_TRUE(engine.readUntil("\n")) << engine.output();
      const std::string& out = engine.output();
      const size_t end = out.size() - 1, start = out.rfind("move ", end) + 5;
      const std::string text = out.substr(start, out.find('\n', start) - start);
      const Move move = parseMove(board, text.c_str());
      ASSERT_TRUE(isLegalMove(board, move)) << text << " at ply " << ply;
      makeMove(board, move);
    }
    engine.send("quit");
    EXPECT_EQ(engine.waitForExit(), 0);
    EXPECT_EQ(engine.errorOutput(), "");
  }
}

}  // namespace
