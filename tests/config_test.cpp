// Configuration and personality files: where they are found, how their lines
// run, and how a personality is chosen for every new game.
#include "front/config.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "decision/engine.h"
#include "eval/weights.h"
#include "front/state.h"
#include "front_fixture.h"
#include "position/random.h"
#include "search/records.h"

namespace {

namespace fs = std::filesystem;

// Takes over the file and closes it, so it must not be null. The character is kept as an int,
// because a char could not tell EOF from a byte of value 255.
std::string contentOf(FILE* file) {
  std::string text;
  for (int c; (c = std::fgetc(file)) != EOF;) text += char(c);
  std::fclose(file);
  return text;
}

// The search goes on one character after each find, so overlapping finds count as well.
size_t occurrences(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) count++;
  return count;
}

class ConfigTest : public FrontEndTest {
 protected:
  // The tests redirect HOME and DB_DIRECTORY, which belong to the whole process, so both are
  // pointed back at the test directory afterwards.
  void TearDown() override {
    setenv("HOME", directory().c_str(), 1);
    setenv("DB_DIRECTORY", directory().c_str(), 1);
  }
  static std::string file(const std::string& name) { return directory() + "/" + name; }

  // Start-up in the test directory with this configuration file, then the
  // command-line options; what they wrote.
  static std::string startUpWith(const std::string& configuration, std::vector<const char*> arguments = {}) {
    // The file name contains the version label, so it is built from the same constant and not
    // written out.
    const std::string name = file(std::string("tw-") + kVersionLabel + ".ini");
    writeFile(name, configuration);
    // The first argument stands for the program name, as in main.
    arguments.insert(arguments.begin(), "tarnwick");
    OutputCapture capture;
    // startUp() puts a log file of its own into logState. The one in use under the capture is
    // remembered here and put back below, after the new one is closed, so that the capture ends
    // with its own file.
    FILE* const capturedLog = logState.logFile;
    const fs::path before = fs::current_path();
    fs::current_path(directory());
    // The options run after the configuration file, so where both set a parameter the command line
    // has the last word.
    startUp();
    runCommandLineOptions(int(arguments.size()), arguments.data());
    fs::current_path(before);
    std::fclose(logState.logFile);
    logState.logFile = capturedLog;
    // A file left behind would still be there for a later start-up in the same directory.
    fs::remove(name);
    return capture.standardOutput();
  }
};

TEST_F(ConfigTest, SearchPathTriesDbDirectoryThenTheWorkingDirectoryThenHome) {
  struct Case {
    const char* holders;  // which of the three places hold the file: D, W, H
    bool dbSet, homeSet;
    const char* found;  // "" for no file
  };
  // Each file contains the letter of its directory, so its content tells which one was opened. An
  // unset variable only drops its own place: "DH" without DB_DIRECTORY gives "H", and "H" without
  // HOME gives nothing.
  const Case cases[] = {
      {"DWH", true, true, "D"},  {"WH", true, true, "W"},  {"H", true, true, "H"},   {"", true, true, ""},
      {"DWH", false, true, "W"}, {"DH", false, true, "H"}, {"DH", true, false, "D"}, {"H", true, false, ""},
  };
  const fs::path before = fs::current_path();
  for (const Case& c : cases) {
    const std::string places[] = {file("D"), file("W"), file("H")};
    for (const std::string& place : places) {
      fs::remove_all(place);
      fs::create_directory(place);
    }
    for (const char* holder = c.holders; *holder; holder++)
      writeFile(file(std::string(1, *holder)) + "/probe.ini", std::string(1, *holder));
    c.dbSet ? setenv("DB_DIRECTORY", places[0].c_str(), 1) : unsetenv("DB_DIRECTORY");
    c.homeSet ? setenv("HOME", places[2].c_str(), 1) : unsetenv("HOME");
    fs::current_path(places[1]);
    FILE* found = openOnSearchPath("probe.ini", "r");
    // The old working directory comes back before the check, as the next row deletes and rebuilds
    // the directory the process would otherwise still be in.
    fs::current_path(before);
    EXPECT_EQ(found ? contentOf(found) : "", c.found)
        << c.holders << (c.dbSet ? " DB_DIRECTORY" : "") << (c.homeSet ? " HOME" : "");
  }
}

