// The running engine's console: banner, log, input lines in bursts and of
// any length, the command-line options, quitting and signals.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "engine_process.h"

namespace {

// The leading and the trailing space belong to the line: the banner test compares it whole with
// lines[11].
constexpr char kVersionLine[] = " Tarnwick 2b.Lark20240315kQuietmv.LaterRel ";
constexpr char kLongLineNotice[] = "Ignored an input line of more than 511 characters\n";
constexpr char kLongOptionNotice[] = "Ignored a command-line option of more than 511 characters\n";
// Ends in two line feeds, so output that stops right after start-up ends with an empty line.
constexpr char kTablesReport[] = "Created 16777216 byte transposition table and 4194304 byte learn table.\n\n";

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool endsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The search resumes one character after the start of a match, so overlapping matches count too:
// "aa" occurs twice in "aaa".
size_t occurrences(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) count++;
  return count;
}

// Start-up writes two texts, the banner and the tables' report; each begins
// a line of the log.
std::string loggedStartUp(const std::string& output) {
  // Whatever follows the report is dropped, so a test can pass the whole output of a session.
  // Without a report the returned text matches no log, and the failed comparison shows the reason.
  const size_t report = output.find(kTablesReport);
  if (report == std::string::npos) return "(no tables report in the output)";
  return "> " + output.substr(0, report) + "> " + kTablesReport;
}

// Blank lines the interpreter accepts silently, each one different: the
// index in binary as spaces and tabs, padded to lengths from 9 to 60.
std::string blankLine(int index) {
  // Nine bits tell the indices 0 to 511 apart before the padding starts. Index 5 is 000000101: six
  // spaces, a tab, a space, a tab, then 5 * 7 % 52 = 35 more spaces, 44 characters in all.
  std::string line;
  for (int bit = 8; bit >= 0; bit--) line += (index >> bit) & 1 ? '\t' : ' ';
  return line + std::string(size_t(index * 7 % 52), ' ');
}

TEST(ConsoleProcess, QuitAfterStartUpWritesBannerAndLogsBothDirections) {
  EngineProcess engine;
  ASSERT_TRUE(engine.readUntil(std::string(kVersionLine) + "\n")) << engine.output();
  engine.send("quit");
  ASSERT_EQ(engine.waitForExit(), 0) << engine.errorOutput();

  ASSERT_TRUE(endsWith(engine.output(), kTablesReport)) << engine.output();
  // What remains after cutting the report off the end is the banner alone; the check before makes
  // the subtraction of lengths valid.
  const std::string banner = engine.output().substr(0, engine.output().size() - std::strlen(kTablesReport));
  const std::vector<std::string> lines = linesOf(banner);
  // std::getline yields no extra line after the final "\n". A banner ending in "\n\n" therefore
  // has the empty lines[14] as its last, not a sixteenth line.
  ASSERT_EQ(lines.size(), 15u) << engine.output();
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], "");
  for (int i = 2; i < 7; i++) EXPECT_EQ(lines[i].find('~'), std::string::npos) << "landscape line " << i;
  // Both checks are needed: at least one '~' in the line, and nothing in it but '~' and spaces.
  for (int i = 7; i < 10; i++) {
    EXPECT_NE(lines[i].find('~'), std::string::npos) << "water line " << i;
    EXPECT_EQ(lines[i].find_first_not_of(" ~"), std::string::npos) << "water line " << i;
  }
  EXPECT_EQ(lines[10], "");
  EXPECT_EQ(lines[11], kVersionLine);
  EXPECT_FALSE(lines[12].empty());
  EXPECT_FALSE(lines[13].empty());
  EXPECT_EQ(lines[14], "");
  EXPECT_TRUE(endsWith(banner, "\n\n"));

  // The banner is one output text: one marker, then the report's, then the input record.
  EXPECT_EQ(engine.log(), loggedStartUp(engine.output()) + "< quit\n");
  EXPECT_EQ(engine.errorOutput(), "");
}

TEST(ConsoleProcess, EveryFormOfTheQuitCommandEndsWithStatusZero) {
  struct Case {
    std::string line, record;
  };
  // The record is what the log must show of the line. Just one "\r" before the line feed is taken
  // off, so "quit\r\r" is logged as "quit\r" and must still quit.
  const Case cases[] = {{"quit", "quit"},           {"exit", "exit"},
                        {"  quit \t", "  quit \t"}, {"quit now please", "quit now please"},
                        {"quit\r", "quit"},  // the Windows end of a line
                        {"quit \r", "quit "},       {"quit\r\r", "quit\r"}};
  for (const Case& c : cases) {
    // Each form needs an engine of its own, since the command ends the process.
    EngineProcess engine;
    engine.send(c.line);
    EXPECT_EQ(engine.waitForExit(), 0) << "line: " << c.line;
    EXPECT_TRUE(endsWith(engine.log(), "< " + c.record + "\n")) << "line: " << c.line << "\nlog: " << engine.log();
  }
}

