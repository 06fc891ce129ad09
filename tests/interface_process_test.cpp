// The running engine as an interface of protocol version 2 finds it (the
// handshake, ping, unknown commands, set-up and the standard thinking
// lines), and as protocol 1 keeps finding it; "st" and "nopost" in both.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "engine_process.h"
#include "front/movetext.h"
#include "movegen/legal.h"
#include "session.h"
#include "support.h"

namespace {

const std::string kLabel = "2b.Lark20240315kQuietmv.LaterRel";
const std::string kFeatures =
    "feature option=\"Style -combo *classic /// strong\"\n"
    "feature option=\"EvalFile -file default\"\n"
    "feature option=\"MultiPV -spin 1 1 64\"\n"
    "feature option=\"Skill Level -spin 20 0 20\"\n"
    "feature myname=\"Tarnwick " +
    kLabel +
    "\" variants=\"crazyhouse,bughouse\" setboard=1 ping=1 analyze=1 colors=1 usermove=0 "
    "sigint=0 sigterm=1 reuse=1 draw=0 time=1 memory=1 smp=1 done=1\n";
const std::string kGameEndLines = "tellics gameend1\ntellics gameend2\ntellics gameend3\ntellics gameend4\n";
const std::string kHello = "tellics kibitz Hello from Tarnwick " + kLabel + " \n";

// XBoard waits two seconds for done=1 after "protover", and then goes on
// without the features; pychess gives up.
constexpr int kFeatureDeadlineMs = 2000;

struct Step {
  std::string lines;  // one or more, separated by "\n"
  std::string answer;
};

void runSteps(Session& session, const std::vector<Step>& steps) {
  for (const Step& step : steps) EXPECT_EQ(session.answer(step.lines), step.answer) << "lines: " << step.lines;
}

// Lines every interface may send, answered by nothing under either protocol.
const Step kQuietLines = {
    "accepted ping\nrejected usermove\nhint\nbk\nname Sjeng\nics -\ncomputer\ndraw\n.\nnopost\npost", ""};

// The features come at once: XBoard waits two seconds for done=1 after
// starting the engine and then goes on without them; pychess gives up.
TEST(Interface, TheFeaturesComeWithinTheTimeXBoardWaitsForThem) {
  EngineProcess engine;
  const AnswerTime sinceStart(engine);  // without the turns the processes waited for a processor
  engine.sendRaw("xboard\nprotover 2\n");
  EXPECT_TRUE(engine.readUntil(kFeatures)) << engine.output();
  EXPECT_LT(sinceStart.ms(), kFeatureDeadlineMs);
}

// The interpreter's answers in each protocol: the start, then the steps.
void expectAnswers(const std::string& handshake, const std::string& start, const std::vector<Step>& steps) {
  Session session;
  std::string answer = session.answer(handshake);
  // "xboard" without a game sends the lines of a game's end at the next cycle.
  if (handshake.find("xboard") != std::string::npos) {
    EXPECT_TRUE(session.engine.readUntil(kGameEndLines));
    answer += session.answer("");
  }
  EXPECT_EQ(answer, start);
  runSteps(session, steps);
}

TEST(Interface, AfterProtoverTwoUnknownCommandsAreAnsweredAsSuch) {
  expectAnswers("xboard\nprotover 2", kFeatures + kGameEndLines,
                {
                    kQuietLines,
                    {"ping 1", "pong 1\n"},
                    {"variant crazyhouse\nforce\nping 2", kHello + "pong 2\n"},
                    {"foo", "Error (unknown command): foo\n"},
                    {"nps 1000", "Error (unknown command): nps 1000\n"},
                    {"xyzzy e2e4", "Error (unknown command): xyzzy e2e4\n"},
                    {"uci", "Error (unknown command): uci\n"},
                    {"e2e5", "Illegal move: e2e5\n"},  // written like a move: refused as one
                    {"Nf6", "Illegal move: Nf6\n"},
                    {"e2e4\nNf6\nping 3", "pong 3\n"},
                });
}

TEST(Interface, WithoutProtoverTheAnswersStayThoseOfProtocolOne) {
  const std::vector<Step> steps = {
      kQuietLines,
      {"reset\nforce", " \n"},
      {"foo", "Illegal move: foo\n"},
      {"nps 1000", "Illegal move: nps 1000\n"},
      {"e2e5", "Illegal move: e2e5\n"},
      {"ping 4\ne2e4", "pong 4\n"},
  };
  expectAnswers("", "", steps);
  expectAnswers("protover 1", "", steps);
  std::vector<Step> inXboardMode = steps;
  inXboardMode[1].answer = kHello;
  expectAnswers("xboard", kGameEndLines, inXboardMode);
}

// A ping is answered once every line before it has been carried out: at
// once while the engine analyses, after the move while it is to move.
TEST(Interface, APingDuringAnAnalysisIsAnsweredAtOnceAndTheAnalysisGoesOn) {
  Session session;
  session.answer("xboard\nprotover 2\nvariant crazyhouse\nanalyze");
  auto deepest = [](const std::string& output) {
    int depth = 0;
    for (const ThinkingLine& line : thinkingLines(output)) depth = std::max(depth, line.depth);
    return depth;
  };
  ASSERT_TRUE(session.engine.readUntilOutput([&](const std::string& out) { return deepest(out) >= 6; }));
  const int before = deepest(session.engine.output());
  const size_t pingAt = session.engine.output().size();
  session.engine.send("ping 5");
  ASSERT_TRUE(session.engine.readUntil("pong 5\n"));
  // The analysis was not started again: its next line is at least as deep.
  ASSERT_TRUE(session.engine.readUntilOutput(
      [&](const std::string& out) { return !thinkingLines(out.substr(out.find("pong 5\n", pingAt))).empty(); }));
  const std::string after = session.engine.output().substr(session.engine.output().find("pong 5\n", pingAt));
  EXPECT_GE(thinkingLines(after).front().depth, before) << after;
  session.engine.send("quit");
  EXPECT_EQ(session.engine.waitForExit(), 0);
}

TEST(Interface, APingWhileTheEngineIsToMoveIsAnsweredAfterItsMove) {
  Session session;
  session.answer("xboard\nprotover 2\nvariant crazyhouse\neasy\nsd 6\nforce\ne2e4");
  session.engine.send("go\nping 6\nping 7");
  ASSERT_TRUE(session.engine.readUntil("pong 7\n")) << session.engine.output();
  const std::string& output = session.engine.output();
  const size_t move = output.find("\nmove ");
  ASSERT_NE(move, std::string::npos) << output;
  EXPECT_LT(move, output.find("pong 6\n"));
  EXPECT_LT(output.find("pong 6\n"), output.find("pong 7\n"));
}

// After "protover 2" the time counts from the start of the search, every
// line ends its line, and the times never go back.
TEST(Interface, VersionTwoAnalysisLinesEndTheirLinesAndCountTimeFromTheStart) {
  Session session;
  session.answer("xboard\nprotover 2\nvariant crazyhouse\nanalyze");
  ASSERT_TRUE(session.engine.readUntilOutput([](const std::string& out) {
    const std::vector<ThinkingLine> lines = thinkingLines(out);
    return !lines.empty() && lines.back().depth >= 9;
  }));
  session.answer("exit");
  const std::vector<ThinkingLine> lines = thinkingLines(session.engine.output());
  ASSERT_GE(lines.size(), 9u);
  for (size_t i = 0; i < lines.size(); i++) {
    EXPECT_EQ(lines[i].ending, "\n") << i;
    if (i > 0) {
      EXPECT_GE(lines[i].time, lines[i - 1].time) << lines[i - 1].line << " / " << lines[i].line;
    }
  }
  EXPECT_EQ(session.engine.output().find('\r'), std::string::npos);
}

// The option MultiPV of the features: every iteration of an analysis shows
// one line for each line asked for (as many as there are moves when fewer),
// best first, each beginning with another move; a value out of its bounds is
// refused and changes nothing. In both styles.
TEST(Interface, TheMultiPvOptionShowsOneThinkingLinePerLineAndDepth) {
  struct Case {
    std::string fen;
    std::string lines;
    size_t expected;
    std::string best = "";  // the first line's move at every depth, if checked
  };
  const Case cases[] = {
      {"6rk/6pp/8/8/8/8/5PPP/6K1[Nn] w - - 0 1", "3", 3, "N@f7"},
      {"7k/6P1/8/8/8/8/8/K5R1[] b - - 0 1", "5", 2},
  };
  for (const char* style : {"classic", "strong"})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(style) + " / " + c.fen);
      Session session;
      session.answer("xboard\nprotover 2\nvariant crazyhouse\nstyle " + std::string(style));
      EXPECT_EQ(session.answer("option MultiPV=0\noption MultiPV=65\noption MultiPV=three"),
                "Error (MultiPV must be a number from 1 to 64): 0\n"
                "Error (MultiPV must be a number from 1 to 64): 65\n"
                "Error (MultiPV must be a number from 1 to 64): three\n");
      session.answer("option MultiPV=" + c.lines + "\nsetboard " + c.fen + "\nanalyze");
      ASSERT_TRUE(session.engine.readUntilOutput([](const std::string& out) {
        return thinkingLines(out).size() >= 12 && thinkingLines(out).back().depth >= 5;
      }));
      session.answer("exit");
      const std::vector<ThinkingLine> lines = thinkingLines(session.engine.output());
      // The lines of each depth; the last depth may have been cut short by "exit".
      std::vector<std::vector<ThinkingLine>> depths;
      for (const ThinkingLine& line : lines) {
        if (depths.empty() || depths.back().front().depth != line.depth) depths.emplace_back();
        depths.back().push_back(line);
      }
      depths.pop_back();
      ASSERT_GE(depths.size(), 3u);
      for (const auto& shown : depths) {
        EXPECT_EQ(shown.size(), c.expected) << "depth " << shown.front().depth;
        std::set<std::string> moves;
        for (size_t k = 0; k < shown.size(); k++) {
          moves.insert(shown[k].firstMove());
          if (k > 0) {
            EXPECT_LE(shown[k].score, shown[k - 1].score) << shown[k].line;
          }
        }
        EXPECT_EQ(moves.size(), shown.size()) << "depth " << shown.front().depth;
        if (!c.best.empty()) {
          EXPECT_EQ(shown.front().firstMove(), c.best);
        }
      }
    }
}