TEST_F(ConfigTest, PathsOfMoreThan511CharactersAreNotTried) {
  const std::string name = "probe.ini";
  for (const size_t length : {size_t(511), size_t(512)}) {
    // A directory whose path with "/probe.ini" is exactly `length` characters long.
    fs::path deep = file("deep");
    fs::remove_all(deep);
    // Components of at most 200 characters stay below the usual limit for a single name. The last
    // "- 1" is the slash before the new component. From a directory of 40 characters towards 511
    // the steps are 200, 200 and 58, giving 501, and 501 + 1 + 9 = 511.
    while (deep.string().size() + 1 + name.size() < length) {
      const size_t missing = length - deep.string().size() - 1 - name.size() - 1;
      deep /= std::string(std::min<size_t>(missing, 200), 'x');
    }
    ASSERT_EQ(deep.string().size() + 1 + name.size(), length);
    fs::create_directories(deep);
    writeFile(deep.string() + "/" + name, "deep");
    // The copy in the test directory is the fallback: when the long path is passed over at 512
    // characters, the search must go on and find this one.
    writeFile(file(name), "home");
    setenv("DB_DIRECTORY", deep.c_str(), 1);
    FILE* found = openOnSearchPath(name.c_str(), "r");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(contentOf(found), length == 511 ? "deep" : "home") << length;
  }
}

TEST_F(ConfigTest, EveryLineRunsAsACommandAndALongLineInPieces) {
  const std::string tail(97, 'x');
  // "tellics " has 8 characters, so with 503 more the first piece is exactly 511 long and the 97
  // others become a command of their own. Blank lines write nothing, and the last line runs
  // although it has no end of line.
  writeFile(file("lines.ini"),
            "tellics one\n\n   \ntellics two\ntellics " + std::string(503, 'x') + tail + "\ntellics three");
  EXPECT_EQ(run({"result"}), "");
  OutputCapture capture;
  readConfigFile("lines.ini");
  // A file that cannot be found writes nothing, so the expected output ends with the last line of
  // the first file.
  readConfigFile("absent.ini");
  // The piece after the first 511 characters is a line of its own; a line keeps its end of line.
  EXPECT_EQ(capture.standardOutput(), "\ntellics one\n\ntellics two\n\ntellics " + std::string(503, 'x') +
                                          "\nIllegal move: " + tail + "\n\n\ntellics three\n");
}

TEST_F(ConfigTest, StartUpReadsTheConfigurationFileAfterMakingItsTables) {
  const std::string written = startUpWith("xboard\nhash 64\n");
  // The default table comes first and the one of "hash 64" replaces it: 67108864 bytes for 2097152
  // entries is 32 bytes an entry. Only the end of the output is compared, so other start-up text
  // may come before it.
  const std::string tables =
      "Created 16777216 byte transposition table and 4194304 byte learn table.\n\n"
      "Created 67108864 byte transposition table and 4194304 byte learn table.\n\n";
  ASSERT_GE(written.size(), tables.size());
  EXPECT_EQ(written.substr(written.size() - tables.size()), tables);
  EXPECT_EQ(engine().modes.xboardMode, 1);
  EXPECT_EQ(engine().table.entries, 2097152u);
  // Gives the large table back, so later tests run with the smallest one.
  run({"hash 16"});
}

