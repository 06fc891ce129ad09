#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "engine_process.h"
#include "session.h"

namespace {

size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
  return n;
}

// Analysis follows the side to move, prints every improvement (one
// updating console line while they come fast), a status line every four
// seconds, and never plays a move.
TEST(Analysis, FollowsTheGameWithoutPlaying) {
  EngineProcess engine;
  engine.send("variant crazyhouse");
  engine.send("analyze");
  engine.send("e2e4");
  ASSERT_TRUE(engine.readUntil("\r")) << engine.output();  // lines within 200 ms of each other end in "\r"
  ASSERT_TRUE(engine.readUntil("  searching: ")) << engine.output();
  ASSERT_TRUE(engine.readUntil(" percent )\r"));
  const size_t blackToMove = engine.output().size();
  engine.send("e7e5");
  engine.send("tellics sync1");
  ASSERT_TRUE(engine.readUntil("\ntellics sync1\n"));
  ASSERT_TRUE(engine.readUntil("\r"));  // white's position is analysed now
  engine.send("force");
  engine.send("tellics sync2");
  ASSERT_TRUE(engine.readUntil("\ntellics sync2\n"));
  engine.send("quit");
  EXPECT_EQ(engine.waitForExit(), 0);
  const std::string& text = engine.output();
  EXPECT_EQ(count(text, "move "), 0u) << text;
  EXPECT_EQ(count(text, "Found move:"), 0u);  // no summary in analysis
  EXPECT_EQ(count(text, "tellics whisper"), 0u);
  EXPECT_GT(text.size(), blackToMove);
}

// The colour whose move begins a line, read from the rank it starts on
// (no drops in these positions): 0 white, 1 black.
int moverOf(const ThinkingLine& line) {
  const std::string move = line.firstMove();
  return move.size() >= 4 && (move[1] == '7' || move[1] == '8') ? 1 : 0;
}

// The first thinking line after `from`; waits for it.
ThinkingLine firstLineAfter(EngineProcess& engine, size_t from) {
  ThinkingLine first{};
  engine.readUntilOutput([&](const std::string& out) {
    const std::vector<ThinkingLine> lines = thinkingLines(out.substr(from));
    if (lines.empty() || lines.front().ending.empty()) return false;
    first = lines.front();
    return true;
  });
  return first;
}

// A new analysis starts as soon as the position or the side to move
// changes, at the first move of a game too, for the side now to move.
TEST(Analysis, AnalysesTheSideToMoveAtOnceAndAfterEveryChange) {
  struct Step {
    const char* lines;
    int mover;  // of the new analysis' first line; -1: a new search, of either side
  };
  const Step steps[] = {
      {"variant crazyhouse\nanalyze", 0},  // ply 1
      {"e2e4", 1},
      {"undo", 0},
      {"black", 1},
      {"white", 0},
      {"new\nvariant crazyhouse", 0},
      {"exit\nblack\nanalyze", 1},
      {"variant bughouse", 0},  // no partner talk, no sitting: nothing is played
      {"holding [Q] []", -1},   // the hands changed
  };
  Session session;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.lines);
    session.answer(step.lines);
    const size_t after = session.answered();
    const ThinkingLine line = firstLineAfter(session.engine, after);
    ASSERT_FALSE(line.line.empty()) << "no new analysis; output: " << session.engine.output().substr(after);
    if (step.mover >= 0) {
      EXPECT_EQ(moverOf(line), step.mover) << line.line;
    } else {
      EXPECT_LE(line.depth, 2) << "a new search begins at the first iterations";
    }
  }
  session.engine.send("quit");
  EXPECT_EQ(session.engine.waitForExit(), 0);
  EXPECT_EQ(session.engine.output().find("\nmove "), std::string::npos);
}

// "exit" leaves analysis (interfaces send it for that) and the engine goes
// on in force mode; outside analysis it ends the engine.
TEST(Analysis, ExitLeavesAnalysisAndTheEngineRunsOnInForceMode) {
  for (const char* handshake : {"", "xboard\nprotover 2"}) {
    SCOPED_TRACE(handshake);
    Session session;
    session.answer(handshake);
    session.answer("variant crazyhouse\nanalyze");
    firstLineAfter(session.engine, session.answered());
    session.answer("exit");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(session.answer("ping 1"), "pong 1\n") << "no analysis any more";
    EXPECT_EQ(session.answer("e2e4\ne7e5\nping 2"), "pong 2\n") << "force mode: moves are followed, not answered";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(session.answer(""), "");
    session.engine.send("exit");
    EXPECT_EQ(session.engine.waitForExit(), 0);
  }
}

// "." during an analysis gets the status line: after "protover 2" the
// "stat01: time nodes ply mvleft mvtot mvname" that XBoard reads, before it
// the console's own line. Protocol 1's comes only while a root move is
// being searched, so "." is sent until one comes.
TEST(Analysis, DotGetsTheStatusLineOfTheProtocol) {
  struct Case {
    const char* handshake;
    bool stat01;
  };
  for (const Case& c : {Case{"xboard\nprotover 2", true}, Case{"", false}}) {
    SCOPED_TRACE(c.handshake);
    Session session;
    session.answer(c.handshake);
    session.answer("variant crazyhouse\nanalyze");
    firstLineAfter(session.engine, session.answered());
    const std::string marker = c.stat01 ? "stat01: " : "  searching: ";
    std::string answers, status;
    for (int attempt = 0; attempt < 100 && status.empty(); attempt++) {
      const std::string answer = session.answer(".");
      answers += answer;
      const size_t at = answer.find(marker);
      if (at != std::string::npos) status = answer.substr(at, answer.find_first_of("\r\n", at) - at);
    }
    ASSERT_FALSE(status.empty()) << session.engine.output();
    if (!c.stat01) {
      EXPECT_EQ(answers.find("stat01"), std::string::npos) << answers;
      continue;
    }
    int time = -1, ply = -1, left = -1, total = -1, used = 0;
    long long nodes = -1;
    ASSERT_EQ(std::sscanf(status.c_str(), "stat01: %d %lld %d %d %d%n", &time, &nodes, &ply, &left, &total, &used), 5)
        << status;
    EXPECT_GE(time, 0);
    EXPECT_GT(nodes, 0);
    EXPECT_GE(ply, 1);
    EXPECT_EQ(total, 20) << "the moves of the initial position";
    EXPECT_GE(left, 0);
    EXPECT_LE(left, total);
    if (left > 0) {
      EXPECT_EQ(status.substr(size_t(used)).size(), 5u) << "a blank and the move being searched: " << status;
    }
  }
}

// With a depth limit an analysis ends by itself; it then waits for the
// next position instead of searching this one again and again.
TEST(Analysis, AnAnalysisAtItsDepthLimitWaitsForTheNextPosition) {
  Session session;
  session.answer("variant crazyhouse\nsd 3\nanalyze\ne2e4");
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const std::string black = session.answer("");
  const size_t lines = thinkingLines(black).size();
  EXPECT_GE(lines, 2u) << black;
  EXPECT_LE(lines, 20u) << "the analysis repeats itself: " << black.substr(0, 2000);
  session.answer("e7e5");
  const ThinkingLine white = firstLineAfter(session.engine, session.answered());
  EXPECT_EQ(moverOf(white), 0) << white.line;
}

}  // namespace
