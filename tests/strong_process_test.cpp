// The running engine in the strong style: a command that ends the search
// ends it at once, and the move that "?" asks for is a legal one.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "decision/engine.h"
#include "engine_process.h"
#include "front/movetext.h"
#include "front/state.h"
#include "movegen/legal.h"
#include "session.h"
#include "support.h"

namespace {

void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// The strong style on the command line, a search that only a command ends
// ("sd 30"), white to move after 1. e4 e5 with the opponent's hand empty.
const std::string kEndlessSearch = "xboard\nprotover 2\nvariant crazyhouse\neasy\nforce\ne2e4\ne7e5\nsd 30\ngo";
// What "at once" allows: the search polls its input every few milliseconds
// (measured as AnswerTime, without the turns the processes waited for).
constexpr int kAtOnceMs = 1500;

// Starts the search; the features confirm that the command line chose the
// strong style, and a thinking line that the search runs, so that the
// command sent next comes during it.
void startEndlessSearch(EngineProcess& engine) {
  engine.send(kEndlessSearch);
  EXPECT_TRUE(engine.readUntil("feature option=\"Style -combo classic /// *strong\"\n")) << engine.output();
  EXPECT_TRUE(engine.readUntilOutput([](const std::string& out) { return !thinkingLines(out).empty(); }))
      << engine.output();
}

TEST(StrongStyle, MoveNowPlaysALegalMoveAtOnce) {
  EngineProcess engine({"-style", "strong"});
  startEndlessSearch(engine);
  const AnswerTime answer(engine);
  engine.send("?");
  ASSERT_TRUE(engine.readUntil("move ")) << engine.output();
  EXPECT_LT(answer.ms(), kAtOnceMs);
  ASSERT_TRUE(engine.readUntil("\n"));
  const std::string& out = engine.output();
  const size_t at = out.rfind("move ") + 5;
  const std::string move = out.substr(at, out.find('\n', at) - at);
  initEngineTables();
  loadPosition(::engine().game.board, "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR[] w KQkq - 0 2");
  EXPECT_TRUE(isLegalMove(::engine().game.board, parseMove(::engine().game.board, move.c_str()))) << move;
}

// Each of these ends the search without a move: after it, the engine is silent
// and takes its next line at once.
TEST(StrongStyle, ForceAndANewGameEndTheSearchAtOnceWithoutAMove) {
  for (const char* line : {"force", "new\nvariant crazyhouse"}) {
    SCOPED_TRACE(line);
    EngineProcess engine({"-style", "strong"});
    startEndlessSearch(engine);
    const AnswerTime answer(engine);
    engine.send(std::string(line) + "\nping 7");
    ASSERT_TRUE(engine.readUntil("pong 7\n")) << engine.output();
    EXPECT_LT(answer.ms(), kAtOnceMs);
    pause(300);
    const AnswerTime next(engine);
    engine.send("ping 8");
    ASSERT_TRUE(engine.readUntil("pong 8\n"));
    EXPECT_LT(next.ms(), kAtOnceMs) << "the engine takes its next line at once";
    EXPECT_EQ(engine.output().find("move "), std::string::npos) << engine.output();
  }
}

TEST(StrongStyle, QuitEndsTheProcessAtOnce) {
  EngineProcess engine({"-style", "strong"});
  startEndlessSearch(engine);
  const AnswerTime answer(engine);
  engine.send("quit");
  EXPECT_EQ(engine.waitForExit(), 0);
  EXPECT_LT(answer.ms(), kAtOnceMs);
}

}  // namespace
