// output's log format and the stop request.
#include "front/console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decision/engine.h"
#include "engine_process.h"
#include "front/state.h"
#include "search/control.h"
#include "search/records.h"
#include "search/threads.h"

namespace {

TEST(Output, MarksTheFirstTextOfEachOutputLineInTheLog) {
  struct Case {
    std::vector<const char*> texts;
    const char* log;
  };
  const Case cases[] = {
      {{"It is not your move", " (it is mine)\n"}, "> It is not your move (it is mine)\n"},
      {{"move e2e4\n", "move d7d5\n"}, "> move e2e4\n> move d7d5\n"},
      {{"two\nlines\n", "next\n"}, "> two\nlines\n> next\n"},
      {{"a", "b", "c\n", "d"}, "> abc\n> d"},
      {{"ends\nmid", "line\n"}, "> ends\nmid> line\n"},  // a line end anywhere ends the output line
  };
  for (const Case& c : cases) {
    // A new capture for each case starts with an empty log at the start of a line, so no case
    // depends on how the previous one ended; one of them leaves its last line open.
    OutputCapture capture;
    std::string written;
    for (const char* text : c.texts) {
      output(text);
      written += text;
    }
    EXPECT_EQ(capture.log(), c.log) << "after " << written;
    EXPECT_EQ(capture.standardOutput(), written);
  }
}

TEST(Output, WithoutALogWritesStandardOutputOnly) {
  OutputCapture capture;
  FILE* const log = logState.logFile;
  // The pointer has to be put back before capture.log() and the destructor run, as both use
  // logState.logFile and the destructor closes it.
  logState.logFile = nullptr;
  output("no log\n");
  logState.logFile = log;
  EXPECT_EQ(capture.standardOutput(), "no log\n");
  EXPECT_EQ(capture.log(), "");
}

TEST(RequestStop, IsIgnoredOnlyWhileSittingAndNotPondering) {
  struct Case {
    int sitting, pondering, stops;
  };
  // These are all four combinations of the two flags; a request is dropped in the last one alone.
  const Case cases[] = {{0, 0, 1}, {0, 1, 1}, {1, 1, 1}, {1, 0, 0}};
  for (const Case& c : cases) {
    engine().mainWorker().control.sitting = c.sitting;
    engine().mainWorker().control.pondering = c.pondering;
    engine().mainWorker().control.stopSearch = 0;
    requestStop();
    EXPECT_EQ(engine().mainWorker().control.stopSearch, c.stops)
        << "sitting " << c.sitting << ", pondering " << c.pondering;
  }
  // The flags live in the engine that all tests of this process share, so they are cleared for the
  // tests that follow.
  engine().mainWorker().control.sitting = engine().mainWorker().control.pondering =
      engine().mainWorker().control.stopSearch = 0;
}

}  // namespace
