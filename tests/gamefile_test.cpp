/*
 * Checks how a game file is split into tokens and how the moves of one board are picked out of
 * them. Each text goes through a temporary stream, or a sample file is opened, and the helper
 * loops read until the end marker: an empty token, or the move text "OVER". The value returned
 * with "OVER" tells whether a game result was met, 0, or the input ended without one, -1. Fenced
 * buffers show that overlong input is cut inside the caller's array.
 */
#include "tools/gamefile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace {

// A game file holding exactly the given text.
class TextFile {
 public:
  explicit TextFile(const std::string& text) : file_(std::tmpfile()) {
    std::fwrite(text.data(), 1, text.size(), file_);
    // A stream that was written to must be repositioned before it is read; this also puts the
    // reader at the first byte.
    std::rewind(file_);
  }
  // Closing a stream from tmpfile also deletes its file, so the test leaves nothing on disk.
  ~TextFile() { std::fclose(file_); }
  FILE* get() const { return file_; }

 private:
  FILE* file_;
};

struct Reading {
  std::vector<std::string> moves;
  // Starts at a value that no case expects, so a reading that never reached "OVER" cannot pass for
  // a finished one.
  int lastResult = 1;  // what readMove returned with "OVER"
};

// Reads move texts of one board until "OVER".
Reading readAllMoves(FILE* file, char letter = 'A') {
  Reading reading;
  char text[kLineSize];
  // The bound turns a reader that never reports the end into a test failure instead of a hang.
  for (int guard = 0; guard < 10000; ++guard) {
    const int result = readMove(file, letter, text);
    if (std::strcmp(text, "OVER") == 0) {
      reading.lastResult = result;
      return reading;
    }
    EXPECT_EQ(result, 0) << "after move " << text;
    reading.moves.push_back(text);
  }
  ADD_FAILURE() << "no OVER after 10000 moves";
  return reading;
}

std::vector<std::string> readAllTokens(FILE* file) {
  std::vector<std::string> tokens;
  char text[kLineSize];
  for (;;) {
    readToken(file, text);
    // An empty text means the end of the file, as even an empty group comes back as "{} ".
    if (text[0] == '\0') return tokens;
    tokens.push_back(text);
  }
}

using Moves = std::vector<std::string>;

TEST(GameFileTest, TokensAreWordsOrWholeGroups) {
  TextFile file("[Event casual]\n{12.3}  *\te4\n{ a  1-0\nremark } {} [x] Nf3");
  // Inside a group, blanks and line breaks shrink to single spaces and leading ones vanish; a
  // space follows the closer. Words carry no such space, and a result inside a group is no token
  // of its own.
  EXPECT_EQ(readAllTokens(file.get()),
            (Moves{"[Event casual] ", "{12.3} ", "*", "e4", "{a 1-0 remark } ", "{} ", "[x] ", "Nf3"}));
}

struct MoveCase {
  const char* name;
  const char* text;
  char letter;
  Moves moves;
  int lastResult;
};

// Test output then shows the case's name in place of the raw bytes of the struct.
void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

class ReadMoveTest : public testing::TestWithParam<MoveCase> {};

TEST_P(ReadMoveTest, YieldsTheBoardsMovesThenOver) {
  const MoveCase& c = GetParam();
  TextFile file(c.text);
  const Reading reading = readAllMoves(file.get(), c.letter);
  EXPECT_EQ(reading.moves, c.moves);
  EXPECT_EQ(reading.lastResult, c.lastResult);
}

// The board letter matches in either case, so 'A' collects both 1A. and 1a. and 'b' collects both
// players of the other board. A lone asterisk does not end the game: Nf3 after it is still read,
// and the ending counts as one without a result.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadMoveTest,
    testing::Values(
        MoveCase{"WithResult", "1A. e4 {10.2} 1a. e5 1B. d4 1b. d5 2A. Nf3 1-0", 'A', {"e4", "e5", "Nf3"}, 0},
        MoveCase{"WithoutResult", "1A. e4 {10.2} 1a. e5 1B. d4 1b. d5 2A. Nf3\n", 'A', {"e4", "e5", "Nf3"}, -1},
        MoveCase{"BoardB", "1A. e4 {10.2} 1a. e5 1B. d4 1b. d5 2A. Nf3 1-0", 'b', {"d4", "d5"}, 0},
        MoveCase{"ResultsInsideGroupsAreSkipped",
                 "[Result \"1-0\"] 1A. e4 {but 1-0 soon} 1a. e5 { 0-1 } 12A. Qxf7# 1/2-1/2",
                 'A',
                 {"e4", "e5", "Qxf7#"},
                 0},
        MoveCase{"BlackWins", "1A. f3 1a. e5 2A. g4 2a. Qh4# 0-1\n", 'A', {"f3", "e5", "g4", "Qh4#"}, 0},
        MoveCase{"LoneAsteriskStandsAlone", "1A. e4 1a. e5 * 2A. Nf3 *", 'A', {"e4", "e5", "Nf3"}, -1},
        MoveCase{"MoveNumberAtTheVeryEnd", "1A. e4 1a.", 'A', {"e4"}, -1},
        MoveCase{"MoveNumberWithoutMove", "1A. e4 1a.\n", 'A', {"e4"}, -1},
        MoveCase{"BareNumbersAreNoMoveNumbers", "1 e4 1. e5 1A. d4", 'A', {"d4"}, -1},
        MoveCase{"EmptyFile", "", 'A', {}, -1},  //
        MoveCase{"OnlyBlanks", " \n\t\n", 'A', {}, -1}),
    [](const testing::TestParamInfo<MoveCase>& info) { return std::string(info.param.name); });