TEST(Interface, SetboardAndEditSetUpThePositionTheEngineThenPlaysIn) {
  Session session;
  session.answer("protover 2\nvariant crazyhouse\neasy\nsd 4\nforce");  // no server lines without "xboard"
  // A mate in one by a drop, white to move.
  session.answer("setboard 6rk/6pp/8/8/8/8/5PPP/6K1[Nn] w - - 0 1\ngo");
  ASSERT_TRUE(session.engine.readUntil("move N@f7\n1-0 {White Mates}\n")) << session.engine.output();
  session.answer("");
  // Protocol 1's block for the same board, without the hands, black to move.
  EXPECT_EQ(session.answer("force\nvariant crazyhouse\neasy\nsd 4\nforce\na2a3\nedit\n#\nPf2\nPg2\nPh2\nKg1\nc\n"
                           "Rg8\nKh8\nPg7\nPh7\n.\nundo\ngo"),
            " \nCannot undo move\n");
  ASSERT_TRUE(session.engine.readUntil("\nmove ")) << session.engine.output();
  ASSERT_TRUE(session.engine.readUntil("\n"));
  const std::string& output = session.engine.output();
  const size_t at = output.rfind("\nmove ") + 6;
  initEngineTables();
  static Board board;
  loadPosition(board, "6rk/6pp/8/8/8/8/5PPP/6K1[] b - - 0 1");
  EXPECT_TRUE(isLegalMove(board, parseMove(board, output.substr(at, output.find('\n', at) - at).c_str())))
      << "a move of the set-up position: " << output.substr(at);
}