TEST(ConsoleProcess, SimilarWordsDoNotQuit) {
  EngineProcess engine;
  // The last line is the real command. The four before it must each be logged and answered as an
  // illegal move, which an engine that had quit early could not do.
  for (const char* line : {"Quit", "quitx", "xquit", "exit2", "quit"}) engine.send(line);
  ASSERT_EQ(engine.waitForExit(), 0);
  EXPECT_TRUE(endsWith(engine.log(),
                       "< Quit\n> Illegal move: Quit\n< quitx\n> Illegal move: quitx\n< xquit\n"
                       "> Illegal move: xquit\n< exit2\n> Illegal move: exit2\n< quit\n"))
      << engine.log();
}

TEST(ConsoleProcess, BurstOfManyLinesIsTakenCompletelyAndInOrder) {
  std::string burst, expectedRecords;
  for (int i = 0; i < 300; i++) {
    burst += blankLine(i) + "\n";
    // A blank line gets an input record with all its spaces and tabs, and no answer, so the
    // expected log holds nothing between the records.
    expectedRecords += "< " + blankLine(i) + "\n";
  }
  // Guards the size of the burst, so that a change to blankLine cannot quietly turn this into a
  // test of little input.
  ASSERT_GT(burst.size(), 8000u);
  EngineProcess engine;
  ASSERT_TRUE(engine.sendRaw(burst + "quit\n"));
  ASSERT_EQ(engine.waitForExit(), 0);
  // The whole log is compared, not just its tail. As no two blank lines are equal, a lost,
  // doubled, swapped or cut one shows up.
  EXPECT_EQ(engine.log(), loggedStartUp(engine.output()) + expectedRecords + "< quit\n");
}

TEST(ConsoleProcess, OverlongLineIsRejectedWholeAndTheNextLineArrivesIntact) {
  struct Case {
    std::string line;
    bool rejected;
    // The default lets the cases that end in a bare line feed leave this member out.
    std::string end = "\n";
  };
  const Case cases[] = {
      {std::string(511, ' '), false},
      {std::string(512, ' '), true},
      {std::string(2000, 'x'), true},
      {std::string(511, 'y') + "quit", true},  // its tail must not run as a command
      {std::string(511, ' '), false, "\r\n"},  // the end of the line is no part of it
      {std::string(512, ' '), true, "\r\n"},
      {std::string(510, ' ') + "\r", false, "\r\n"},
  };
  for (const Case& c : cases) {
    EngineProcess engine;
    // The tab line and "quit" go out in the same write, directly behind the line under test, so
    // leftovers of an overlong line would run into them.
    ASSERT_TRUE(engine.sendRaw(c.line + c.end + "\t" + c.end + "quit" + c.end));
    ASSERT_EQ(engine.waitForExit(), 0) << "length " << c.line.size();
    // A rejected line is still logged, but cut to its first 511 characters: 2000 times 'x' leaves
    // a record of 511. In the last case the line is 510 spaces and a "\r" of its own, exactly 511,
    // and that "\r" stays in the record.
    const std::string record = "< " + c.line.substr(0, 511) + "\n";
    const std::string tail = record + (c.rejected ? std::string("> ") + kLongLineNotice : "") + "< \t\n< quit\n";
    EXPECT_TRUE(endsWith(engine.log(), tail)) << "length " << c.line.size();
    EXPECT_EQ(occurrences(engine.output(), kLongLineNotice), c.rejected ? 1u : 0u) << "length " << c.line.size();
  }
}

// Lines that wait together are each refused whole, none carried out cut.
TEST(ConsoleProcess, OverlongLinesSentTogetherAreEachRejected) {
  std::string burst;
  for (const char filler : {'a', 'b', 'c'}) burst += std::string(600, filler) + "\n";
  EngineProcess engine;
  ASSERT_TRUE(engine.sendRaw(burst + "quit\n"));
  ASSERT_EQ(engine.waitForExit(), 0);
  EXPECT_EQ(occurrences(engine.output(), kLongLineNotice), 3u) << engine.output();
  // Each line is 89 characters over the limit. Had either its first 511 or the remaining 89 been
  // carried out, the engine would have answered with an illegal move.
  EXPECT_EQ(engine.output().find("Illegal move"), std::string::npos) << engine.output();
}

