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
  EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 22);
  EXPECT_EQ(r.output.find("Tarnwick"), std::string::npos);  // no banner
  const ToolRun drops = run({"perft", "1", "bughouse", "4k3/P7/8/8/8/8/8/4K3[N] w - - 0 1"});
  EXPECT_NE(drops.output.find("a7a8Q: 1\n"), std::string::npos) << drops.output;
  EXPECT_NE(drops.output.find("N@e4: 1\n"), std::string::npos);
}

TEST(PerftTool, RefusesBadArgumentsWithOneLineAndStatusTwo) {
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
  const std::vector<std::vector<std::string>> usageRows = {{"--help"}, {"-h"}, {"-sd", "8", "--help"}, {"-h", "-quit"}};
  for (const auto& arguments : usageRows) {
    const ToolRun r = run(arguments);
    EXPECT_EQ(r.status, 0) << arguments.back();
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
  EngineProcess engine({"--version"});
  EXPECT_EQ(engine.waitForExit(), 0);
  EXPECT_EQ(engine.log(), "") << "a log was written";
}

}  // namespace