// "st N": the move comes within N seconds however long the clock; with
// less than N seconds on the clock the clock's budget wins.
TEST(Interface, StGivesEveryMoveItsSecondsWhateverTheClock) {
  struct Case {
    const char* centiseconds;  // on both clocks
    const char* budgetLine;
  };
  for (const Case& c : {Case{"1000000", "Time Alloc: 950 "}, Case{"50", "Time Alloc: 20 "}}) {
    SCOPED_TRACE(c.centiseconds);
    Session session;
    session.answer(std::string("variant crazyhouse\neasy\nst 1\ntime ") + c.centiseconds + "\notim " + c.centiseconds);
    const auto start = std::chrono::steady_clock::now();
    session.engine.send("go");
    ASSERT_TRUE(session.engine.readUntil("\nmove ")) << session.engine.output();
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    EXPECT_NE(session.engine.output().find(c.budgetLine), std::string::npos) << session.engine.output();
    std::printf("st 1 with %s cs on the clock: the move after %lld ms\n", c.centiseconds, (long long)elapsed);
  }
}

// Where the engine's move line begins in the text, or npos.
size_t moveLineAt(const std::string& text) {
  if (text.rfind("move ", 0) == 0) return 0;
  const size_t at = text.find("\nmove ");
  return at == std::string::npos ? at : at + 1;
}