TEST_F(ConfigTest, GamesStartedWithinOneSecondChooseAlike) {
  const char* const names[] = {"a.ini", "b.ini", "c.ini"};
  for (const char* name : names) {
    writeFile(file(name), std::string("tellics ") + name + "\n");
    run({std::string("personality ") + name});
  }
  // The clock may reach the next second between the two games, which then have different seeds.
  // Such an attempt says nothing and is repeated, at most five times.
  for (int attempt = 0; attempt < 5; attempt++) {
    const std::time_t second = std::time(nullptr);
    const std::string first = run({"reset"});
    const int32_t drawn[] = {engine().settings.search.nullReduct, engine().settings.weights.nkfactor,
                             engine().settings.weights.bcfactor, engine().settings.weights.defactor};
    const std::string again = run({"reset"});
    const int32_t drawnAgain[] = {engine().settings.search.nullReduct, engine().settings.weights.nkfactor,
                                  engine().settings.weights.bcfactor, engine().settings.weights.defactor};
    if (std::time(nullptr) != second) continue;  // a second passed in between: try again

    // Repeats the draws of a new game by hand: seed with the second, then one draw modulo 3 for
    // the personality. setDefaultParameters() below goes on with the same sequence, so it must
    // come after this draw and with no other draw between them.
    seedRandom(engine().random, uint32_t(second));
    const std::string name = names[drawRandom(engine().random) % 3];
    EXPECT_EQ(first, "\ntellics " + name + "\n Personality: " + name + " \n");
    EXPECT_EQ(again, first);
    EXPECT_EQ(std::vector<int32_t>(std::begin(drawn), std::end(drawn)),
              std::vector<int32_t>(std::begin(drawnAgain), std::end(drawnAgain)));
    engine().setDefaultParameters();
    EXPECT_EQ(std::vector<int32_t>(std::begin(drawn), std::end(drawn)),
              (std::vector<int32_t>{engine().settings.search.nullReduct, engine().settings.weights.nkfactor,
                                    engine().settings.weights.bcfactor, engine().settings.weights.defactor}))
        << "the defaults are drawn after the choice, from the same seed";
    return;
  }
  FAIL() << "no two games could be started within one second";
}

TEST_F(ConfigTest, APersonalityChangesOnlyWhatItsOwnFileSets) {
  writeFile(file("knight.ini"), "nvalue 300\nqvalue 500\n");
  // Three layers meet here: the configuration sets qvalue to 1000, the command line adds bcfactor
  // and nullreduct, and the personality, read at the start of a game, puts its 500 over the 1000.
  startUpWith("sd 4\nqvalue 1000\nrvalue 250\neasy\npersonality knight.ini\n", {"-bcfactor", "4", "-nullreduct", "1"});
  run({"bvalue 1", "checkext 0"});  // the interface's, after start-up
  EXPECT_EQ(run({"reset"}), " Personality: knight.ini \n");
  struct Case {
    const char* what;
    // A reference and not a copy, so the table reads the live settings, here as they stand after
    // the reset.
    const int32_t& value;
    int32_t expected;
  };
  const Case cases[] = {
      {"sd of the configuration file", engine().settings.search.maxDepth, 4},
      {"rvalue of the configuration file", engine().settings.values.piece[kRook], 250},
      {"bcfactor of the command line", engine().settings.weights.bcfactor, 4},
      {"nullreduct of the command line", engine().settings.search.nullReduct, 1},
      {"qvalue, set again by the personality", engine().settings.values.piece[kQueen], 500},
      {"nvalue, the personality's own", engine().settings.values.piece[kKnight], 300},
      {"bvalue, set after start-up, back to its default", engine().settings.values.piece[kBishop], 195},
      {"checkext, set after start-up, back to its default", engine().settings.search.checkExt, 3},
  };
  for (const Case& c : cases) EXPECT_EQ(c.value, c.expected) << c.what;
  EXPECT_EQ(engine().modes.ponderEnabled, 0) << "not a parameter of the defaults";

  // What one game's personality set is gone at the next; the configuration's settings stay.
  writeFile(file("knight.ini"), "");
  // The personality's file is read anew for each game, so the emptied file now sets nothing: the
  // queen returns to the configuration's 1000 and the knight to the default 192.
  run({"reset"});
  EXPECT_EQ(engine().settings.values.piece[kQueen], 1000);
  EXPECT_EQ(engine().settings.values.piece[kKnight], 192);
  EXPECT_EQ(engine().settings.search.maxDepth, 4);
  EXPECT_EQ(engine().settings.weights.bcfactor, 4);
}

