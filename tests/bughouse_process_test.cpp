// The bughouse conversation of the running engine with its partner: when it
// sits, when it asks the partner to sit or to go, and how it answers the
// partner's "sit", "go", "sitting", "?" and suggested moves.
//
// The positions are reached from the initial one by moves in force mode and
// "holding" lines; each was checked to give the engine the trouble named.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "decision/engine.h"
#include "engine_process.h"
#include "front/state.h"
#include "session.h"

namespace {

// Black to move is mated at once whatever it plays: white holds a rook and a
// queen, and a pawn and a knight more are assumed from the other board.
const char* const kBlackMated = "g1f3 h7h6 a2a3 f7f5 f3e5";
const char* const kWhiteHoldsRookAndQueen = "holding [RQ] []";
// Black to move is mated soon only if white gets a pawn or a knight.
const char* const kBlackInTrouble = "e2e3 f7f5 b1c3 e8f7 d1g4 b7b6 d2d4 c7c5 g4f5";
// White to move is checkmated unless a piece comes to block on g3.
const char* const kWhiteWithoutMoves = "f2f3 e7e5 g2g4 d8h4";

// Black to move with two queens and a rook in hand against nothing: winning.
const char* const kBlackWinning = "e2e4";
const char* const kBlackHoldsQueensAndRook = "holding [] [QQR]";

const std::string kMatedTells = "tellics ptell sitting (I am mated)\ntellics ptell go\n";
const std::string kTroubleTell = "tellics ptell sit (I am in trouble)\n";
const std::string kOkTell = "tellics ptell go (I am ok)\n";
const std::string kSitRequest = "tellics ptell sit (my opponent is waiting for something)\n";
const std::string kBothSitGo = "tellics ptell go (we both sit)\n";
const std::string kShortTimeGo = "tellics ptell go (your time is short)\n";
const std::string kCannotWinGo = "tellics ptell go (I cannot win first)\n";
const std::string kGoHeard = "tellics ptell OK, I go on\n";  // a person's "go" is acknowledged
const std::string kSjengDead = "ptell I am forcedly mated (dead). Tell me 'go' to start moving into it.";

// A bughouse game in force mode after the moves (and the holding line).
std::string forcedGame(const std::string& moves, const std::string& holding = "") {
  std::string text = moves;
  for (char& c : text)
    if (c == ' ') c = '\n';
  text = "variant bughouse\nforce\n" + text;
  return holding.empty() ? text : text + "\n" + holding;
}

// One engine in a bughouse game. Every exchange sends some lines and reads
// until a given text; it returns only the partner tells and the move lines
// written meanwhile, each with its "\n", since the thinking lines vary.
class Conversation {
 public:
  // By default a depth limit takes the place of the bughouse budget of 100
  // to 279 ms, and three of the four parameters start-up draws at random are
  // fixed, so that every search of a decision is the same on a busy machine
  // as on an idle one (a search deeper or shallower by one ply may see a mate
  // the other misses). The fourth, defactor, only scales the piece-square
  // tables. A test of the partner's running clock keeps the budget instead,
  // so that its moves come as soon as in a game.
  static inline const std::vector<std::string> kSameSearchEveryTime = {"-sd",       "10", "-nullreduct", "2",
                                                                       "-nkfactor", "9",  "-bcfactor",   "6"};
  explicit Conversation(const std::string& setUp, const std::vector<std::string>& arguments = kSameSearchEveryTime)
      : engine(arguments) {
    EXPECT_EQ(sync(setUp), "");
  }

  // Up to a marker line sent after the lines: what the engine wrote while
  // taking them (at an input poll, wherever it is).
  std::string sync(const std::string& sent = "") {
    const std::string marker = "tellics sync" + std::to_string(++serial_);
    return exchange((sent.empty() ? "" : sent + "\n") + marker, "\n" + marker + "\n");
  }

