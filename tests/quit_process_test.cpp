// The end of the running engine and the lines it takes on the way: "quit",
// the end of its input and SIGTERM end it in every state, after the answer
// it owes and with its learn file saved; every line sent before the end, or
// during a search, is carried out, in order.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine_process.h"
#include "session.h"

namespace {

const std::string kLearnFile = "tw-2b.Lark20240315kQuietmv.LaterRel.bin";
// Learning on, and a crazyhouse game won by the engine (black) learned
// before the interface speaks: whatever the engine is doing when it ends,
// the learn file it leaves holds that game.
const std::vector<std::string> kLearnedGame = {"-learn", "-reset", "-force",  "-e2e4", "-e7e5",
                                               "-g1f3",  "-b8c6",  "-result", "0-1"};
const std::map<int, int> kLearnedScores = {{60, 1}, {119, 1}};

// Far beyond the second the engine may take to end, as AnswerTime (without
// the turns the processes waited for a processor): the learn file is written
// through to the disk, which other work on the machine may keep busy.
constexpr int kEndsWithinMs = 5000;

using Output = std::function<bool(const std::string&)>;
Output shows(const std::string& text) {
  return [text](const std::string& out) { return out.find(text) != std::string::npos; };
}
bool showsThinking(const std::string& out) { return !thinkingLines(out).empty(); }

enum class Ending { kQuit, kEndOfInput, kTerminationSignal };
const char* nameOf(Ending ending) {
  return ending == Ending::kQuit ? "quit" : ending == Ending::kEndOfInput ? "end of input" : "SIGTERM";
}

void end(EngineProcess& engine, Ending ending) {
  if (ending == Ending::kQuit) engine.send("quit");
  if (ending == Ending::kEndOfInput) engine.closeInput();
  if (ending == Ending::kTerminationSignal) engine.signal(SIGTERM);
}

// Whether lines that begin with the texts follow each other in the output
// after the position.
bool inOrder(const std::string& out, size_t from, const std::vector<std::string>& texts) {
  for (const std::string& text : texts) {
    from = out.find("\n" + text, from);
    if (from == std::string::npos) return false;
    from++;
  }
  return true;
}

TEST(Quit, InEveryStateTheEngineEndsAfterTheAnswerItOwesAndSavesWhatItLearned) {
  struct State {
    const char* name;
    std::string lines;              // sent at once, they bring the engine into the state
    Output entered;                 // the output once it is in the state
    std::vector<std::string> owed;  // the lines it still writes, as they begin, in order; none: no move at all
  };
  const State states[] = {
      {"xboard, idle", "xboard\nprotover 2", shows("done=1\n"), {}},
      {"xboard, thinking on its move, a ping waiting for the move",
       "xboard\nprotover 2\nvariant crazyhouse\ntime 1000000\notim 1000000\ngo\nping 9",
       showsThinking,
       {"move ", "pong 9\n"}},
      {"xboard, pondering",
       "xboard\nprotover 2\nvariant crazyhouse\ntime 100\notim 100\ngo",
       shows("\npondering "),
       {}},
      {"xboard, analysing", "xboard\nprotover 2\nvariant crazyhouse\nanalyze", showsThinking, {}},
      {"bughouse, sitting as the partner asked",
       "xboard\nvariant bughouse\nforce\ne2e4\nptell sit\ngo",
       shows("tellics ptell sitting\n"),
       {"move "}},
      {"bughouse, mated and sitting",
       "xboard\nvariant bughouse\nforce\ng1f3\nh7h6\na2a3\nf7f5\nf3e5\nholding [RQ] []\ngo",
       shows("tellics ptell go\n"),
       {"move "}},
      {"bughouse, without a legal move until a piece comes",
       "xboard\nvariant bughouse\nforce\nf2f3\ne7e5\ng2g4\nd8h4\ngo\nping 3",
       shows("  0 -32000"),
       {"pong 3\n"}},
      {"UCI, idle", "uci", shows("uciok\n"), {}},
      {"UCI, go infinite", "uci\nposition startpos\ngo infinite", shows("info depth 3 "), {"bestmove "}},
      {"UCI, go ponder",
       "uci\nposition startpos moves e2e4\ngo ponder wtime 60000 btime 60000",
       shows("info depth 3 "),
       {"bestmove "}},
      {"UCI, thinking on a long clock",
       "uci\nposition startpos\ngo wtime 10000000 btime 10000000",
       shows("info depth 3 "),
       {"bestmove "}},
  };
  for (const State& state : states) {
    for (const Ending ending : {Ending::kQuit, Ending::kEndOfInput, Ending::kTerminationSignal}) {
      SCOPED_TRACE(std::string(state.name) + ", ended by " + nameOf(ending));
      EngineProcess engine(kLearnedGame);
      engine.send(state.lines);
      if (!engine.readUntilOutput(state.entered)) {
        ADD_FAILURE() << "not in the state; output: " << engine.output();
        continue;
      }
      const size_t enteredAt = engine.output().size();
      const AnswerTime took(engine);
      end(engine, ending);
      const int status = engine.waitForExit();
      EXPECT_EQ(status, 0) << engine.output().substr(enteredAt);
      if (status != 0) continue;
      EXPECT_LT(took.ms(), kEndsWithinMs);
      std::printf("%s, ended by %s: after %ld ms\n", state.name, nameOf(ending), took.ms());
      const std::string& out = engine.output();
      if (state.owed.empty()) {
        EXPECT_EQ(out.find("move ", enteredAt), std::string::npos) << out.substr(enteredAt);
      } else {
        EXPECT_TRUE(inOrder(out, enteredAt - 1, state.owed)) << out.substr(enteredAt);
      }
      EXPECT_EQ(learnedScores(engine.directory() + "/" + kLearnFile), kLearnedScores);
    }
  }
}

// An interface may send "quit" (or close the engine's input) right behind a
// "go": the answer comes first, and a line after "quit" is not carried out.
TEST(Quit, AQuitThatComesWithAGoComesAfterTheAnswer) {
  struct Case {
    const char* name;
    std::string lines;              // sent at once before the ending
    std::vector<std::string> owed;  // the lines it writes before it ends, as they begin, in order
    std::string afterQuit, unsaid;  // a line sent after "quit", and its answer, which must not come
  };
  const Case cases[] = {
      {"UCI, go depth 3", "uci\nposition startpos\ngo depth 3", {"bestmove "}, "isready", "readyok"},
      {"UCI, go infinite", "uci\nposition startpos\ngo infinite", {"bestmove "}, "isready", "readyok"},
      {"UCI, a position and a count after the go",
       "uci\nposition startpos\ngo infinite\nposition startpos moves e2e4\ngo perft 2",
       {"bestmove ", "Nodes searched: 600\n"},
       "isready",
       "readyok"},
      {"UCI, an infinite search that waits at its depth limit, then a position and a count",
       "uci\nposition startpos\ngo infinite depth 2\nposition startpos moves e2e4\ngo perft 2",
       {"bestmove ", "Nodes searched: 600\n"},
       "isready",
       "readyok"},
      {"xboard, sd 3",
       "xboard\nprotover 2\nvariant crazyhouse\nsd 3\ngo\nping 1",
       {"move ", "pong 1\n"},
       "ping 99",
       "pong 99"},
      {"xboard, a long clock",
       "xboard\nprotover 2\nvariant crazyhouse\ntime 1000000\notim 1000000\ngo\nping 1\nping 2",
       {"move ", "pong 1\n", "pong 2\n"},
       "ping 99",
       "pong 99"},
      {"xboard without protover", "variant crazyhouse\ngo\nping 1", {"move ", "pong 1\n"}, "ping 99", "pong 99"},
  };
  for (const Case& c : cases) {
    for (const Ending ending : {Ending::kQuit, Ending::kEndOfInput}) {
      SCOPED_TRACE(std::string(c.name) + ", ended by " + nameOf(ending));
      EngineProcess engine;
      if (ending == Ending::kQuit) {
        engine.send(c.lines + "\nquit\n" + c.afterQuit);
      } else {
        engine.send(c.lines);
        engine.closeInput();
      }
      EXPECT_EQ(engine.waitForExit(), 0) << engine.output();
      EXPECT_TRUE(inOrder(engine.output(), 0, c.owed)) << engine.output();
      EXPECT_EQ(engine.output().find(c.unsaid), std::string::npos) << engine.output();
    }
  }
}

// The output lines that begin with one of the prefixes, in order.
std::vector<std::string> linesBeginning(const std::string& text, const std::vector<std::string>& prefixes) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    for (const std::string& prefix : prefixes)
      if (line.rfind(prefix, 0) == 0) lines.push_back(line);
  return lines;
}