TEST_F(ConfigTest, APersonalityWithoutAReadableFileIsNotRegistered) {
  // On Linux a directory can be opened for reading like a file and fails only at the first read,
  // so a successful open is not enough to register a name.
  fs::create_directory(file("folder.ini"));
  writeFile(file("empty.ini"), "");
  writeFile(file("plain.ini"), "qvalue 1\n");
  struct Case {
    const char* name;
    bool registered;
  };
  const Case cases[] = {{"absent.ini", false}, {"folder.ini", false}, {"empty.ini", true}, {"plain.ini", true}};
  for (const Case& c : cases) {
    // With the list emptied, the reset below can choose only the name of this row, or none, in
    // which case the answer is just " \n".
    registries().personalityCount = 0;
    const std::string name = c.name;
    EXPECT_EQ(run({"personality " + name}),
              c.registered
                  ? "found personality\n"
                  : "Ignored personality " + name + ": no readable file of that name in DB_DIRECTORY, . or HOME\n");
    EXPECT_EQ(registries().personalityCount, c.registered ? 1 : 0) << name;
    EXPECT_EQ(run({"reset"}), c.registered ? " Personality: " + name + " \n" : " \n");
  }
}

TEST_F(ConfigTest, APersonalityFileGoneSinceItsRegistrationIsReportedAtTheGame) {
  writeFile(file("gone.ini"), "qvalue 1\n");
  // The queen is set to 5 after registration, so the 390 at the end shows that the defaults came
  // back and that neither this 5 nor the file's 1 remained.
  run({"personality gone.ini", "qvalue 5"});
  fs::remove(file("gone.ini"));
  EXPECT_EQ(run({"reset"}),
            " Personality: gone.ini \nCould not read personality gone.ini: this game has the parameters without it\n");
  EXPECT_EQ(engine().settings.values.piece[kQueen], 390);
}

// Each game reads the chosen file once, and the file adds its own name once more, so the list
// grows by one per game, repeated names included. When it is full the registration is refused, but
// the game still has its personality.
TEST_F(ConfigTest, APersonalityThatRegistersItselfFillsTheListAndIsThenRefused) {
  writeFile(file("grow.ini"), "personality grow.ini\n");
  run({"personality grow.ini"});
  for (int count = 2; count <= 10; count++) {
    EXPECT_EQ(run({"reset"}), "found personality\n Personality: grow.ini \n");
    EXPECT_EQ(registries().personalityCount, count);
  }
  EXPECT_EQ(run({"reset"}),
            "Ignored personality grow.ini: 10 personalities are registered already\n Personality: grow.ini \n");
  EXPECT_EQ(registries().personalityCount, 10);
}

// Each reset reads the file, which resets again. The first reset and the 16 nested ones make 17
// personality lines; the innermost one is refused its file, reports that once and still completes
// its game.
TEST_F(ConfigTest, APersonalityThatStartsAGameDoesNotReadItselfForever) {
  writeFile(file("loop.ini"), "reset\n");
  run({"personality loop.ini"});
  const std::string written = run({"reset"});
  EXPECT_EQ(occurrences(written, "Ignored configuration file loop.ini: files nested more than 16 deep\n"), 1u);
  EXPECT_EQ(occurrences(written, " Personality: loop.ini \n"), 17u);
  EXPECT_EQ(engine().modes.gameInProgress, 1);
}

}  // namespace