  // Up to and including the next move line.
  std::string untilMove(const std::string& sent) {
    if (!sent.empty()) engine.send(sent);
    const std::string& out = engine.output();
    for (size_t from = read_;;) {
      if (!engine.readUntil("move ")) return "(no move line; output: " + out.substr(read_) + ")";
      const size_t at = out.find("move ", from);
      from = at + 5;
      if (at > 0 && out[at - 1] != '\n') continue;  // "move" inside another line
      if (!engine.readUntil("\n")) return "(no end of the move line)";
      return takeTo(out.find('\n', at) + 1);
    }
  }

  std::string untilText(const std::string& sent, const std::string& text, int timeoutMs = EngineProcess::kTimeoutMs) {
    return exchange(sent, text, timeoutMs);
  }

  EngineProcess engine;

 private:
  std::string exchange(const std::string& sent, const std::string& until, int timeoutMs = EngineProcess::kTimeoutMs) {
    if (!sent.empty()) engine.send(sent);
    if (!engine.readUntil(until, timeoutMs))
      return "(no \"" + until + "\"; output: " + engine.output().substr(read_) + ")";
    return takeTo(engine.output().find(until, read_) + until.size());
  }

  // The tells and moves up to the end position, which is passed.
  std::string takeTo(size_t end) {
    const std::string text = engine.output().substr(read_, end - read_);
    read_ = end;
    return tellsAndMoves(text);
  }

  static std::string tellsAndMoves(const std::string& text) {
    std::istringstream in(text);
    std::string kept;
    for (std::string line; std::getline(in, line);)
      if (line.rfind("tellics ptell", 0) == 0 || line.rfind("move ", 0) == 0) kept += line + "\n";
    return kept;
  }