// What the search shows before its move: at least one thinking line however
// short the search (a line comes at most every 20 ms otherwise), and scores
// that are evaluations or mates, in both protocols and styles. Only an only
// move, played without a search, shows nothing under protocol 1.
TEST(Interface, EverySearchShowsThinkingWithScoresThatAreEvaluationsOrMates) {
  // Black takes the bishop; White, a piece down, may not stand pat at shallow depth and has no forcing move.
  const std::string bishopSacrifice = "e2e4\ne7e5\nf1c4\nb8c6\nc4f7";
  const std::string onlyMove = "e2e4\nf7f6\nd1h5";  // black must play g7g6
  struct Case {
    std::string moves;
    int sd;  // 0: none
  };
  std::vector<Case> cases = {{onlyMove, 0}};
  for (int sd = 2; sd <= 7; sd++) cases.push_back({bishopSacrifice, sd});  // iterations 1 to 6
  for (const char* handshake : {"", "protover 2"})
    for (const char* style : {"classic", "strong"}) {
      SCOPED_TRACE(std::string(handshake) + " / " + style);
      Session session;
      session.answer(std::string(handshake) + "\nstyle " + style);
      for (const Case& c : cases) {
        SCOPED_TRACE(c.moves + " / sd " + std::to_string(c.sd));
        const size_t start = session.answered();
        session.engine.send("force\nvariant crazyhouse\neasy\nsd " + std::to_string(c.sd) + "\nforce\n" + c.moves +
                            "\ngo\nping 1");
        ASSERT_TRUE(session.engine.readUntil("pong 1\n")) << session.engine.output().substr(start);
        const std::string text = session.engine.output().substr(start);
        ASSERT_NE(moveLineAt(text), std::string::npos) << text;
        const std::vector<ThinkingLine> lines = thinkingLines(text.substr(0, moveLineAt(text)));
        EXPECT_EQ(lines.empty(), c.moves == onlyMove && std::string(handshake).empty()) << text;
        for (const ThinkingLine& line : lines) {
          EXPECT_TRUE(std::abs(line.score) < 10000 || std::abs(line.score) > 20000) << line.line << ": " << line.score;
          EXPECT_GE(line.depth, 1);
          if (c.sd > 0) {
            EXPECT_LT(line.depth, c.sd);
          }
        }
        session.answer("");
      }
    }
}

