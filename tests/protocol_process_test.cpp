// The running engine's protocol: moves, take-backs, results, tables,
// holdings, server and partner lines, learning and personalities.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "decision/engine.h"
#include "engine_process.h"
#include "front/state.h"
#include "session.h"

namespace {

const std::string kLabel = "2b.Lark20240315kQuietmv.LaterRel";
const std::string kDefaultTables = "Created 16777216 byte transposition table and 4194304 byte learn table.\n\n";
const std::string kTooSmall = "The transposition table size must be > 16777216 bytes\n";
const std::string kGreeting =
    "tellics ptell Hi.  Thanks for being my partner.  Tell me \"help\" for the commands I understand and "
    "please "
    "visit https://tarnwick.example.org/\n";
// The first line names the words every partner knows, the second those other engines use too.
const std::string kGeneralHelp =
    "tellics ptell I understand the following commands:  sitting/frozen, sit, go/move, flag and abort. Also If you "
    "tell me a move then I'll play it. Tell me help <the command> for help on that command.\n"
    "tellics ptell I also understand dead (or I am forcedly mated), x, fast, slow, move [MOVE], time N and otim N.\n";
const std::string kGoHeard = "tellics ptell OK, I go on\n";
const std::string kGameEndLines = "tellics gameend1\ntellics gameend2\ntellics gameend3\ntellics gameend4\n";

struct Step {
  std::string lines;  // one or more, separated by "\n"
  std::string answer;
};

void runSteps(Session& session, const std::vector<Step>& steps) {
  for (const Step& step : steps) EXPECT_EQ(session.answer(step.lines), step.answer) << "lines: " << step.lines;
}

std::string joined(const std::string& words) {
  std::string lines = words;
  for (char& c : lines)
    if (c == ' ') c = '\n';
  return lines;
}

std::string illegal(const std::string& line) { return "Illegal move: " + line + "\n"; }
const std::string kNoVariant = "tellusererror This game has no variant: Tarnwick plays only crazyhouse and bughouse\n";

TEST(Protocol, MoveLinesAreReadInEveryNotationAndTestedAgainstTheGame) {
  struct Case {
    const char* moves;  // played first, in force mode
    const char* line;
    bool accepted;
  };
  const char* const kItalian = "e2e4 e7e5 g1f3 b8c6 f1c4 g8f6";
  const char* const kQueensTraded = "e2e4 d7d5 e4d5 d8d5";  // each side holds a pawn
  const Case cases[] = {
      {"", "e2e4", true},
      {"", "e4", true},
      {"", "Nf3", true},
      {"", "nf3", true},
      {"", "e2e4 more words", true},
      {"", "e5", false},
      {"", "e2e5", false},
      {"", "Nf6", false},
      {"", "O-O", false},
      {"", "P@e4", false},
      {"", "E2E4", false},
      {"", "xyzzy", false},
      {"e2e4 d7d5", "exd5", true},
      {"e2e4 d7d5", "ed5", true},
      {kItalian, "O-O", true},
      {kItalian, "0-0", true},
      {kItalian, "e1g1", true},
      {kItalian, "O-O-O", false},
      {kQueensTraded, "P@e6", true},
      {kQueensTraded, "p@e6", true},
      {kQueensTraded, "P@d8", false},
      {kQueensTraded, "N@e6", false},
  };
  Session session;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.moves) + " / " + c.line);
    ASSERT_EQ(session.answer("reset\nforce"), " \n");
    const std::string moves = joined(c.moves);
    ASSERT_EQ(session.answer(moves), "");
    EXPECT_EQ(session.answer(c.line), c.accepted ? "" : illegal(c.line));
    // Taking back every move shows whether the line was played.
    std::string undos = "undo";
    for (char ch : moves + (moves.empty() ? "" : "\n"))
      if (ch == '\n') undos += "\nundo";
    EXPECT_EQ(session.answer(undos), c.accepted ? "" : "Cannot undo move\n");
  }
}