// An interface on Windows ends its lines with "\r\n": the engine takes them
// as lines ended by "\n", in both protocols, whatever the pipe splits.
TEST(ConsoleProcess, LinesEndedByCarriageReturnAndLineFeedAreTakenAsWithLineFeedAlone) {
  const std::vector<std::string> xboard = {"xboard",
                                           "protover 2",
                                           "variant crazyhouse",
                                           "force",
                                           "e2e4",
                                           "d7d5",
                                           "e4d5",
                                           "e9e9",
                                           "ping 1",
                                           "setboard 6rk/6pp/8/8/8/8/5PPP/6K1[Nn] w - - 0 1",
                                           "N@f7",
                                           "ping 2",
                                           "quit"};
  const std::vector<std::string> uci = {"uci",
                                        "setoption name Style value strong",
                                        "position fen 6rk/6pp/8/8/8/8/5PPP/6K1[Nn] w - - 0 1 moves N@f7",
                                        "go perft 2",
                                        "position startpos moves e2e4 e7e5 g1f3",
                                        "go perft 1",
                                        "quit"};
  for (const auto& lines : {xboard, uci}) {
    std::string withLineFeeds, withBoth;
    for (const std::string& line : lines) {
      withLineFeeds += line + "\n";
      withBoth += line + "\r\n";
    }
    EngineProcess unix, windows;
    ASSERT_TRUE(unix.sendRaw(withLineFeeds));
    // In two writes, the second beginning between the "\r" and the "\n" of
    // the middle line, once the line before it has been taken.
    const size_t middle = lines.size() / 2;
    // Adds up the lines to the middle one, each with its two end characters. For the xboard list
    // that is 8 + 12 + 20 + 7 + 6 + 6 + 6 = 65, the offset just past the "\n" of "e4d5"; split - 1
    // = 64 is that "\n" itself, so the first write ends in "\r".
    size_t split = 0;
    for (size_t i = 0; i <= middle; i++) split += lines[i].size() + 2;
    ASSERT_TRUE(windows.sendRaw(withBoth.substr(0, split - 1)));
    // Without this wait both writes could reach the engine in a single read, and the split would
    // go untested.
    ASSERT_TRUE(windows.waitForLog("< " + lines[middle - 1] + "\n"));
    ASSERT_TRUE(windows.sendRaw(withBoth.substr(split - 1)));
    ASSERT_EQ(unix.waitForExit(), 0);
    ASSERT_EQ(windows.waitForExit(), 0);
    EXPECT_EQ(windows.output(), unix.output()) << lines[0];
    EXPECT_EQ(windows.log(), unix.log()) << lines[0];
    EXPECT_EQ(windows.log().find('\r'), std::string::npos) << windows.log();
    EXPECT_EQ(windows.output().find('\r'), std::string::npos) << windows.output();
  }
}

TEST(ConsoleProcess, NulByteDoesNotSplitALine) {
  EngineProcess engine;
  // The length must be given, because a string made from the pointer alone would stop at the first
  // NUL. 13 also takes in the literal's own terminating NUL, which is sent after "quit".
  ASSERT_TRUE(engine.sendRaw(std::string("  \0  \nqu\0it\n", 13)));
  ASSERT_EQ(engine.waitForExit(), 0);
  // Five spaces follow the "<": one from the marker and four from the line, whose NUL is gone from
  // the record.
  EXPECT_TRUE(endsWith(engine.log(), "<     \n< quit\n")) << engine.log();
}

TEST(ConsoleProcess, InterruptIsIgnoredAndTerminationSignalEndsLikeQuit) {
  EngineProcess engine;
  engine.send("\t");
  ASSERT_TRUE(engine.waitForLog("< \t\n"));  // start-up is over
  engine.signal(SIGINT);
  // -1 means still running after 300 ms. The process stays known to the object, so the next signal
  // reaches it.
  EXPECT_EQ(engine.waitForExit(300), -1) << "an interrupt ended the engine";
  engine.signal(SIGTERM);
  // Death by the signal itself would be reported as 128 + 15 = 143, so 0 shows that the engine
  // ended in its own way.
  EXPECT_EQ(engine.waitForExit(), 0);
}

TEST(ConsoleProcess, CommandLineOptionsRunAsCommandsAfterStartUp) {
  // No input line is sent and standard input stays open, so just the option can end the engine.
  // The word before the first dash must not prevent that.
  EngineProcess engine({"stray", "-quit", "now"});
  EXPECT_EQ(engine.waitForExit(), 0);
  EXPECT_NE(engine.output().find(kVersionLine), std::string::npos);
}

TEST(ConsoleProcess, OverlongCommandLineOptionIsRejected) {
  std::string option(301, 'a');  // "-aaa...": built in place, which g++ 12 does not take for an overlapping copy
  option[0] = '-';
  // Neither argument exceeds 511 characters alone, but 301 and 300 together do. The option after
  // them must still run, or the engine would not exit.
  EngineProcess engine({option, std::string(300, 'b'), "-quit"});
  EXPECT_EQ(engine.waitForExit(), 0);
  EXPECT_EQ(occurrences(engine.output(), kLongOptionNotice), 1u) << engine.output();
}

TEST(ConsoleProcess, FailedWriteToStandardOutputEndsWithStatusOne) {
  EngineProcess engine;
  ASSERT_TRUE(engine.readUntil(kVersionLine));
  engine.closeOutput();
  engine.send(std::string(600, 'z'));  // answered by a notice, which cannot be written
  // An engine killed by SIGPIPE would give 128 + 13 = 141 instead; status 1 means it saw the
  // failed write and ended itself.
  EXPECT_EQ(engine.waitForExit(), 1);
  // rfind from position 0 can match just at the start, which makes this a prefix check.
  EXPECT_EQ(engine.errorOutput().rfind("output(): ", 0), 0u) << engine.errorOutput();
}

}  // namespace