  size_t read_ = 0;
  int serial_ = 0;
};

// The tells before the move line that ends them.
std::string tellsBeforeMove(const std::string& tells) {
  const size_t at = tells.rfind("move ");
  const bool endsInMove =
      at != std::string::npos && (at == 0 || tells[at - 1] == '\n') && tells.find('\n', at) == tells.size() - 1;
  return endsInMove ? tells.substr(0, at) : "(no move at the end of: " + tells + ")";
}

TEST(Bughouse, AMatedEngineSitsAndTellsItsPartnerToGoUntilThePartnerSaysGo) {
  Conversation game(forcedGame(kBlackMated, kWhiteHoldsRookAndQueen));
  EXPECT_EQ(game.untilText("go", kMatedTells), kMatedTells);
  // It waits: the lines it takes meanwhile bring no move.
  EXPECT_EQ(game.sync("holding [RQ] [P]"), "");
  EXPECT_EQ(tellsBeforeMove(game.untilMove("ptell go")), kGoHeard);
}

// Each decision tells the partner one thing. In trouble, the engine searches
// again without the pawn and knight assumed for white; that search finds no
// mate, so the partner's sit saves the engine: it asks once, and the "go" of
// the second search (which assumed the sit) never follows in the same breath.
TEST(Bughouse, InTroubleTheEngineAsksItsPartnerToSitOnceAndGoesOnlyWhenTheTroubleIsGone) {
  struct Case {
    const char* why;
    std::vector<std::string> decisions;  // the lines that start each decision of the engine's, black
    std::vector<std::string> tells;      // what each tells before its move
  };
  const std::string again = "force\nundo\ngo";
  const Case cases[] = {
      {"asked once", {"go", again, again}, {kTroubleTell, "", ""}},
      // Its answer "sitting" keeps the request as it was: still no "go" while the trouble lasts.
      {"the sit answered", {"go", "ptell sitting\n" + again}, {kTroubleTell, ""}},
      {"a partner that sits on its own", {"ptell sitting\ngo"}, {""}},
      // "go" is one move without assumed pieces; the next decision assumes them again.
      {"the partner's go", {"ptell go\ngo", again}, {kGoHeard, kTroubleTell}},
      // The engine takes white's side, which stands well even if black gets pieces: the sit ends.
      {"the trouble gone", {"go", "force\nundo\nundo\ngo"}, {kTroubleTell, kOkTell}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Conversation game(forcedGame(kBlackInTrouble));
    for (size_t i = 0; i < c.decisions.size(); i++)
      EXPECT_EQ(tellsBeforeMove(game.untilMove(c.decisions[i])), c.tells[i]) << "decision " << i + 1;
  }
}

// Mated even if the partner sits: the engine sits and tells it to go, and
// does not first ask it to sit, though the strong style searches again as if
// the partner sat before it believes a mate that the assumed pieces might
// give. Later, when the engine stands well, there is no sit to end. Mated at
// once, every search finds the mate, however loaded the machine.
TEST(Bughouse, MatedWhateverThePartnerDoesTheEngineSitsWithoutASitRequest) {
  struct Case {
    const char* style;
    std::string matedTells;  // the strong style also says "dead", which other engines know
    std::string laterTells;  // and "x" once it is no longer mated
  };
  const Case cases[] = {{"classic", kMatedTells, ""},
                        {"strong", kMatedTells + "tellics ptell dead\n", "tellics ptell x\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    Conversation game("style " + std::string(c.style) + "\n" + forcedGame(kBlackMated, kWhiteHoldsRookAndQueen));
    EXPECT_EQ(game.untilText("go", c.matedTells), c.matedTells);
    EXPECT_EQ(game.sync(), "");  // sitting
    EXPECT_EQ(tellsBeforeMove(game.untilMove("?")), "");
    // The engine takes white's side, which stands well.
    EXPECT_EQ(tellsBeforeMove(game.untilMove("go")), c.laterTells);
  }
}

// The strong style tells a partner that is a program its clocks after each
// move, as other bughouse engines do, in centiseconds; a person hears nothing of them.
TEST(Bughouse, TheStrongStyleTellsAProgramPartnerItsClocks) {
  struct Case {
    const char* greeting;
    bool told;
  };
  const Case cases[] = {
      {"ptell partner Fairy-Stockfish is an engine. Ask it 'help' for supported commands.", true},
      {"ptell hello", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.greeting);
    Session session({"-style", "strong"});
    session.answer("xboard\nvariant bughouse\npartner alice\n" + std::string(c.greeting) + "\ntime 5000\notim 4000");
    session.engine.send("e2e4");
    ASSERT_TRUE(session.engine.readUntil("\nmove "));
    const std::string answer = session.answer("");
    const bool told = answer.find("tellics ptell time ") != std::string::npos &&
                      answer.find("tellics ptell otim 4000\n") != std::string::npos;
    EXPECT_EQ(told, c.told) << answer;
  }
}

// The fault seen on a server: the engine had asked its partner to sit, was
// mated at its next turn and sat, telling the partner to go; the partner's
// "sitting", its answer to the earlier request, then ended the engine's sit
// as if both sat, and the engine moved into the mate.
TEST(Bughouse, APartnersSittingThatAnswersOurRequestIsNoStandstill) {
  struct Case {
    const char* answer;
    bool endsOurSit;
    std::string goHeard;  // the answer to the "go" that ends the sit: none to another engine
  };
  const Case cases[] = {
      {"ptell sitting", false, kGoHeard},
      {"ptell I sit, tell me 'go' to continue", false, ""},
      {"ptell Ok, I sit next move. Tell me when to go.", false, ""},
      {"ptell go", true, kGoHeard},  // control: a "go" ends it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    Conversation game(forcedGame(kBlackInTrouble));
    EXPECT_EQ(tellsBeforeMove(game.untilMove("go")), kTroubleTell);
    // The game taken back to its start and played into a mate that no sit of the partner's stops.
    std::string takeBack = "force";
    for (int ply = 0; ply < 10; ply++) takeBack += "\nundo";
    EXPECT_EQ(
        game.sync(takeBack + "\n" +
                  forcedGame(kBlackMated, kWhiteHoldsRookAndQueen).substr(std::string("variant bughouse\n").size())),
        "");
    EXPECT_EQ(game.untilText("go", kMatedTells), kMatedTells);
    if (c.endsOurSit) {
      EXPECT_EQ(tellsBeforeMove(game.untilMove(c.answer)), c.goHeard);
      continue;
    }
    EXPECT_EQ(game.sync(c.answer), "");
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    EXPECT_EQ(game.sync(), "");  // still sitting
    EXPECT_EQ(tellsBeforeMove(game.untilMove("ptell go")), c.goHeard);
  }
}

TEST(Bughouse, WithoutALegalMoveTheEngineSitsUntilAPieceComesAndThePartnerSaysGo) {
  Conversation game(forcedGame(kWhiteWithoutMoves));
  const std::string sitting =
      "tellics ptell sitting (no legal move). Tell me \"sitting\" if no stuff comes for me or \"go\" to make one "
      "move .\n";
  // Each line goes alone, once the engine waits again after the one before
  // (a wait takes every line that has come): the root search reports the
  // missing moves, the decision announces the sitting at once (no line need
  // come first: a partner that sits at our request hears it in time) and
  // waits, then it sits for the mate and searches again.
  EXPECT_EQ(game.untilText("go", sitting), sitting);
  EXPECT_EQ(game.untilText("tellics nothing yet", kMatedTells + "  0 -32000"), kMatedTells);
  // The next passes wait again and tell nothing more.
  EXPECT_EQ(game.sync("tellics still nothing"), "");
  const auto settle = [] { std::this_thread::sleep_for(std::chrono::milliseconds(100)); };
  settle();
  EXPECT_EQ(game.sync(), "");
  settle();
  // A pawn arrives: the engine thinks about dropping it, sitting, and drops it when told to go.
  EXPECT_EQ(game.sync("holding [P] []"), "");
  settle();
  const std::string move = game.untilMove("ptell go");
  EXPECT_TRUE(move == kGoHeard + "move P@g3\n" || move == kGoHeard + "move P@f2\n") << move;  // either blocks
}

// The fault seen in a match: a piece came while the engine, without a legal
// move, waited for one; it announced its sitting, then waited for yet another
// line, and its flag fell with the drop in hand. A piece that makes a move
// possible is played without another line, in either style.
TEST(Bughouse, APieceThatComesWhileTheEngineHasNoMoveIsPlayedWithoutAnotherLine) {
  for (const char* style : {"classic", "strong"}) {
    SCOPED_TRACE(style);
    Conversation game("style " + std::string(style) + "\n" + forcedGame(kWhiteWithoutMoves));
    EXPECT_EQ(game.untilText("go", "#-0"), "");
    const std::string tells = game.untilMove("holding [Q] []");
    const std::string move = tells.substr(tells.rfind("move "));
    EXPECT_TRUE(move == "move Q@g3\n" || move == "move Q@f2\n") << tells;  // either blocks
  }
}

// The fault seen in a match: the engine had asked its partner to sit, then
// had no legal move and waited for a piece, while the partner sat on at its
// request until its own clock was nearly out, and the engine's flag fell.
// The strong style tells the partner to go at once, before it waits for a
// line; the classic style's words stay as they were.
TEST(Bughouse, WithoutALegalMoveTheStrongStyleEndsTheSitItAskedFor) {
  struct Case {
    const char* style;
    std::string tells;  // after the announcement of the wait
  };
  const std::string sitting =
      "tellics ptell sitting (no legal move). Tell me \"sitting\" if no stuff comes for me or \"go\" to make one "
      "move .\n";
  const Case cases[] = {{"classic", ""}, {"strong", "tellics ptell go\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    Conversation game("style " + std::string(c.style) + "\n" + forcedGame(kBlackInTrouble));
    EXPECT_EQ(tellsBeforeMove(game.untilMove("go")), kTroubleTell);
    // The game taken back to its start and played into a check that only a drop would stop.
    std::string takeBack = "force";
    for (int ply = 0; ply < 10; ply++) takeBack += "\nundo";
    EXPECT_EQ(
        game.sync(takeBack + "\n" + forcedGame(kWhiteWithoutMoves).substr(std::string("variant bughouse\n").size())),
        "");
    // Told at once: no line comes while both boards wait (seen in a match,
    // where the partner sat at our request until its flag fell).
    EXPECT_EQ(game.untilText("go", sitting + c.tells), sitting + c.tells);
  }
}

// An engine that waits for a piece or for its partner sleeps until a line
// comes: over two seconds it uses a small share of one processor (a loose
// bound, for a shared machine).
TEST(Bughouse, AWaitingEngineLeavesTheProcessorFree) {
  struct Case {
    const char* name;
    std::string setUp;
    std::string waiting;  // the last thing it writes before it waits
  };
  const Case cases[] = {
      {"no legal move", forcedGame(kWhiteWithoutMoves), "#-0"},
      {"mated, sitting", forcedGame(kBlackMated, kWhiteHoldsRookAndQueen), kMatedTells},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Conversation game(c.setUp);
    game.untilText("go", c.waiting);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const long cpuBefore = game.engine.cpuTimeMs();
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const long cpu = game.engine.cpuTimeMs() - cpuBefore;
    const auto wall = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    ASSERT_GE(cpuBefore, 0);
    EXPECT_LT(cpu, wall.count() / 4) << cpu << " ms of processor time in " << wall.count() << " ms";
    std::printf("%s: %ld ms of processor time in %ld ms of waiting\n", c.name, cpu, long(wall.count()));
  }
}

TEST(Bughouse, ThePartnersSitGoAndSuggestedMovesDecideWhenAndWhatTheEngineMoves) {
  struct Case {
    const char* ending;  // what the partner says while the engine sits
    std::string move;    // the move it then plays, "" for its own
  };
  const Case cases[] = {
      {"ptell a7a5", "a7a5"},  // a legal suggestion is what it plays
      {"ptell e7e4", ""},      // an illegal one ends the sitting all the same
      {"?", ""},
      {"ptell go", ""},
      {"ptell move b7b5", "b7b5"},  // "move" with a move is a suggestion
      {"ptell move", ""},           // and alone it is "?"
  };
  Conversation game(forcedGame("e2e4"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ending);
    // Told to sit, the engine keeps thinking past its depth limit.
    EXPECT_EQ(game.sync("ptell sit\ngo"), "tellics ptell sitting\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    EXPECT_EQ(game.sync(), "");
    const std::string tells = game.untilMove(c.ending);
    EXPECT_EQ(tellsBeforeMove(tells), c.ending == std::string("ptell go") ? kGoHeard : "");
    if (!c.move.empty()) {
      EXPECT_EQ(tells, "move " + c.move + "\n");
    }
    EXPECT_EQ(game.sync("force\nundo"), "");
  }
}

TEST(Bughouse, APartnerWhoSitsOnItsOwnIsRemindedOfTheTimeEverySixthMove) {
  Conversation game(forcedGame(""));
  EXPECT_EQ(game.sync("ptell sitting"), "");
  // The engine plays both sides, one decision after another.
  for (int decision = 1; decision <= 7; decision++)
    EXPECT_EQ(tellsBeforeMove(game.untilMove("go")), decision == 6 ? "tellics ptell go (watch our time)\n" : "")
        << "decision " << decision;
}

TEST(Bughouse, AnOpponentThinkingForTenSecondsMakesTheEngineAskItsPartnerToSitOnce) {
  const std::string& ask = kSitRequest;
  const auto start = std::chrono::steady_clock::now();
  Conversation game("variant bughouse");
  // A new game: the engine plays black and waits for white's move.
  EXPECT_EQ(game.untilText("", ask), ask);
  const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  EXPECT_GE(waited.count(), 9990);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(game.sync(), "");  // once only
  EXPECT_EQ(tellsBeforeMove(game.untilMove("e2e4")), kOkTell);
}

// The engine, black, waits for white's first move.
TEST(Bughouse, ADeadPartnerIsToldToGoAtOnceWhenTheEngineIsNotWinning) {
  Conversation game("variant bughouse");
  for (const std::string& dead : {kSjengDead, std::string("ptell DEAD")}) {
    SCOPED_TRACE(dead);
    EXPECT_EQ(game.untilText(dead, kCannotWinGo), kCannotWinGo);
    EXPECT_EQ(game.sync(), "");  // once
  }
}

TEST(Bughouse, ADeadPartnerWaitsForAWinningEngineUntilItsClockRunsShort) {
  struct Case {
    const char* why;
    std::string tells;  // before the engine's move
    int sitsAtLeastMs;  // from the tells to the "go"; 0: no "go"
  };
  const Case cases[] = {
      // Its clock runs from 7 s, the mean of the clocks on the engine's board, to 6 s.
      {"its clock estimated", "time 700\notim 700\n" + kSjengDead, 900},
      {"its clock told", "ptell time 800\nptell dead", 1900},
      {"no longer dead", "ptell time 700\nptell dead\nptell x", 0},
      // The opponent, to move after the engine, has 5 s: its flag falls first.
      {"the opponent has less time", "otim 500\nptell time 650\nptell dead", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // Black is far ahead at any depth; its moves come within the bughouse budget while the partner's clock runs.
    Conversation game(forcedGame(kBlackWinning, kBlackHoldsQueensAndRook), {});
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(game.sync(c.tells), "");
    // The engine plays on while the partner's clock runs.
    EXPECT_EQ(tellsBeforeMove(game.untilMove("go")), "");
    if (c.sitsAtLeastMs) {
      EXPECT_EQ(game.untilText("", kShortTimeGo), kShortTimeGo);
      const auto sat = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
      EXPECT_GE(sat.count(), c.sitsAtLeastMs);
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(1500));
      EXPECT_EQ(game.sync(), "");
    }
  }
}

TEST(Bughouse, APartnerAskedToSitIsToldToGoBeforeItsFlagFallsAndIsNotAskedAgain) {
  // Its clock, 17 s when told, runs down to 6 s a second after the engine asks it to sit.
  Conversation game("variant bughouse\nptell time 1700");
  EXPECT_EQ(game.untilText("", kSitRequest), kSitRequest);
  const auto asked = std::chrono::steady_clock::now();
  EXPECT_EQ(game.untilText("", kShortTimeGo), kShortTimeGo);
  const auto sat = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - asked);
  EXPECT_GE(sat.count(), 600);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(game.sync(), "");
}

TEST(Bughouse, WaitingForAPieceWhileThePartnerSitsTellsItToGoOnce) {
  Conversation game(forcedGame(kWhiteWithoutMoves));
  const std::string sitting =
      "tellics ptell sitting (no legal move). Tell me \"sitting\" if no stuff comes for me or \"go\" to make one "
      "move .\n";
  EXPECT_EQ(game.sync("ptell sitting"), "");
  // The waits take one line each, as in the test without a sitting engine().talk.partner.
  EXPECT_EQ(game.untilText("go", "#-0"), "");
  EXPECT_EQ(game.untilText("tellics nothing yet", kBothSitGo), sitting + kBothSitGo);
  EXPECT_EQ(game.untilText("tellics still nothing", kMatedTells), kMatedTells);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(game.sync(), "");
}

TEST(Bughouse, ToldToSitWhileItsPartnerIsDeadTheEngineTellsThePartnerToGoAndSits) {
  Conversation game(forcedGame("e2e4"));
  EXPECT_EQ(game.sync("ptell dead\nptell sit"), "tellics ptell sitting\n" + kBothSitGo);
  EXPECT_EQ(game.sync("go"), "");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(game.sync(), "");  // sitting
  // It moves when told to go (and may tell the dead partner to go again as it does).
  EXPECT_EQ(tellsBeforeMove(game.untilMove("ptell go")).find("(no move"), std::string::npos);
}

TEST(Bughouse, MatedWhileItsPartnerSitsDeadTheLongerClockGoesOnAndThenTheOther) {
  struct Case {
    const char* clocks;
    bool engineGoesOn;  // its clock against the partner's, taken as the mean of the two on its board
  };
  const Case cases[] = {{"time 3000\notim 1000", true}, {"time 1000\notim 3000", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clocks);
    Conversation game(forcedGame(kBlackMated, kWhiteHoldsRookAndQueen));
    EXPECT_EQ(game.sync(c.clocks), "");
    EXPECT_EQ(game.untilText("go", kMatedTells), kMatedTells);
    if (c.engineGoesOn) {
      // The partner sits on: the opponent's 10 s run out before its 20 s.
      EXPECT_EQ(tellsBeforeMove(game.untilMove("ptell dead")), "");
    } else {
      EXPECT_EQ(game.sync("ptell dead"), kBothSitGo);
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      EXPECT_EQ(game.sync(), "");  // still sitting
      // A partner that sits through a second "go" cannot move: the engine goes on.
      EXPECT_EQ(tellsBeforeMove(game.untilMove("")), kBothSitGo);
    }
  }
}

TEST(Bughouse, ASitEndsWhenTheEnginesOwnClockIsNearlyOut) {
  Conversation game(forcedGame("e2e4"));
  EXPECT_EQ(game.sync("time 400\nptell sit"), "tellics ptell sitting\n");
  const auto start = std::chrono::steady_clock::now();
  // "go" starts the engine's turn with 4 s on its clock; the sit ends at 3 s.
  EXPECT_EQ(tellsBeforeMove(game.untilMove("go")), "");
  const auto sat = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  EXPECT_GE(sat.count(), 900);
}

// In the strong style a sit that the partner asked for ends once our clock
// is 5 s behind the opponent's, who could then wait for pieces and sit
// where we no longer can; ahead on the clock it sits on until "go", as the
// default style does whatever the clocks.
TEST(Bughouse, TheStrongStyleSitsForItsPartnerOnlyWhileItsClockIsNotFarBehind) {
  struct Case {
    const char* style;
    const char* clocks;  // ours, the opponent's
    bool sitsOn;
  };
  const Case cases[] = {
      // Ended by the reserve alone, the sit would outlast any wait for the move.
      {"strong", "time 20000\notim 30000", false},
      {"strong", "time 30000\notim 20000", true},
      {"strong", "time 30000\notim 30000", true},
      {"classic", "time 20000\notim 30000", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.style) + ", " + c.clocks);
    std::vector<std::string> arguments = Conversation::kSameSearchEveryTime;
    arguments.insert(arguments.end(), {"-style", c.style});
    Conversation game(forcedGame("e2e4"), arguments);
    EXPECT_EQ(game.sync(std::string(c.clocks) + "\nptell sit"), "tellics ptell sitting\n");
    if (!c.sitsOn) {
      EXPECT_EQ(tellsBeforeMove(game.untilMove("go")), "");
      continue;
    }
    EXPECT_EQ(game.sync("go"), "");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(game.sync(), "");  // still sitting
    EXPECT_EQ(tellsBeforeMove(game.untilMove("ptell go")), kGoHeard);
  }
}

TEST(Bughouse, TwoTarnwickPartnersTakeEachOthersGreetingWithoutAnAnswer) {
  Conversation first("variant bughouse"), second("variant bughouse");
  const std::string greeting = first.sync("partner second");
  ASSERT_EQ(second.sync("partner first"), greeting);
  ASSERT_EQ(greeting.rfind("tellics ptell Hi.", 0), 0u) << greeting;
  // Each tell reaches the other engine as the interface relays it.
  const std::string relayed = "ptell " + greeting.substr(std::string("tellics ptell ").size());
  EXPECT_EQ(first.sync(relayed), "");
  EXPECT_EQ(second.sync(relayed), "");
}

}  // namespace

namespace {

// The wish tells (signs and a piece letter) in the text, each with its "\n".
std::string wishTells(const std::string& text) {
  std::istringstream in(text);
  std::string kept;
  for (std::string line; std::getline(in, line);)
    if (line.rfind("tellics ptell +", 0) == 0 || line.rfind("tellics ptell -", 0) == 0) kept += line + "\n";
  return kept;
}

// The engine plays black with a partner, and white is to move in the position.
std::string bughouseAsBlack(const std::string& fen) {
  return "xboard\nprotover 2\nvariant bughouse\npartner bob\nsetboard " + fen;
}

}  // namespace

// While its opponent thinks, the strong style asks short searches which
// piece in a hand would mate: in white's ("---q": a queen for my opponent
// mates me) or in its own ("+++q": a queen mates for me), and tells it.
TEST(Bughouse, TheStrongStyleTellsItsPartnerWhichPiecesWouldMate) {
  struct Case {
    const char* why;
    const char* style;
    const char* fen;
    std::string tells;
  };
  const Case cases[] = {
      // White drops a rook on h8 or a queen on g7, each covered by the bishop: mate.
      {"mates against it", "strong", "6k1/5p1p/8/8/8/8/1B3PPP/6K1[n] w - - 0 1",
       "tellics ptell ---r\ntellics ptell ---q\n"},
      // White's only move is Kg1; then a queen dropped on g2, covered by the bishop, mates.
      {"mates for it", "strong", "6k1/1b6/8/8/8/7p/7P/7K[] w - - 0 1", "tellics ptell +++q\n"},
      {"nothing mates", "strong", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[] w KQkq - 0 1", ""},
      {"the default style tells no wishes", "classic", "6k1/5p1p/8/8/8/8/1B3PPP/6K1[n] w - - 0 1", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Session session({"-style", c.style});
    session.answer(bughouseAsBlack(c.fen));
    if (!c.tells.empty()) {
      EXPECT_TRUE(session.engine.readUntil(c.tells.substr(c.tells.rfind("tellics"))));
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    }
    EXPECT_EQ(wishTells(session.answer("")), c.tells);
  }
}

// The partner's wishes change what the strong style takes: white can take
// the pawn (Qxg4) or, giving up the exchange, the knight (Rxb4 axb4), and
// takes the pawn unless the partner wants knights. A depth limit makes
// every search the same, whatever the machine's load.
TEST(Bughouse, ThePartnersWishesChooseTheStrongStylesCaptures) {
  struct Case {
    const char* tells;
    const char* move;
  };
  const Case cases[] = {
      {"", "g1g4"},
      {"ptell +++n", "b1b4"},
      {"ptell ++n", "b1b4"},
      {"ptell +++n\nptell x", "g1g4"},  // x ends the wishes
      {"ptell thanks", "g1g4"},         // no wish
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tells);
    Session session({"-style", "strong"});
    session.answer("xboard\nsd 8\nvariant bughouse\nforce\nsetboard 7k/8/8/p7/1n4p1/8/8/1R2K1Q1[] w - - 0 1\n" +
                   std::string(c.tells));
    session.engine.send("go");
    ASSERT_TRUE(session.engine.readUntil("\nmove "));
    ASSERT_TRUE(session.engine.readUntil("\n"));
    const std::string& out = session.engine.output();
    const size_t at = out.rfind("\nmove ") + 6;
    EXPECT_EQ(out.substr(at, out.find('\n', at) - at), c.move);
  }
}

// The strong style's help lists the wishes it takes, and a person hears what
// it made of each; a program does not.
TEST(Bughouse, TheStrongStylesHelpAndAnswersShowTheWishesItTakes) {
  const std::string wishHelp =
      "tellics ptell Wishes: +, ++ or +++ before p, n, b, r, q, d (bishop or queen), h (rook or queen) or trades: "
      "good, very good or mates for you; -, -- or --- before them: bad, very bad or mates you when your opponent "
      "gets it; x ends them. I tell you mine the same way.\n";
  Session session({"-style", "strong"});
  const std::vector<std::pair<std::string, std::string>> steps = {
      {"variant bughouse\nforce", " \n"},
      {"ptell help wishes", wishHelp},
      {"ptell help -", wishHelp},
      {"ptell +q", "tellics ptell OK, a queen is good for you (x ends it)\n"},
      {"ptell ---d", "tellics ptell OK, a bishop or queen for your opponent mates you (x ends it)\n"},
      {"ptell --trades", "tellics ptell OK, trading is very bad for you (x ends it)\n"},
      {"ptell x", ""},
      {"ptell Hello! I am Sjeng and hope you enjoy playing with me.", ""},
      {"ptell +q\nptell ---trades", ""},
  };
  for (const auto& [lines, answer] : steps) EXPECT_EQ(session.answer(lines), answer) << lines;
  const std::string help = session.answer("ptell help");
  EXPECT_NE(help.find("tellics ptell I also take wishes like +q and ---n: tell me help wishes.\n"), std::string::npos)
      << help;
}