// After "protover 2", "new" starts a game of the variant in force with the
// engine playing black, and ends the engine's search without a move; under
// protocol 1 it does nothing and the game goes on.
TEST(Interface, AfterProtoverTwoNewStartsANewGame) {
  struct Case {
    const char* handshake;
    const char* afterNew;  // the position the engine's next move belongs to, as moves from the start
  };
  initEngineTables();
  for (const Case& c : {Case{"protover 2", ""}, Case{"", "d2d4 d7d5 MOVE"}}) {
    SCOPED_TRACE(c.handshake);
    Session session;
    session.answer(std::string(c.handshake) + "\nvariant crazyhouse\neasy\nsd 3\nforce\nd2d4\nd7d5");
    // The engine's search, white's, ends at "new" without its move under protocol 2.
    // A ping is answered after the move while the engine is to move.
    size_t start = session.engine.output().size();
    session.engine.send("st 1\nsd 0\ngo\nnew\nping 1");
    ASSERT_TRUE(session.engine.readUntil("pong 1\n")) << session.engine.output().substr(start);
    const std::string ended = session.engine.output().substr(start);
    const bool newGame = std::string(c.handshake) == "protover 2";
    const size_t moveAt = moveLineAt(ended);
    EXPECT_EQ(moveAt == std::string::npos, newGame) << ended;
    std::string engineMove;
    if (moveAt != std::string::npos) engineMove = ended.substr(moveAt + 5, ended.find('\n', moveAt) - moveAt - 5);
    // The engine plays the side to move of the game it is in.
    start = session.engine.output().size();
    session.engine.send("sd 3\ngo\nping 2");
    ASSERT_TRUE(session.engine.readUntil("pong 2\n")) << session.engine.output().substr(start);
    const std::string text = session.engine.output().substr(start);
    const size_t at = moveLineAt(text);
    ASSERT_NE(at, std::string::npos) << text;
    static Board board;
    loadPosition(board, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[] w KQkq - 0 1");
    std::string played = c.afterNew;
    if (const size_t slot = played.find("MOVE"); slot != std::string::npos) played.replace(slot, 4, engineMove);
    for (size_t word = 0; word < played.size();) {
      const size_t end = std::min(played.find(' ', word), played.size());
      makeMove(board, parseMove(board, played.substr(word, end - word).c_str()));
      word = end + 1;
    }
    const std::string move = text.substr(at + 5, text.find('\n', at) - at - 5);
    EXPECT_TRUE(isLegalMove(board, parseMove(board, move.c_str()))) << "the move " << move << " after " << played;
  }
}

TEST(Interface, NopostStopsTheThinkingLinesAndPostBringsThemBack) {
  for (const char* handshake : {"", "xboard\nprotover 2"}) {
    SCOPED_TRACE(handshake);
    Session session;
    session.answer(handshake);
    // 400 ms for the move: thinking lines come at most every 20 ms.
    session.answer("variant crazyhouse\neasy\ntime 2000\notim 2000\nnopost\ngo");
    ASSERT_TRUE(session.engine.readUntil("\nmove ")) << session.engine.output();
    const size_t firstMove = session.engine.output().size();
    EXPECT_TRUE(thinkingLines(session.engine.output()).empty()) << session.engine.output();
    EXPECT_NE(session.engine.output().find("Found move: "), std::string::npos) << "the summary stays";
    session.answer("force\nvariant crazyhouse\neasy\ntime 2000\notim 2000\npost\ngo");
    ASSERT_TRUE(session.engine.readUntil("\nmove ")) << session.engine.output();
    EXPECT_FALSE(thinkingLines(session.engine.output().substr(firstMove)).empty());
  }
}

}  // namespace
