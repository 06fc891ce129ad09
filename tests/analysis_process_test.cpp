#include <gtest/gtest.h>

#include <string>

#include "engine_process.h"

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
  ASSERT_TRUE(engine.readUntil("  searching: ", 15000)) << engine.output();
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

}  // namespace
