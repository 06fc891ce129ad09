// The running engine's move decisions as the game changes under them:
// commands taken during the search, "force", pondering with a depth limit
// and a game record that is full.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>

#include "engine_process.h"

namespace {

void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

size_t occurrences(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) count++;
  return count;
}

// The move lines of the text.
std::string moveLines(const std::string& text) {
  std::istringstream in(text);
  std::string moves;
  for (std::string line; std::getline(in, line);)
    if (line.rfind("move ", 0) == 0) moves += line + "\n";
  return moves;
}

// One engine, talked to in exchanges: some lines, then a marker line, and
// all the engine wrote up to the marker's answer. The marker is answered at
// the engine's next poll, also in the middle of a search.
class Engine {
 public:
  Engine() { sync(); }  // the banner and the tables' report

  std::string sync(const std::string& lines = "") {
    const std::string marker = "tellics sync" + std::to_string(++serial_);
    engine.send((lines.empty() ? "" : lines + "\n") + marker);
    if (!engine.readUntil("\n" + marker + "\n")) return "(no answer; output: " + engine.output().substr(read_) + ")";
    const size_t end = engine.output().find("\n" + marker + "\n", read_);
    const std::string text = engine.output().substr(read_, end - read_);
    read_ = end + marker.size() + 2;
    return text;
  }

  EngineProcess engine;

 private:
  size_t read_ = 0;
  int serial_ = 0;
};

// White to move after 1. e4 e5: the engine's answer is legal in a new game too.
// With "sd 30" the search goes on until something stops it.
const std::string kOpeningSearch = "variant crazyhouse\neasy\nforce\ne2e4\ne7e5\nsd 30\ngo";
// White to move and in check, with a pawn in each hand: the engine's answer
// may well be a drop, a move word that names no colour.
const std::string kDropSearch = "variant crazyhouse\neasy\nforce\ne2e4\nd7d5\ne4d5\nd8d5\nb1c3\nd5e5\nsd 30\ngo";
// White, with two queens in hand, sits until the partner says go.
const std::string kBughouseSearch = "variant bughouse\neasy\nholding [QQ] [QQ]\nptell sit\ngo";

