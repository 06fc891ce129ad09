// The end of the running engine: "quit", the end of its input and SIGTERM
// end it in every state, after the answer it owes and with its learn file
// saved.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <map>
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

// Far beyond the second the engine may take to end: the machine may be loaded.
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

int msSince(std::chrono::steady_clock::time_point start) {
  return int(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
}

// Whether the texts follow each other in the output from the position on.
bool inOrder(const std::string& out, size_t from, const std::vector<std::string>& texts) {
  for (const std::string& text : texts) {
    from = out.find(text, from);
    if (from == std::string::npos) return false;
    from += text.size();
  }
  return true;
}

TEST(Quit, InEveryStateTheEngineEndsAfterTheAnswerItOwesAndSavesWhatItLearned) {
  struct State {
    const char* name;
    std::string lines;              // sent at once, they bring the engine into the state
    Output entered;                 // the output once it is in the state
    std::vector<std::string> owed;  // what it still writes, in this order; none: no move at all
  };
  const State states[] = {
      {"xboard, idle", "xboard\nprotover 2", shows("done=1\n"), {}},
      {"xboard, thinking on its move, a ping waiting for the move",
       "xboard\nprotover 2\nvariant crazyhouse\ntime 1000000\notim 1000000\ngo\nping 9",
       showsThinking,
       {"\nmove ", "\npong 9\n"}},
      {"xboard, pondering",
       "xboard\nprotover 2\nvariant crazyhouse\ntime 100\notim 100\ngo",
       shows("\npondering "),
       {}},
      {"xboard, analysing", "xboard\nprotover 2\nvariant crazyhouse\nanalyze", showsThinking, {}},
      {"bughouse, sitting as the partner asked",
       "xboard\nvariant bughouse\nforce\ne2e4\nptell sit\ngo",
       shows("tellics ptell sitting\n"),
       {"\nmove "}},
      {"bughouse, mated and sitting",
       "xboard\nvariant bughouse\nforce\ng1f3\nh7h6\na2a3\nf7f5\nf3e5\nholding [RQ] []\ngo",
       shows("tellics ptell go\n"),
       {"\nmove "}},
      {"bughouse, without a legal move until a piece comes",
       "xboard\nvariant bughouse\nforce\nf2f3\ne7e5\ng2g4\nd8h4\ngo\nping 3",
       shows("  0 -32000"),
       {"\npong 3\n"}},
      {"UCI, idle", "uci", shows("uciok\n"), {}},
      {"UCI, go infinite", "uci\nposition startpos\ngo infinite", shows("info depth 3 "), {"\nbestmove "}},
      {"UCI, go ponder",
       "uci\nposition startpos moves e2e4\ngo ponder wtime 60000 btime 60000",
       shows("info depth 3 "),
       {"\nbestmove "}},
      {"UCI, thinking on a long clock",
       "uci\nposition startpos\ngo wtime 10000000 btime 10000000",
       shows("info depth 3 "),
       {"\nbestmove "}},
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
      const auto start = std::chrono::steady_clock::now();
      end(engine, ending);
      const int status = engine.waitForExit(kEndsWithinMs);
      EXPECT_EQ(status, 0) << engine.output().substr(enteredAt);
      if (status != 0) continue;
      std::printf("%s, ended by %s: after %d ms\n", state.name, nameOf(ending), msSince(start));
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

}  // namespace
