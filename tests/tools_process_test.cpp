/*
 * Starts the program as a child process with command-line arguments and checks the text on its two
 * output streams and its exit status. A helper reads the output to its end, waits for the exit and
 * hands back a plain record, which the tests then compare. Tools that work through a list of
 * positions go by a second helper, which also feeds them lines and ends their input. Every row
 * starts a process of its own, so no row depends on what an earlier one left in memory.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine_process.h"

namespace {

struct ToolRun {
  std::string output, errors;
  int status;
};

// The awaited text is one the tools do not print, so the read ends with the output. The braces
// evaluate from left to right: the output is copied before the wait for the exit. The error text
// is fetched last, when the process has ended and can add nothing to it.
ToolRun run(const std::vector<std::string>& arguments) {
  EngineProcess tool(arguments);
  tool.readUntil("\x01never", 60000);  // reads everything up to the end of the output
  ToolRun result{tool.output(), "", tool.waitForExit()};
  result.errors = tool.errorOutput();
  return result;
}

TEST(PerftTool, ListsTheRootMovesThenTheTotal) {
  const ToolRun r = run({"perft", "2"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output.find("d2d3: 20\n"), 0u) << r.output;
  EXPECT_NE(r.output.find("\nNodes: 400\nTime: "), std::string::npos);
  EXPECT_NE(r.output.find(" nodes/s\n"), std::string::npos);
  // The starting position has 20 moves, a line each, and 20 replies to each make the 400 nodes;
  // the lines of the total and the time bring the count to 22.
  EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 22);
  EXPECT_EQ(r.output.find("Tarnwick"), std::string::npos);  // no banner
  const ToolRun drops = run({"perft", "1", "bughouse", "4k3/P7/8/8/8/8/8/4K3[N] w - - 0 1"});
  EXPECT_NE(drops.output.find("a7a8Q: 1\n"), std::string::npos) << drops.output;
  EXPECT_NE(drops.output.find("N@e4: 1\n"), std::string::npos);
}

TEST(PerftTool, RefusesBadArgumentsWithOneLineAndStatusTwo) {
  // The rows cover a missing, non-numeric, negative or zero depth, an unknown variant or style, a
  // first rank of only seven squares, words in the wrong order and a word too many.
  const std::vector<std::vector<std::string>> cases = {
      {"perft"},
      {"perft", "x"},
      {"perft", "-1"},
      {"perft", "3", "chess"},
      {"perft", "3", "crazyhouse", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN[] w KQkq - 0 1"},
      {"perft", "3", "crazyhouse", "not a position"},
      {"bench", "0"},
      {"bench", "deep"},
      {"bench", "5", "weak"},
      {"bench", "strong", "5"},
      {"bench", "5", "strong", "strong"},
  };
  for (const auto& arguments : cases) {
    const ToolRun r = run(arguments);
    EXPECT_EQ(r.status, 2) << arguments.back();
    EXPECT_EQ(r.output, "") << arguments.back();
    EXPECT_EQ(std::count(r.errors.begin(), r.errors.end(), '\n'), 1) << arguments.back() << ": " << r.errors;
  }
}

// The usage and the version end the engine at once, whatever else the
// command line holds, without start-up: no banner, no log, no waiting for
// input (the engine's input stays open).
TEST(CommandLineRequests, UsageAndVersionArePrintedAtOnceWithStatusZero) {
  const std::string label = "2b.Lark20240315kQuietmv.LaterRel";
  const std::string version = "Tarnwick " + label + "\n";
  // The request must be found behind an option with a value as well as in front of other options.
  const std::vector<std::vector<std::string>> usageRows = {{"--help"}, {"-h"}, {"-sd", "8", "--help"}, {"-h", "-quit"}};
  for (const auto& arguments : usageRows) {
    const ToolRun r = run(arguments);
    EXPECT_EQ(r.status, 0) << arguments.back();
    // With a start position of 0, rfind tries only the beginning of the text, so 0 means that the
    // output starts with these words.
    EXPECT_EQ(r.output.rfind("Usage: tarnwick", 0), 0u) << r.output;
    for (const char* named : {"uci", "protover 2", "-style", "-hash", "-cores", "tarnwick bench", "tarnwick perft",
                              "tarnwick test", "tw-VERSION.txt", label.c_str()})
      EXPECT_NE(r.output.find(named), std::string::npos) << named;
    EXPECT_EQ(r.output.find("Illegal move"), std::string::npos) << r.output;
    EXPECT_EQ(r.errors, "");
  }
  for (const auto& arguments : std::vector<std::vector<std::string>>{{"--version"}, {"-learn", "--version", "x"}}) {
    const ToolRun r = run(arguments);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, version);
  }
  // The record from run() holds no log, so this check keeps the process object itself.
  EngineProcess engine({"--version"});
  EXPECT_EQ(engine.waitForExit(), 0);
  EXPECT_EQ(engine.log(), "") << "a log was written";
}

}  // namespace

namespace {

// A tool that reads FENs on standard input: its output for the lines.
ToolRun runOnLines(const std::vector<std::string>& arguments, const std::string& lines) {
  EngineProcess tool(arguments);
  tool.sendRaw(lines);
  // The end of input tells the tool that no more positions follow; without it the tool could go on
  // waiting for a line.
  tool.closeInput();
  tool.readUntil("\x01never", 60000);
  ToolRun result{tool.output(), "", tool.waitForExit()};
  result.errors = tool.errorOutput();
  return result;
}

// A final newline adds no empty line: "a\nb\n" gives "a" and "b". Without one, the rest of the
// text is the last line, and start is set to the size because npos + 1 would wrap to 0 and begin
// again.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t start = 0; start < text.size();) {
    const size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    start = end == std::string::npos ? text.size() : end + 1;
  }
  return lines;
}

// The tools of the evaluation's fit answer every line: the terms (the hand
// penalty, 16 linear terms, 20 for each king), or the strong search's score
// and move, or "error" for a line that is no position.
TEST(FitTools, AnswerEveryPositionAndRefuseWhatIsNone) {
  const std::string mateInOne = "6k1/5p1p/8/8/8/8/1B3PPP/6K1[Q] w - - 0 1";  // Q@g7 or Q@h8, covered by the bishop
  const std::string fens =
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[] w KQkq - 0 1\nnot a position\n" + mateInOne + "\n";
  const ToolRun terms = runOnLines({"evalterms", "bughouse"}, fens);
  EXPECT_EQ(terms.status, 0);
  const std::vector<std::string> termLines = linesOf(terms.output);
  ASSERT_EQ(termLines.size(), 3u) << terms.output;
  // 1 + 16 + 2 * 20 = 57 numbers, parted by 56 spaces.
  EXPECT_EQ(std::count(termLines[0].begin(), termLines[0].end(), ' '), 56) << termLines[0];
  EXPECT_EQ(termLines[1], "error");
  const ToolRun label = runOnLines({"label", "bughouse", "4"}, fens);
  EXPECT_EQ(label.status, 0);
  const std::vector<std::string> labelLines = linesOf(label.output);
  ASSERT_EQ(labelLines.size(), 3u) << label.output;
  EXPECT_EQ(labelLines[1], "error");
  // stoi stops at the space after the score, and the move is what follows that space. A line
  // reading "error" would make it throw, which also fails the test.
  const int mateScore = std::stoi(labelLines[2]);
  EXPECT_GT(mateScore, 20000) << labelLines[2];
  const std::string mateMove = labelLines[2].substr(labelLines[2].find(' ') + 1);
  EXPECT_TRUE(mateMove == "Q@g7" || mateMove == "Q@h8") << labelLines[2];
  // run() sends nothing and leaves the input open, so these refusals must come from the arguments
  // alone, before the tool waits for a position.
  for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{{"label"},
                                                                                   {"label", "bughouse"},
                                                                                   {"label", "chess", "4"},
                                                                                   {"label", "bughouse", "0"},
                                                                                   {"evalterms", "chess"}}) {
    const ToolRun r = run(bad);
    EXPECT_EQ(r.status, 2) << bad.back();
    EXPECT_EQ(std::count(r.errors.begin(), r.errors.end(), '\n'), 1) << bad.back() << ": " << r.errors;
  }
}

}  // namespace