// A command taken during the engine's search that starts or ends a game,
// takes a move back, plays a move or gives the turn to the other side makes
// the decided move void: it is never played in the new position, for the
// wrong side or after the game's end. Then the search is ended ("?", or the
// partner's "go"), and what comes is counted.
TEST(Decision, AMoveIsPlayedOnlyInThePositionItWasDecidedFor) {
  struct Case {
    const char* name;
    const std::string& search;
    std::string interruption;
    const char* end;
    int moves;
  };
  const Case cases[] = {
      {"nothing", kOpeningSearch, "", "?", 1},
      {"new game", kOpeningSearch, "new\nvariant crazyhouse", "?", 0},
      {"variant crazyhouse", kOpeningSearch, "variant crazyhouse", "?", 0},
      {"variant bughouse", kOpeningSearch, "variant bughouse", "?", 0},
      {"result", kOpeningSearch, "result 1-0", "?", 0},
      {"result and a new game", kOpeningSearch, "result 1-0\nvariant crazyhouse", "?", 0},
      {"drop: nothing", kDropSearch, "", "?", 1},
      {"black", kDropSearch, "black", "?", 0},
      {"white", kDropSearch, "white", "?", 0},
      {"undo", kDropSearch, "undo", "?", 0},
      {"a move line", kDropSearch, "P@e2", "?", 0},
      {"bughouse: nothing", kBughouseSearch, "", "ptell go", 1},
      {"bughouse: a move line", kBughouseSearch, "e2e4", "ptell go", 0},
      {"bughouse: a new game", kBughouseSearch, "variant bughouse", "ptell go", 0},
      // The hands from the other board come at any time; the search goes on with them.
      {"bughouse: a holding line", kBughouseSearch, "holding [QQP] [QQ]", "ptell go", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine game;
    game.sync(c.search);
    pause(200);  // the search runs
    std::string said = game.sync(c.interruption);
    pause(100);
    said += game.sync(c.end);
    if (c.moves > 0) {
      EXPECT_TRUE(game.engine.readUntil("move ")) << said;
    }
    pause(300);  // time enough for a move that should not come
    said += game.sync();
    EXPECT_EQ(occurrences(moveLines(said), "move "), size_t(c.moves)) << said;
    // Nor does the partner hear of a move that has become void.
    EXPECT_EQ(occurrences(said, "tellics ptell sitting ("), 0u) << said;
  }
}

// "force", "white" and "black" end the engine's own search at once, without
// a move and without searching the position again ("force" also without the
// search's summary); "go" makes it decide again.
TEST(Decision, ForceWhiteAndBlackEndTheEnginesSearchWithoutAMove) {
  for (const char* command : {"force", "white", "black"}) {
    SCOPED_TRACE(command);
    Engine game;
    game.sync("variant crazyhouse\neasy\ntime 24000\notim 24000\ngo");  // a budget of 3 seconds
    pause(300);
    std::string said = game.sync(command);
    pause(50);
    said += game.sync();
    pause(500);
    const std::string afterwards = game.sync();
    EXPECT_EQ(afterwards, "") << "the search went on";
    EXPECT_EQ(moveLines(said), "");
    if (std::string(command) == "force") {
      EXPECT_EQ(occurrences(said, "Found move:"), 0u) << said;
    }
    game.sync("time 1000\notim 1000\ngo");
    EXPECT_TRUE(game.engine.readUntil("move ")) << game.engine.output();
  }
}

// With "sd 4" the engine searches three iterations for its move, and ponders
// no deeper: no pondering line (they begin at the sixth iteration), the
// reply's search is no deeper than three plies, and while it waits for the
// opponent it leaves the processor free (a loose bound, for a shared machine).
TEST(Decision, PonderingStopsAtTheDepthLimit) {
  Engine game;
  game.sync("variant crazyhouse\nhard\nsd 4\ne2e4");
  ASSERT_TRUE(game.engine.readUntil("move ")) << game.engine.output();
  game.sync();
  pause(300);
  const long cpuBefore = game.engine.cpuTimeMs();
  pause(1000);
  const long cpu = game.engine.cpuTimeMs() - cpuBefore;
  ASSERT_GE(cpuBefore, 0);
  EXPECT_LT(cpu, 250) << "ms of processor time in a second of pondering";
  const size_t before = game.engine.output().size();
  game.sync("g1f3");  // legal after any first move of black
  ASSERT_TRUE(game.engine.readUntil("move ")) << game.engine.output();
  const std::string& out = game.engine.output();
  EXPECT_EQ(occurrences(out, "pondering "), 0u) << out;
  const size_t fply = out.find("fply: ", before);
  ASSERT_NE(fply, std::string::npos) << out.substr(before);
  EXPECT_LE(std::atoi(out.c_str() + fply + 6), 3) << out.substr(before);
}

// A knight shuffle in force mode up to the game record's capacity.
std::string shuffleToFullRecord() {
  const char* const moves[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
  std::string lines = "variant crazyhouse\neasy\nforce";
  for (int ply = 1; ply < 1150; ply++) lines += std::string("\n") + moves[(ply - 1) % 4];
  return lines;
}

// At the record's capacity the engine says once that it cannot move and
// waits; once a move is taken back it decides and moves again.
TEST(Decision, AFullGameRecordIsAnnouncedOnceAndEndsTheDeciding) {
  const std::string full = "The game record is full: no further move can be played\n";
  Engine game;
  EXPECT_EQ(game.sync(shuffleToFullRecord()), " \n");
  std::string said = game.sync("go");
  pause(500);
  said += game.sync();
  EXPECT_EQ(said, full);
  said = game.sync("force\nundo\ngo");
  ASSERT_TRUE(game.engine.readUntil("move ")) << game.engine.output();
  pause(300);
  said += game.sync();
  EXPECT_EQ(occurrences(said, "move "), 1u) << said;
  EXPECT_EQ(occurrences(said, full), 0u) << said;
}

}  // namespace
