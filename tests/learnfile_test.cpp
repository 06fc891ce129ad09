#include "search/learnfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "decision/engine.h"
#include "front/startup.h"
#include "front/state.h"
#include "search/records.h"
#include "search/trans.h"
#include "support.h"

namespace {

namespace fs = std::filesystem;

// 131072 records of 32 bytes, one for each table index: 16 bytes for White, then 16 for Black.
// 131072 * 32 = 4194304.
constexpr size_t kFileBytes = 4194304;

// Only the printed text comes back, so an action that has a result to report stores it in a
// variable it captured. gtest allows one capture of standard output at a time: calls must not be
// nested.
std::string outputOf(const std::function<void()>& action) {
  testing::internal::CaptureStdout();
  action();
  return testing::internal::GetCapturedStdout();
}

// A file that cannot be opened gives an empty vector, so a missing file shows up as a wrong size
// in the comparison.
std::vector<unsigned char> fileBytes(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const std::string& name, const std::vector<unsigned char>& bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A load or a save tells what happened through its report: it writes nothing
// itself, for that is the front end's.
LearnFileReport loadQuietly() {
  LearnFileReport report;
  EXPECT_EQ(outputOf([&] { report = loadLearnFile(engine().table); }), "");
  return report;
}

LearnFileReport saveQuietly() {
  LearnFileReport report;
  EXPECT_EQ(outputOf([&] { report = saveLearnFile(engine().table); }), "");
  return report;
}

// The first and the last field stay zero. They are bytes 0-1 and 10-15 of a saved entry, which the
// byte comparisons below expect to be zero.
LearnEntry entryWith(int16_t score, uint32_t checkLow, uint16_t checkHigh) {
  return LearnEntry{0, score, checkLow, checkHigh, {}};
}

// Compares the three fields that entryWith can set and leaves out the two it fills with zeros.
bool sameEntry(const LearnEntry& a, const LearnEntry& b) {
  return a.score == b.score && a.checkLow == b.checkLow && a.checkHigh == b.checkHigh;
}

// Every test runs in a directory of its own with fresh tables.
class LearnFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    outputOf([] { ASSERT_EQ(allocTables(engine().table, kDefaultTableBytes), 0); });
    emptyLearnTable();
    oldDirectory = fs::current_path();
    char pattern[] = "/tmp/learnfile_test.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory = pattern;
    fs::current_path(directory);
  }
  void TearDown() override {
    fs::current_path(oldDirectory);
    fs::remove_all(directory);
  }

  const std::string name = std::string("tw-") + kVersionLabel + ".bin";
  // Creating and saving go through this second name, so a test that blocks it makes both fail. It
  // must stay below name, because members are initialised in the order of their declaration.
  const std::string tempName = name + ".tmp";
  fs::path oldDirectory, directory;
};

TEST_F(LearnFileTest, AMissingFileIsCreatedFromTheTable) {
  LearnFileReport result = loadQuietly();
  EXPECT_EQ(result.told, "Created empty learn file.\n\n");
  EXPECT_EQ(result.status, 0);
  const std::vector<unsigned char> bytes = fileBytes(name);
  EXPECT_EQ(bytes.size(), kFileBytes);
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 0), std::ptrdiff_t(kFileBytes));
  EXPECT_FALSE(fs::exists(tempName));
}