TEST(Protocol, MovesOutsideAGameAreIllegal) {
  Session session;
  runSteps(session, {{"e2e4", illegal("e2e4")},
                     {"new\ne2e4", kNoVariant + illegal("e2e4")},
                     {"reset\nresign\ne2e4", " \n0-1 {White Resigns}\n" + illegal("e2e4")}});
}

// "new" without "variant" is a game of normal chess: its first line (a move,
// "go", a clock) hears at once why the engine does not play, and so does a
// partner; a variant named after "new" starts the game as always.
TEST(Protocol, AGameWithoutAVariantIsToldAtOnce) {
  const std::string partnerHears =
      "tellics ptell My interface started this game without its variant, so I cannot play it: I play only crazyhouse "
      "and bughouse\n";
  struct Case {
    const char* lines;
    std::string answer;
  };
  const Case cases[] = {
      {"new\ngo", kNoVariant},
      {"new\ntime 6000\notim 6000\ngo", kNoVariant},
      {"new\ngo\ngo\ne2e4", kNoVariant + illegal("e2e4")},  // said once
      {"partner bob\nnew\ngo",
       kGreeting + "tellics set formula f4 && f1 \ntellics unseek\n" + kNoVariant + partnerHears},
      {"new\nvariant crazyhouse\nforce\ne2e4\ntime 6000", " \n"},
      {"new\nreset\ntime 6000\nforce", " \n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    Session session;
    EXPECT_EQ(session.answer(c.lines), c.answer);
  }
}

// The answer is a line of its own: what follows starts a new line.
TEST(Protocol, AMoveWhileTheEngineIsToMoveIsAnsweredAndPlayed) {
  Session session;
  EXPECT_EQ(session.answer("reset\ne2e4\ne7e5\nfoo\nforce"), " \nIt is not your move\nIllegal move: foo\n");
  EXPECT_EQ(session.answer("undo\nundo\nundo"), "Cannot undo move\n");
}

TEST(Protocol, UndoAndRemoveNeedMovesToTakeBack) {
  Session session;
  runSteps(session, {
                        {"reset\nforce", " \n"},
                        {"undo", "Cannot undo move\n"},
                        {"remove", "Cannot remove last move\n"},
                        {"e2e4", ""},
                        {"remove", "Cannot remove last move\n"},
                        {"e7e5", ""},
                        {"remove", ""},
                        {"undo", "Cannot undo move\n"},
                        {"e2e4\ne7e5\ng1f3", ""},
                        {"remove", ""},
                        {"undo", ""},
                        {"undo", "Cannot undo move\n"},
                    });
}

TEST(Protocol, AMateEndsTheGameWithItsResultLine) {
  struct Case {
    const char* variant;
    const char* moves;
    std::string result;
    std::vector<Step> after;
  };
  const char* const kFoolsMate = "f2f3 e7e5 g2g4 d8h4";
  const char* const kScholarsMate = "e2e4 e7e5 f1c4 b8c6 d1h5 g8f6 h5f7";
  const Case cases[] = {
      {"crazyhouse", kFoolsMate, "0-1 {Black Mates}\n", {{"a2a3", illegal("a2a3")}}},
      {"crazyhouse", kScholarsMate, "1-0 {White Mates}\n", {{"a7a6", illegal("a7a6")}}},
      {"bughouse", kScholarsMate, "1-0 {White Mates}\n", {{"a7a6", illegal("a7a6")}}},
      // In bughouse a pawn from the partner could still block on g3.
      {"bughouse", kFoolsMate, "", {{"holding [P] []\nP@g3", ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.variant) + ": " + c.moves);
    Session session;
    ASSERT_EQ(session.answer(std::string("variant ") + c.variant + "\nforce"), " \n");
    EXPECT_EQ(session.answer(joined(c.moves)), c.result);
    runSteps(session, c.after);
  }
}

TEST(Protocol, HashAnswersWithTheSizesAndEndsWithWorkingTables) {
  Session session;
  runSteps(session,
           {
               {"hash 8", kTooSmall + kDefaultTables},
               {"hash 32", "Created 33554432 byte transposition table and 4194304 byte learn table.\n\n"},
               {"hash 48", "Created 33554432 byte transposition table and 4194304 byte learn table.\n\n"},
               {"hash 16", kDefaultTables},
               {"hash 0", kTooSmall + kDefaultTables},
               {"hash -1", kTooSmall + kDefaultTables},
               {"hash -99999999999999999999", kTooSmall + kDefaultTables},
               {"hash", kTooSmall + kDefaultTables},
               {"hash 99999999999999999999", "Not enough memory to make the transposition tables\n" + kDefaultTables},
               // The tables work: a game runs on them.
               {"reset\nforce\ne2e4\nundo\nundo", " \nCannot undo move\n"},
           });
}

TEST(Protocol, HoldingsComeFromTheHoldingLineInBughouseOnly) {
  Session session;
  runSteps(session, {
                        {"variant bughouse\nforce", " \n"},
                        {"N@f3", illegal("N@f3")},
                        {"holding [PNN] [p]", ""},
                        {"N@f3", ""},
                        {"N@f6", illegal("N@f6")},
                        {"P@e6", ""},
                        {"N@e4", ""},
                        {"P@d6", illegal("P@d6")},
                        {"a7a6", ""},
                        {"holding [K] []", ""},  // refused: white still holds its pawn
                        {"P@a3", ""},
                        {"holding [" + std::string(17, 'P') + "] []", ""},  // refused: nothing in hand
                        {"a6a5", ""},
                        {"P@b3", illegal("P@b3")},
                        {"holding [Q] []", ""},
                        {"Q@b3", ""},
                        {"reset\nforce", " \n"},
                        {"holding [Q] []", ""},
                        {"Q@e4", illegal("Q@e4")},
                    });
}

TEST(Protocol, TellicsPassesOnlyItsFirstWord) {
  Session session;
  runSteps(session, {{"tellics set formula f1", "\ntellics set\n"}, {"tellics", "\ntellics \n"}});
}

TEST(Protocol, PartnerTellsAreAnsweredByTheirFirstWord) {
  Session session;
  runSteps(session,
           {
               {"ptell SIT", "tellics ptell sitting\n"},
               {"ptell help", kGeneralHelp},
               {"ptell help flag",
                "tellics ptell Use flag to tell me to flag my opponent (I usally have autoflag on, but sometimes I "
                "forget).\n"},
               {"ptell HELP Frozen",
                "tellics ptell if you tell me that you are sitting I know that no stuff comes for me or my opponent. "
                "\n"},
               {"ptell help go", "tellics ptell sit means to sit, go means to stop sitting. \n"},
               {"ptell help abort", "tellics ptell Use abort to make me offer or accept an abort request\n"},
               {"ptell help move", "tellics ptell Sorry I don't have help on move\n"},
               {"ptell help intro", kGreeting},
               {"ptell hello", "tellics ptell hi!\n"},
               {"ptell Hiya there", "tellics ptell hi!\n"},
               {"ptell thanks", "tellics ptell Sorry , I didn't understand thanks \n"},
               {"ptell thanks partner, well played", "tellics ptell Sorry , I didn't understand thanks partner,\n"},
               {"ptell Sorry, I didn't understand", ""},
               {"ptell OK, sitting", ""},
               {"ptell flag", "tellics flag\n"},
               {"ptell abort", "tellics abort\n"},
               // A person's "go" is acknowledged as its "sit" is; a program's is not (below).
               {"ptell go", kGoHeard},
               {"ptell cancel\nptell sitting\nptell e2e4\nptell Nf3", ""},
               // A crazyhouse game has no partner board: only help is answered.
               {"reset", " \n"},
               {"ptell sit\nptell thanks\nptell flag\nptell hello", ""},
               {"ptell help sit", "tellics ptell sit means to sit, go means to stop sitting. \n"},
           });
}

TEST(Protocol, OtherEnginesPartnerWordsAreTakenWithShortAnswersOrNone) {
  Session session;
  // In force mode no decision runs, so nothing is told to the partner but the answers.
  runSteps(session,
           {
               {"variant bughouse\nforce", " \n"},
               // Another engine's handshake and a Tarnwick's greeting need no answer.
               {"ptell partner Fairy-Stockfish is an engine. Ask it 'help' for supported commands.", ""},
               {"ptell " + kGreeting.substr(std::string("tellics ptell ").size()), ""},
               // Its clocks come in hundreds a game and are never answered, whatever they hold.
               {"ptell time 1000\nptell otim 900\nptell time\nptell otim -5\nptell TIME 99999999999", ""},
               {"ptell fast", "tellics ptell OK, I move fast\n"},
               {"ptell SLOW", "tellics ptell OK, I move at my usual pace\n"},
               {"ptell dead\nptell x\nptell I am forcedly mated (dead). Tell me 'go' to start moving into it.", ""},
               {"ptell move\nptell move e2e4", ""},
               // Other engines' greetings, acknowledgements, refusals and trade wishes need no answer either;
               // their answers to our "sit" count as sitting.
               {"ptell Hello! I am Sjeng and hope you enjoy playing with me.\nptell Greetings.\n"
                "ptell For help on some commands that I understand, ptell me 'help'",
                ""},
               {"ptell Ok, trading is BAD\nptell Ok, Queen mates you (ptell me 'x' when it no longer mates you)\n"
                "ptell Sorry, but I don't understand that command.\nptell ---q\nptell You can trade freely.",
                ""},
               {"ptell I sit, tell me 'go' to continue\nptell Ok, I sit next move. Tell me when to go.", ""},
               {"ptell I play normally again\nptell I play fast, tell me 'x' if you are no longer dead.\n"
                "ptell I play fast, tell me 'slow' to play normally again",
                ""},
               // A program that greeted or told its clock gets no acknowledgement of its "go".
               {"ptell go", ""},
               {"ptell Ok", "tellics ptell Sorry , I didn't understand Ok \n"},
               {"ptell move e9e4", "tellics ptell Sorry, I cannot read the move e9e4\n"},
               {"ptell help dead",
                "tellics ptell dead means you are mated by force and sit; I tell you go when waiting cannot win for "
                "us. x means you play on normally again.\n"},
               {"ptell help slow", "tellics ptell fast makes me move quickly, slow at my usual pace again.\n"},
               {"ptell help otim",
                "tellics ptell time N tells me your clock in centiseconds, so that I know how long you can sit; otim N "
                "I take without an answer.\n"},
               // A crazyhouse game has no partner board.
               {"reset", " \n"},
               {"ptell fast\nptell move\nptell time 5", ""},
           });
}

TEST(Protocol, APartnerIsGreetedOnce) {
  const std::string withPartner = kGreeting + "tellics set formula f4 && f1 \ntellics unseek\n";
  Session session;
  runSteps(session, {
                        {"partner alice", withPartner},
                        {"partner alice", ""},
                        {"partner \abob", withPartner},
                        {"partner \abob", ""},  // the bell the server may put before the name
                        {"partner bob", ""},
                        {"partner", "tellics set formula f4 && f2\n"},
                        {"partner bob", withPartner},
                    });
}

// The order of game-end blocks (E) and new-game greetings (H) in the output.
std::string gameEndsAndGreetings(const std::string& output) {
  const std::string greeting = "tellics kibitz Hello from Tarnwick " + kLabel + " \n";
  std::string order;
  for (size_t at = 0; at < output.size(); at++) {
    if (output.compare(at, kGameEndLines.size(), kGameEndLines) == 0) order += 'E';
    if (output.compare(at, greeting.size(), greeting) == 0) order += 'H';
  }
  return order;
}

TEST(Protocol, GameEndLinesFollowEveryGameInXboardModeWithoutPartner) {
  Session session;
  session.answer("xboard");  // no game runs: the lines come at the next cycle
  ASSERT_TRUE(session.engine.readUntil("tellics gameend4\n"));
  for (const char* ending : {"resign", "result 1-0 {White mates}", "resultx"}) {
    session.answer(std::string("reset\nforce\n") + ending);
    // The lines come at the next cycle of the main loop: wait for them before the next game.
    ASSERT_TRUE(session.engine.readUntil("tellics gameend4\n")) << ending;
  }
  session.answer("tellics");
  EXPECT_EQ(gameEndsAndGreetings(session.engine.output()), "EHEHEHE") << session.engine.output();
}

TEST(Protocol, LearningCreatesTheLearnFileAndQuittingSavesIt) {
  for (const bool bySignal : {false, true}) {
    SCOPED_TRACE(bySignal ? "SIGTERM" : "quit");
    Session session;
    const std::string path = session.engine.directory() + "/tw-" + kLabel + ".bin";
    EXPECT_EQ(session.answer("learn"), "Created empty learn file.\n\nLearning is on.\n");
    ASSERT_EQ(std::filesystem::file_size(path), 4194304u);
    EXPECT_TRUE(learnedScores(path).empty());
    // The engine plays black and wins: the positions after its moves are learned.
    EXPECT_EQ(session.answer("reset\nforce\ne2e4\ne7e5\ng1f3\nb8c6\nresult 0-1"), " \n");
    EXPECT_TRUE(learnedScores(path).empty()) << "the file changes only when the engine ends";
    if (bySignal)
      session.engine.signal(SIGTERM);
    else
      session.engine.send("quit");
    ASSERT_EQ(session.engine.waitForExit(), 0);
    EXPECT_EQ(std::filesystem::file_size(path), 4194304u);
    EXPECT_EQ(learnedScores(path), (std::map<int, int>{{60, 1}, {119, 1}}));
  }
}

const std::string kLearnFile = "tw-" + kLabel + ".bin";

// A learn file of the full size with one learned white-to-move entry in record 0.
std::string learnFileWithOneEntry(int16_t score) {
  std::string bytes(4194304, '\0');
  bytes[2] = char(score & 0xFF);
  bytes[3] = char(score >> 8);
  bytes[4] = 1;  // a check word, so that the entry is not empty
  return bytes;
}

// What was learned, from the game just played or from the file, is kept when
// a "hash" command makes a new transposition table, and saved at the end.
TEST(Protocol, TheLearnTableSurvivesANewTranspositionTable) {
  {
    Session session;
    const std::string path = session.engine.directory() + "/" + kLearnFile;
    EXPECT_EQ(session.answer("learn"), "Created empty learn file.\n\nLearning is on.\n");
    EXPECT_EQ(session.answer("reset\nforce\ne2e4\ne7e5\ng1f3\nb8c6\nresult 0-1"), " \n");
    EXPECT_EQ(session.answer("hash 32"), "Created 33554432 byte transposition table and 4194304 byte learn table.\n\n");
    session.engine.send("quit");
    ASSERT_EQ(session.engine.waitForExit(), 0);
    EXPECT_EQ(learnedScores(path), (std::map<int, int>{{60, 1}, {119, 1}}));
  }
  // A configuration file that switches learning on before it sizes the tables.
  const std::string learned = learnFileWithOneEntry(-321);
  Session session({}, {{"tw-" + kLabel + ".ini", "learn\nhash 32\n"}, {kLearnFile, learned}});
  EXPECT_NE(session.startUp.find("Learning is on.\nCreated 33554432 byte"), std::string::npos) << session.startUp;
  session.engine.send("quit");
  ASSERT_EQ(session.engine.waitForExit(), 0);
  EXPECT_EQ(learnedScores(session.engine.directory() + "/" + kLearnFile), (std::map<int, int>{{-321, 1}}));
}

// A cut-short file is read as far as it goes, with a notice; the file left
// beside it by a save that was killed is overwritten by the next save.
TEST(Protocol, ADamagedLearnFileIsReadAsFarAsItGoesAndAStaleSaveIsReplaced) {
  Session session({}, {{kLearnFile, learnFileWithOneEntry(77).substr(0, 100)}, {kLearnFile + ".tmp", "stale"}});
  const std::string path = session.engine.directory() + "/" + kLearnFile;
  EXPECT_EQ(session.answer("learn"), "The learn file " + kLearnFile +
                                         " is shorter than 4194304 bytes: only the 6 whole entries it holds were "
                                         "read.\nLearning is on.\n");
  session.engine.send("quit");
  ASSERT_EQ(session.engine.waitForExit(), 0);
  EXPECT_EQ(std::filesystem::file_size(path), 4194304u);
  EXPECT_EQ(learnedScores(path), (std::map<int, int>{{77, 1}}));
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
}

TEST(Protocol, PersonalitiesFromTheCommandLineAreChosenAtEveryNewGame) {
  Session session({"-personality", "calm.ini", "-personality", "wild.ini", "-personality", "absent.ini"},
                  {{"calm.ini", "tellics calm\n"}, {"wild.ini", "tellics wild\n"}});
  EXPECT_NE(session.startUp.find(kDefaultTables +
                                 "found personality\nfound personality\nIgnored personality absent.ini: no readable "
                                 "file of that name in DB_DIRECTORY, . or HOME\n"),
            std::string::npos)
      << session.startUp;
  for (int attempt = 0; attempt < 5; attempt++) {
    const std::time_t second = std::time(nullptr);
    const std::string answer = session.answer("reset\nreset");
    if (std::time(nullptr) != second) continue;
    const std::string calm = "\ntellics calm\n Personality: calm.ini \n";
    const std::string wild = "\ntellics wild\n Personality: wild.ini \n";
    EXPECT_TRUE(answer == calm + calm || answer == wild + wild) << answer;
    return;
  }
  FAIL() << "no two games could be started within one second";
}

// Starts the engine with a limit on its address space (inherited from this
// process, which holds it only while the engine is started).
std::unique_ptr<EngineProcess> engineWithAddressSpace(rlim_t bytes) {
  rlimit saved;
  if (getrlimit(RLIMIT_AS, &saved) != 0) return nullptr;
  rlimit tight = saved;
  tight.rlim_cur = bytes;
  std::unique_ptr<EngineProcess> engine;
  if (setrlimit(RLIMIT_AS, &tight) == 0) {
    try {
      engine = std::make_unique<EngineProcess>();
    } catch (...) {
    }
  }
  setrlimit(RLIMIT_AS, &saved);
  return engine;
}

TEST(Protocol, StartUpWithoutMemoryForTheTablesEndsWithStatusOne) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer needs more address space than the limit leaves";
#endif
  // Room for the program, not for its 20 megabytes of tables.
  const std::unique_ptr<EngineProcess> engine = engineWithAddressSpace(24 << 20);
  ASSERT_NE(engine, nullptr);
  ASSERT_EQ(engine->waitForExit(), 1) << engine->output();
  EXPECT_EQ(engine->errorOutput(), "Not enough memory!\n");
  EXPECT_NE(engine->output().find("Not enough memory to make the transposition tables\n"), std::string::npos);
}

// Wherever the memory runs out while helpers are added, for a helper's
// worker or for its thread, the engine says so and goes on with the helpers
// it has. The limits step finely, since which of the two runs out first
// depends on the build.
TEST(Protocol, MoreHelpersThanTheMemoryHoldsAreRefusedWithALine) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer needs more address space than the limit leaves";
#endif
  int refused = 0;
  for (rlim_t megabytes = 64; megabytes <= 320; megabytes += 8) {
    const std::unique_ptr<EngineProcess> engine = engineWithAddressSpace(megabytes << 20);
    ASSERT_NE(engine, nullptr);
    engine->send("xboard\ncores 64\nping 1");
    if (!engine->readUntil("Created")) continue;  // no room for the tables: the test above
    ASSERT_TRUE(engine->readUntil("pong 1")) << megabytes << " MB: " << engine->output() << engine->errorOutput();
    if (engine->output().find("Could not start search thread ") != std::string::npos) refused++;
    engine->send("quit");
    EXPECT_EQ(engine->waitForExit(), 0) << megabytes << " MB";
  }
  EXPECT_GT(refused, 0);
}

}  // namespace