// A hundred lines sent during a search, however the polls of the search take
// them: each is carried out, and answered, in its turn.
TEST(Lines, AHundredSentDuringASearchAreAllAnsweredInOrder) {
  {
    SCOPED_TRACE("xboard: pings while the engine thinks on its move, answered after it");
    EngineProcess engine;
    engine.send("xboard\nprotover 2\nvariant crazyhouse\ntime 1000000\notim 1000000\ngo");
    ASSERT_TRUE(engine.readUntilOutput(showsThinking)) << engine.output();
    const size_t searching = engine.output().size();
    std::string lines;
    std::vector<std::string> expected = {"move"};
    for (int i = 1; i <= 100; i++) {
      lines += "ping " + std::to_string(i) + "\n";
      expected.push_back("pong " + std::to_string(i));
    }
    engine.sendRaw(lines + "?\n");
    ASSERT_TRUE(engine.readUntil("pong 100\n")) << engine.output().substr(searching);
    std::vector<std::string> answers = linesBeginning(engine.output().substr(searching), {"move ", "pong "});
    if (!answers.empty() && answers[0].rfind("move ", 0) == 0) answers[0] = "move";
    EXPECT_EQ(answers, expected);
  }
  {
    SCOPED_TRACE("UCI: isready answered at once, then counts that wait for the end of the search");
    EngineProcess engine;
    engine.send("uci\nposition startpos\ngo infinite");
    ASSERT_TRUE(engine.readUntil("info depth 3 ")) << engine.output();
    const size_t searching = engine.output().size();
    const char* const counts[] = {"Nodes searched: 20", "Nodes searched: 400", "Nodes searched: 8902"};
    std::string lines;
    std::vector<std::string> expected = {"readyok", "bestmove"};
    for (int i = 0; i < 50; i++) {
      lines += "isready\ngo perft " + std::to_string(i % 3 + 1) + "\n";
      expected.push_back(counts[i % 3]);
      if (i < 49) expected.push_back("readyok");
    }
    engine.sendRaw(lines);
    const std::vector<std::string> prefixes = {"readyok", "bestmove ", "Nodes searched: "};
    ASSERT_TRUE(engine.readUntilOutput([&](const std::string& out) {
      return linesBeginning(out.substr(searching), prefixes).size() >= expected.size();
    })) << engine.output().substr(searching);
    std::vector<std::string> answers = linesBeginning(engine.output().substr(searching), prefixes);
    for (std::string& answer : answers)
      if (answer.rfind("bestmove ", 0) == 0) answer = "bestmove";
    EXPECT_EQ(answers, expected);
  }
}

}  // namespace