TEST_F(LearnFileTest, SavedRecordsInterleaveTheSidesLittleEndian) {
  engine().table.learn[kWhite][5] = entryWith(-123, 0x89ABCDEF, 0x4567);
  engine().table.learn[kBlack][5] = entryWith(300, 0x01020304, 0xA0B0);
  engine().table.learn[kBlack][131071] = entryWith(1, 2, 3);
  LearnFileReport result = saveQuietly();
  EXPECT_EQ(result.told, "");
  EXPECT_EQ(result.status, 0);
  const std::vector<unsigned char> bytes = fileBytes(name);
  ASSERT_EQ(bytes.size(), kFileBytes);
  const std::vector<unsigned char> white(bytes.begin() + 160, bytes.begin() + 176);
  const std::vector<unsigned char> black(bytes.begin() + 176, bytes.begin() + 192);
  EXPECT_EQ(white,
            (std::vector<unsigned char>{0, 0, 0x85, 0xFF, 0xEF, 0xCD, 0xAB, 0x89, 0x67, 0x45, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(black,
            (std::vector<unsigned char>{0, 0, 0x2C, 0x01, 0x04, 0x03, 0x02, 0x01, 0xB0, 0xA0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(bytes[kFileBytes - 14], 1);  // score of the last black-to-move entry
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 0), std::ptrdiff_t(kFileBytes - 19));
  EXPECT_FALSE(fs::exists(tempName));

  emptyLearnTable();
  result = loadQuietly();
  EXPECT_EQ(result.told, "");
  EXPECT_EQ(result.status, 0);
  EXPECT_TRUE(sameEntry(engine().table.learn[kWhite][5], entryWith(-123, 0x89ABCDEF, 0x4567)));
  EXPECT_TRUE(sameEntry(engine().table.learn[kBlack][5], entryWith(300, 0x01020304, 0xA0B0)));
  EXPECT_TRUE(sameEntry(engine().table.learn[kBlack][131071], entryWith(1, 2, 3)));
}

// A damaged file is used as far as it goes, and the engine says so.
TEST_F(LearnFileTest, AShortFileFillsOnlyTheWholeEntriesItCovers) {
  // Records 0-4, the white entry of record 5, and 7 bytes of its black entry.
  std::vector<unsigned char> bytes(5 * 32 + 16 + 7, 0);
  bytes[2] = 11;            // white entry 0 scores 11
  bytes[4 * 32 + 18] = 22;  // black entry 4 scores 22
  bytes[5 * 32 + 2] = 33;   // white entry 5 scores 33
  bytes[5 * 32 + 18] = 44;  // a black entry 5 cut short
  writeFile(name, bytes);
  const LearnEntry before = entryWith(-9, 7, 7);
  for (int side = 0; side < 2; side++)
    for (int i = 0; i < 7; i++) engine().table.learn[side][i] = before;
  LearnFileReport result = loadQuietly();
  EXPECT_EQ(result.told, "The learn file " + name +
                             " is shorter than 4194304 bytes: only the 11 whole entries it holds were read.\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_TRUE(sameEntry(engine().table.learn[kWhite][0], entryWith(11, 0, 0)));
  EXPECT_TRUE(sameEntry(engine().table.learn[kBlack][0], entryWith(0, 0, 0)));
  EXPECT_TRUE(sameEntry(engine().table.learn[kBlack][4], entryWith(22, 0, 0)));
  EXPECT_TRUE(sameEntry(engine().table.learn[kWhite][5], entryWith(33, 0, 0)));
  EXPECT_TRUE(sameEntry(engine().table.learn[kBlack][5], before));
  EXPECT_TRUE(sameEntry(engine().table.learn[kWhite][6], before));
  EXPECT_EQ(fileBytes(name), bytes);  // loading never writes
}

TEST_F(LearnFileTest, ALongerFileGivesItsFirstBytesAndANotice) {
  std::vector<unsigned char> bytes(kFileBytes + 1, 0);
  bytes[kFileBytes - 14] = 5;  // the last black-to-move entry scores 5
  bytes[kFileBytes] = 1;
  writeFile(name, bytes);
  LearnFileReport result = loadQuietly();
  EXPECT_EQ(result.told,
            "The learn file " + name + " is longer than 4194304 bytes: only its first 4194304 bytes were read.\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_TRUE(sameEntry(engine().table.learn[kBlack][131071], entryWith(5, 0, 0)));
}

// Something that is not a readable file stands under the name, or there is
// none and none can be made: nothing is replaced, learning goes on in the
// table, and the message gives the reason.
TEST_F(LearnFileTest, AFileThatCannotBeReadOrCreatedLeavesLearningInMemory) {
  engine().table.learn[kWhite][3] = entryWith(70, 1, 1);
  const auto unreadable = [&](const std::string& reason) {
    return "Cannot read the learn file " + name + " (" + reason + "); learning goes on in memory.\n";
  };
  LearnFileReport result;
  fs::create_directory(name);
  result = loadQuietly();
  EXPECT_EQ(result.told, unreadable("not a regular file"));
  EXPECT_EQ(result.status, -1);
  EXPECT_TRUE(fs::is_directory(name));
  fs::remove(name);
  ASSERT_EQ(mkfifo(name.c_str(), 0644), 0);  // opening it would wait for a writer
  result = loadQuietly();
  EXPECT_EQ(result.told, unreadable("not a regular file"));
  EXPECT_EQ(result.status, -1);
  fs::remove(name);
  fs::create_symlink(name, name);  // exists, but cannot be opened
  result = loadQuietly();
  EXPECT_EQ(result.told, unreadable("Too many levels of symbolic links"));
  EXPECT_EQ(result.status, -1);
  EXPECT_TRUE(fs::is_symlink(name));
  fs::remove(name);
  fs::create_directory(tempName);
  result = loadQuietly();
  EXPECT_EQ(result.told, "Cannot create the learn file " + name + " (Is a directory); learning goes on in memory.\n");
  EXPECT_EQ(result.status, -1);
  EXPECT_FALSE(fs::exists(name));
  EXPECT_TRUE(sameEntry(engine().table.learn[kWhite][3], entryWith(70, 1, 1)));
}

TEST_F(LearnFileTest, AFailedSaveLeavesTheOldFileWhole) {
  engine().table.learn[kWhite][9] = entryWith(55, 0x11, 0x22);
  ASSERT_EQ(saveQuietly().status, 0);
  const std::vector<unsigned char> saved = fileBytes(name);
  engine().table.learn[kWhite][9] = entryWith(-55, 0x33, 0x44);
  const auto failure = [&](const std::string& reason) {
    return "Cannot save the learn file " + name + " (" + reason + "); the old file is left as it was.\n";
  };

  fs::create_directory(tempName);  // the file beside it cannot be created
  LearnFileReport result = saveQuietly();
  EXPECT_EQ(result.told, failure("Is a directory"));
  EXPECT_EQ(result.status, -1);
  EXPECT_EQ(fileBytes(name), saved);
  fs::remove(tempName);

  fs::create_symlink("/dev/full", tempName);  // the disk fills up while writing
  result = saveQuietly();
  EXPECT_EQ(result.told, failure("No space left on device"));
  EXPECT_EQ(result.status, -1);
  EXPECT_EQ(fileBytes(name), saved);
  EXPECT_FALSE(fs::exists(fs::symlink_status(tempName)));

  writeFile(tempName, {1, 2, 3});  // left over from an interrupted save
  result = saveQuietly();
  EXPECT_EQ(result.told, "");
  EXPECT_EQ(result.status, 0);
  const std::vector<unsigned char> bytes = fileBytes(name);
  ASSERT_EQ(bytes.size(), kFileBytes);
  EXPECT_EQ(bytes[9 * 32 + 2], 0xC9);  // -55
  EXPECT_FALSE(fs::exists(tempName));
}

// With no old file, or something else under the name, no old file is promised.
TEST_F(LearnFileTest, AFailedSaveWithoutAnOldFileSaysOnlyWhy) {
  LearnFileReport result;
  fs::create_directory(tempName);
  result = saveQuietly();
  EXPECT_EQ(result.told, "Cannot save the learn file " + name + " (Is a directory).\n");
  EXPECT_EQ(result.status, -1);
  EXPECT_FALSE(fs::exists(name));
  fs::remove(tempName);
  fs::create_directory(name);
  fs::create_directory(name + "/inside");  // a directory that is not empty cannot be replaced
  result = saveQuietly();
  EXPECT_EQ(result.told, "Cannot save the learn file " + name + " (Is a directory).\n");
  EXPECT_EQ(result.status, -1);
  EXPECT_TRUE(fs::is_directory(name + "/inside"));
  EXPECT_FALSE(fs::exists(tempName));
}

}  // namespace