TEST(GameFileTest, UnterminatedGroupIsReportedAndEndsTheReading) {
  struct Case {
    const char* text;
    const char* error;
    Moves moves;
  };
  const Case cases[] = {
      {"[Event casual]\n1A. e4 1a. e5 [Site nowhere\n", "Error parsing BGPN file, unterminated [\n", {"e4", "e5"}},
      {"1A. e4 {no end 1a. e5 2A. Nf3 1-0", "Error parsing BGPN file, unterminated {\n", {"e4"}},
      // Where the move text should stand after a move number.
      {"1A. e4 1a. {lost", "Error parsing BGPN file, unterminated {\n", {"e4"}},
  };
  // An open group swallows everything up to the end of the file. In the second case that includes
  // e5, Nf3 and the 1-0, so one move remains and the return value is -1.
  for (const Case& c : cases) {
    TextFile file(c.text);
    testing::internal::CaptureStderr();
    const Reading reading = readAllMoves(file.get());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.error) << c.text;
    EXPECT_EQ(reading.moves, c.moves) << c.text;
    EXPECT_EQ(reading.lastResult, -1) << c.text;
  }
}

// An out buffer with a fenced area behind it that must stay untouched.
struct FencedBuffer {
  static constexpr char kFence = 'Z';
  char bytes[kLineSize + 64];
  FencedBuffer() { std::memset(bytes, kFence, sizeof bytes); }
  bool fenceIntact() const {
    // The first kLineSize bytes belong to the reader and may hold anything; only the 64 behind
    // them are compared.
    for (size_t i = kLineSize; i < sizeof bytes; ++i)
      if (bytes[i] != kFence) return false;
    return true;
  }
};

TEST(GameFileTest, OverlongTokensAreCutAndTheRestSkipped) {
  const std::string longWord(600, 'w');
  std::string longGroup = "{";
  for (int i = 0; i < 200; ++i) longGroup += "ab ";
  longGroup += "}";
  struct Case {
    std::string token;
    std::string cut;
  };
  // One byte is reserved for the terminator, so kLineSize - 1 characters survive. In the last case
  // the brace takes one of them and leaves kLineSize - 2 for the letters.
  const Case cases[] = {
      {longWord, std::string(kLineSize - 1, 'w')},
      {longGroup, longGroup.substr(0, kLineSize - 1)},
      // The closer lies beyond the cut and still ends the group.
      {std::string("{").append(longWord).append("}"), std::string("{").append(kLineSize - 2, 'w')},
  };
  for (const Case& c : cases) {
    TextFile file(c.token + " e4\n");
    FencedBuffer out;
    readToken(file.get(), out.bytes);
    EXPECT_EQ(std::string(out.bytes), c.cut);
    EXPECT_TRUE(out.fenceIntact());
    // Getting e4 next proves that the cut-off remainder was consumed and does not come back as
    // another token.
    readToken(file.get(), out.bytes);
    EXPECT_STREQ(out.bytes, "e4");
  }
}

TEST(GameFileTest, OverlongMoveTextAndCommentKeepTheGameInStep) {
  const std::string longText(700, 'x');
  TextFile file("1A. e4 {" + longText + "} 1a. " + longText + " 2A. Nf3 1-0");
  FencedBuffer out;
  EXPECT_EQ(readMove(file.get(), 'A', out.bytes), 0);
  EXPECT_STREQ(out.bytes, "e4");
  // An overlong move is still delivered as a move, cut and with return value 0; the long comment
  // before it is passed over whole.
  EXPECT_EQ(readMove(file.get(), 'A', out.bytes), 0);
  EXPECT_EQ(std::string(out.bytes), std::string(kLineSize - 1, 'x'));
  EXPECT_TRUE(out.fenceIntact());
  EXPECT_EQ(readMove(file.get(), 'A', out.bytes), 0);
  EXPECT_STREQ(out.bytes, "Nf3");
  EXPECT_EQ(readMove(file.get(), 'A', out.bytes), 0);
  EXPECT_STREQ(out.bytes, "OVER");
}

struct DataFileCase {
  const char* name;
  int boardAMoves;
  const char* first;
  const char* last;
  int lastResult;
};

void PrintTo(const DataFileCase& c, std::ostream* os) { *os << c.name; }

class GameDataFileTest : public testing::TestWithParam<DataFileCase> {};

TEST_P(GameDataFileTest, ReadsBoardAToTheEnd) {
  const DataFileCase& c = GetParam();
  const std::string path = std::string(TARNWICK_DATA_DIR) + "/" + c.name;
  FILE* file = std::fopen(path.c_str(), "r");
  ASSERT_NE(file, nullptr) << path;
  testing::internal::CaptureStderr();
  const Reading reading = readAllMoves(file);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  // The file is closed before the ASSERT below, which may leave the function early.
  std::fclose(file);
  // The count is asserted first, because front and back must not be called on an empty list.
  ASSERT_EQ(int(reading.moves.size()), c.boardAMoves);
  EXPECT_EQ(reading.moves.front(), c.first);
  EXPECT_EQ(reading.moves.back(), c.last);
  EXPECT_EQ(reading.lastResult, c.lastResult);
}

INSTANTIATE_TEST_SUITE_P(Files, GameDataFileTest,
                         testing::Values(DataFileCase{"fried_liver.bpgn", 43, "e4", "Qxd8#", 0},
                                         DataFileCase{"aborted.bpgn", 28, "e4", "Kd8", -1},
                                         DataFileCase{"forty_moves.bpgn", 40, "e4", "P@h3", 0}),
                         [](const testing::TestParamInfo<DataFileCase>& info) {
                           std::string name = info.param.name;
                           // Test names may not contain a dot, so the extension is dropped:
                           // "aborted.bpgn" runs as "aborted".
                           return name.substr(0, name.find('.'));
                         });

}  // namespace
