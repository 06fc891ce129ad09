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

}  // namespace
