// The running engine under a UCI interface: the switch on the first line,
// options, positions, every kind of "go", and nothing on standard output
// that a UCI interface would not read.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine_process.h"
#include "eval/network.h"
#include "front/uci.h"
#include "movegen/legal.h"
#include "support.h"
#include "tools/perft.h"

namespace {

const std::string kLabel = "2b.Lark20240315kQuietmv.LaterRel";
const std::string kHandshake = "id name Tarnwick " + kLabel +
                               "\n"
                               "id author the Tarnwick developers\n"
                               "option name UCI_Variant type combo default crazyhouse var crazyhouse var bughouse\n"
                               "option name Hash type spin default 16 min 16 max 65536\n"
                               "option name Ponder type check default false\n"
                               "option name Clear Hash type button\n"
                               "option name Threads type spin default 1 min 1 max 64\n"
                               "option name Style type combo default classic var classic var strong\n"
                               "option name Move Overhead type spin default 30 min 0 max 5000\n"
                               "option name EvalFile type string default default\n"
                               "option name MultiPV type spin default 1 min 1 max 64\n"
                               "option name Skill Level type spin default 20 min 0 max 20\n"
                               "uciok\n";
const std::string kDropMate = "6rk/6pp/8/8/8/8/5PPP/6K1[Nn] w - - 0 1";
// White is mated and has nothing in hand to block with.
const std::string kFoolsMate = "startpos moves f2f3 e7e5 g2g4 d8h4";
// Black must take the bishop or step aside; after the capture White, a piece
// down, may not stand pat at shallow depth and has no forcing move.
const std::string kBishopSacrifice = "startpos moves e2e4 e7e5 f1c4 b8c6 c4f7";
// Black's only move is g7g6.
const std::string kOnlyMove = "startpos moves e2e4 f7f6 d1h5";

// A UCI interface wants an answer to "uci" at once; the features of the
// xboard handshake have the same deadline in the interface tests. This and
// every other bound on how long an answer takes is on AnswerTime, the time
// without the turns the processes waited for a processor.
constexpr int kHandshakeDeadlineMs = 2000;

using Clock = std::chrono::steady_clock;
int msSince(Clock::time_point start) {
  return int(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

// One engine after its UCI handshake.
class UciEngine {
 public:
  UciEngine() {
    const AnswerTime handshake(engine);  // from the engine's start
    engine.send("uci");
    handshakeSeen = engine.readUntil("uciok\n");
    handshakeMs = handshake.ms();
    dialogueStart = engine.output().find("id name");
  }

  // What the engine writes in answer to the lines, up to the readyok of an
  // "isready" sent after them.
  std::string answer(const std::string& lines) {
    const size_t start = engine.output().size();
    engine.send(lines + "\nisready");
    if (!engine.readUntil("readyok\n")) return "(no readyok; output: " + engine.output().substr(start) + ")";
    const std::string text = engine.output().substr(start);
    return text.substr(0, text.size() - std::string("readyok\n").size());
  }

  // Sends the lines and reads up to the end of the best-move line; the text read, or "" on timeout.
  std::string searchUntilBestMove(const std::string& lines, int timeoutMs = EngineProcess::kTimeoutMs) {
    const size_t start = engine.output().size();
    engine.send(lines);
    return readBestMove(start, timeoutMs);
  }
  std::string readBestMove(size_t start, int timeoutMs = EngineProcess::kTimeoutMs) {
    if (!engine.readUntilOutput(
            [&](const std::string& out) { return bestMoveLineEnd(out, start) != std::string::npos; }, timeoutMs))
      return "";
    return engine.output().substr(start, bestMoveLineEnd(engine.output(), start) - start);
  }
  static size_t bestMoveLineEnd(const std::string& out, size_t start) {
    const size_t at = out.find("bestmove ", start);
    if (at == std::string::npos) return std::string::npos;
    const size_t end = out.find('\n', at);
    return end == std::string::npos ? std::string::npos : end + 1;
  }

  // Everything after the handshake began, for the check of every line.
  std::string dialogue() const { return engine.output().substr(std::min(dialogueStart, engine.output().size())); }

  EngineProcess engine;
  bool handshakeSeen = false;
  long handshakeMs = 0;
  size_t dialogueStart = 0;
};

// Every line a UCI interface reads from the engine is one of its answers.
void expectOnlyUciLines(const std::string& text) {
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    const bool known = line.rfind("id ", 0) == 0 || line.rfind("option name ", 0) == 0 || line == "uciok" ||
                       line == "readyok" || line.rfind("info ", 0) == 0 || line.rfind("bestmove ", 0) == 0 ||
                       line.rfind("Nodes searched: ", 0) == 0;
    EXPECT_TRUE(known) << "not a UCI line: '" << line << "'";
  }
}

struct Info {
  int depth = -1, time = -1;
  bool full = false;  // with seldepth, nps and hashfull: a completed iteration
  int selDepth = -1, hashfull = -1;
  int lineNumber = 0;  // "multipv", 0 without it
  std::string score;   // "cp 12" or "mate 1"
  long long nodes = -1;
  std::vector<std::string> line;
};

std::vector<Info> infoLines(const std::string& text) {
  std::vector<Info> infos;
  std::istringstream lines(text);
  for (std::string row; std::getline(lines, row);) {
    if (row.rfind("info ", 0) != 0 || row.rfind("info string", 0) == 0) continue;
    std::istringstream words(row.substr(5));
    Info info;
    for (std::string word; words >> word;) {
      if (word == "depth") words >> info.depth;
      if (word == "seldepth") {
        info.full = true;
        words >> info.selDepth;
      }
      if (word == "hashfull") words >> info.hashfull;
      if (word == "multipv") words >> info.lineNumber;
      if (word == "time") words >> info.time;
      if (word == "nodes") words >> info.nodes;
      if (word == "score") {
        std::string kind, value;
        words >> kind >> value;
        info.score = kind + " " + value;
      }
      if (word == "pv")
        for (std::string move; words >> move;) info.line.push_back(move);
    }
    infos.push_back(info);
  }
  return infos;
}

std::string bestMoveOf(const std::string& text) {
  const size_t at = text.rfind("bestmove ");
  if (at == std::string::npos) return "";
  std::istringstream words(text.substr(at + 9));
  std::string move;
  words >> move;
  return move;
}

// An evaluation: no score in centipawns reaches the mates' hundred pawns.
constexpr int kLargestCentipawns = 9999;

// Times count from "go" and never fall; depths of completed iterations never
// fall either; scores are evaluations or mates, and the table's share in use
// is a share.
void expectOrderlyInfo(const std::vector<Info>& infos) {
  int time = 0, depth = 0;
  for (const Info& info : infos) {
    EXPECT_GE(info.time, time);
    time = info.time;
    EXPECT_GE(info.depth, 1);
    EXPECT_FALSE(info.line.empty());
    EXPECT_TRUE(info.score.rfind("cp ", 0) == 0 || info.score.rfind("mate ", 0) == 0) << info.score;
    if (info.score.rfind("cp ", 0) == 0) {
      EXPECT_LE(std::abs(std::stoi(info.score.substr(3))), kLargestCentipawns);
    }
    if (!info.full) continue;
    EXPECT_GE(info.depth, depth);
    depth = info.depth;
    EXPECT_GE(info.selDepth, 0);
    EXPECT_GE(info.hashfull, 0);
    EXPECT_LE(info.hashfull, 1000);
  }
}

// Sets the board to the position given as "startpos [moves ...]" or "fen FEN [moves ...]".
void setUpBoard(Board& board, const std::string& position, bool crazyhouse = true) {
  initEngineTables();
  std::istringstream words(position);
  std::string kind, word, fen;
  words >> kind;
  if (kind == "startpos") fen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[] w KQkq - 0 1";
  while (words >> word && word != "moves") fen += (fen.empty() ? "" : " ") + word;
  loadPosition(board, fen, crazyhouse);
  while (words >> word) makeMove(board, parseUciMove(board, word));
}

bool legalIn(const std::string& position, const std::string& move, bool crazyhouse = true) {
  static Board board;
  setUpBoard(board, position, crazyhouse);
  return isLegalMove(board, parseUciMove(board, move));
}

TEST(Uci, TheFirstLineUciGivesTheHandshakeAndTheDialogueIsLogged) {
  UciEngine uci;
  ASSERT_TRUE(uci.handshakeSeen) << uci.engine.output();
  EXPECT_LT(uci.handshakeMs, kHandshakeDeadlineMs);
  EXPECT_EQ(uci.dialogue(), kHandshake);
  EXPECT_EQ(uci.answer("uci"), kHandshake) << "asked again";
  EXPECT_EQ(uci.answer(""), "");
  EXPECT_TRUE(uci.engine.waitForLog("< uci\n> id name Tarnwick " + kLabel + "\n"));
  EXPECT_TRUE(uci.engine.waitForLog("> uciok\n"));
  EXPECT_TRUE(uci.engine.waitForLog("> readyok\n"));
}

// Interfaces on other systems end their lines with a carriage return; blanks around the word do not count.
TEST(Uci, TheFirstLineUciIsReadWithoutTheBlanksAroundIt) {
  for (const std::string first : {"uci\r", "  uci\t"}) {
    EngineProcess engine;
    const AnswerTime handshake(engine);
    engine.send(first);
    EXPECT_TRUE(engine.readUntil(kHandshake)) << engine.output();
    EXPECT_LT(handshake.ms(), kHandshakeDeadlineMs);
  }
}

// Any other first line keeps the xboard protocol for good: "uci" later is a word it does not know.
TEST(Uci, AnyOtherFirstLineKeepsTheXboardProtocol) {
  for (const std::string first : {"xboard", "uci now", "isready", ""}) {
    SCOPED_TRACE("first line '" + first + "'");
    EngineProcess engine;
    engine.send(first);
    engine.send("uci");
    EXPECT_TRUE(engine.readUntil("Illegal move: uci\n")) << engine.output();
    EXPECT_EQ(engine.output().find("uciok"), std::string::npos);
  }
}

// The text the built-in network's file describes itself with.
std::string networkDescription() {
  static Network network;
  return readNetwork(defaultNetworkBytes(), defaultNetworkSize(), network) ? "" : network.description;
}

TEST(Uci, BadLinesGetAnInfoStringAndTheEngineGoesOn) {
  struct Case {
    std::string lines, answer;
  };
  const Case cases[] = {
      {"xyzzy 1 2", "info string Unknown command: xyzzy 1 2\n"},
      {"new", "info string Unknown command: new\n"},
      {"position", "info string position needs startpos or fen: \n"},
      {"position fen garbage", "info string Refused position (unknown character 'g' in the board): garbage\n"},
      {"position fen 8/8/8/8/8/8/8/8[] w - - 0 1",
       "info string Refused position (each side needs exactly one king): 8/8/8/8/8/8/8/8[] w - - 0 1\n"},
      {"position startpos moves e2e4 e7e5 e4e5", "info string Illegal move, the position stops before it: e4e5\n"},
      {"position startpos moves e2e4 e7e8q", "info string Illegal move, the position stops before it: e7e8q\n"},
      {"position startpos moves e2e4 zz", "info string Illegal move, the position stops before it: zz\n"},
      {"position startpos moves e2e4 d7d5 e4d5 P@e2", "info string Illegal move, the position stops before it: P@e2\n"},
      {"setoption name Hash value 5", "info string Hash must be a number of megabytes from 16 to 65536: 5\n"},
      {"setoption name Hash value lots", "info string Hash must be a number of megabytes from 16 to 65536: lots\n"},
      {"setoption name hash value 32",
       "info string Created 33554432 byte transposition table and 4194304 byte learn table.\n"},
      {"setoption name UCI_Variant value chess", "info string Unknown UCI_Variant (crazyhouse or bughouse): chess\n"},
      {"setoption name Ponder value maybe", "info string Ponder must be true or false: maybe\n"},
      {"setoption name Ponder value true", ""},
      {"setoption name Clear Hash", ""},
      {"setoption name Style value fast", "info string Style must be classic or strong: fast\n"},
      {"setoption name style value strong", ""},
      {"setoption name Style value classic", ""},
      {"setoption name Threads value 0", "info string Threads must be a number from 1 to 64: 0\n"},
      {"setoption name Threads value 65", "info string Threads must be a number from 1 to 64: 65\n"},
      {"setoption name threads value 2", ""},
      {"setoption name Threads value 1", ""},
      {"setoption name Move Overhead value -1",
       "info string Move Overhead must be a number of milliseconds from 0 to 5000: -1\n"},
      {"setoption name Move Overhead value 5001",
       "info string Move Overhead must be a number of milliseconds from 0 to 5000: 5001\n"},
      {"setoption name Move Overhead value x",
       "info string Move Overhead must be a number of milliseconds from 0 to 5000: x\n"},
      {"setoption name move overhead value 5000", ""},
      {"setoption name Move Overhead value 0", ""},
      {"setoption name Move Overhead value 30", ""},
      {"setoption name EvalFile value /nonexistent/net.tnn",
       "info string Network not loaded from /nonexistent/net.tnn: the file cannot be read; still using default\n"},
      {"setoption name EvalFile value", "info string EvalFile must name a file, default or none: \n"},
      {"setoption name evalfile value none", "info string the strong style evaluates without a network\n"},
      {"setoption name EvalFile value /dev/null",
       "info string Network not loaded from /dev/null: too short to be a network file; still using none\n"},
      {"setoption name EvalFile value default",
       "info string network default (crazyhouse): " + networkDescription() + "\n"},
      {"setoption name MultiPV value 0", "info string MultiPV must be a number from 1 to 64: 0\n"},
      {"setoption name MultiPV value 65", "info string MultiPV must be a number from 1 to 64: 65\n"},
      {"setoption name MultiPV value x", "info string MultiPV must be a number from 1 to 64: x\n"},
      {"setoption name multipv value 64", ""},
      {"setoption name MultiPV value 2", ""},
      {"setoption name MultiPV value 1", ""},
      {"setoption name Skill Level value -1", "info string Skill Level must be a number from 0 to 20: -1\n"},
      {"setoption name Skill Level value 21", "info string Skill Level must be a number from 0 to 20: 21\n"},
      {"setoption name Skill Level value low", "info string Skill Level must be a number from 0 to 20: low\n"},
      {"setoption name skill level value 0", ""},
      {"setoption name Skill Level value 20", ""},
      {"setoption name Cores value 4", "info string Unknown option: Cores\n"},
      {"setoption Hash", "info string setoption needs a name: Hash\n"},
      {"go perft 0", "info string go perft needs a depth from 1 to 7\n"},
      {std::string(9000, 'x'), "info string Ignored an input line of more than 8191 characters\n"},
      {std::string(3000, 'x'),
       "info string Unknown command: " + std::string(1022 - 29, 'x') + "\n"},  // cut to 1023 characters, but ended
  };
  UciEngine uci;
  for (const Case& c : cases) {
    EXPECT_EQ(uci.answer(c.lines), c.answer) << c.lines.substr(0, 80);
    EXPECT_EQ(uci.answer("go perft 1").substr(0, 16), "Nodes searched: ")
        << "still working after " << c.lines.substr(0, 80);
  }
  expectOnlyUciLines(uci.dialogue());
}

// A refused FEN leaves the position as it was, a refused move the one before it.
TEST(Uci, RefusedPositionsAndMovesLeaveTheLastLegalPosition) {
  const std::string legalPart = "startpos moves e2e4 d7d5 e4d5";  // white holds a pawn
  static Board board;
  setUpBoard(board, legalPart);
  const std::string expected = "Nodes searched: " + std::to_string(perft(board, 2)) + "\n";
  UciEngine uci;
  EXPECT_EQ(uci.answer("position " + legalPart + "\ngo perft 2"), expected);
  for (const std::string& refused : {legalPart + " d5d4 e7e5", legalPart + " P@a9", legalPart + " e1g1"}) {
    EXPECT_EQ(uci.answer("position " + refused).substr(0, 12), "info string ") << refused;
    EXPECT_EQ(uci.answer("go perft 2"), expected) << refused;
  }
  const std::string refusedFen = "position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[] x KQkq - 0 1";
  EXPECT_EQ(uci.answer(refusedFen).substr(0, 30), "info string Refused position (");
  EXPECT_EQ(uci.answer("go perft 2"), expected) << "a refused FEN changes nothing";
}

TEST(Uci, PositionsGiveTheReferenceMoveTreeCounts) {
  UciEngine uci;
  int rows = 0;
  for (const PerftRow& row : perftRows(100000)) {
    rows++;
    EXPECT_EQ(uci.answer("setoption name UCI_Variant value " + row.variant + "\nposition fen " + row.fen +
                         "\ngo perft " + std::to_string(row.depth)),
              "Nodes searched: " + std::to_string(row.nodes) + "\n")
        << row.variant << " " << row.fen << " depth " << row.depth;
  }
  EXPECT_GE(rows, 30);
  // Moves after the position, in UCI's notation: castling as the king's
  // move, promotions in lower case, drops in either case, long lines.
  std::string shuffle;
  for (int i = 0; i < 40; i++) shuffle += " g1f3 g8f6 f3g1 f6g8";
  const std::pair<std::string, std::string> played[] = {
      {"startpos moves" + shuffle, "startpos"},
      {"fen r3k2r/8/8/8/8/8/8/R3K2R[] w KQkq - 0 1 moves e1g1 e8c8", "fen 2kr3r/8/8/8/8/8/8/R4RK1[] w - - 2 2"},
      {"fen 4k3/1P6/8/8/8/8/8/4K3[] w - - 0 1 moves b7b8q", "fen 1Q~2k3/8/8/8/8/8/8/4K3[] b - - 0 1"},
      {"fen 4k3/8/8/8/8/8/8/4K3[Nn] w - - 0 1 moves N@d4 n@d5", "fen 4k3/8/8/3n4/3N4/8/8/4K3[] w - - 0 1"},
  };
  for (const auto& [moves, position] : played)
    EXPECT_EQ(uci.answer("setoption name UCI_Variant value crazyhouse\nposition " + moves + "\ngo perft 3"),
              uci.answer("position " + position + "\ngo perft 3"))
        << moves.substr(0, 100);
  expectOnlyUciLines(uci.dialogue());
}

// In either style, whose searches report their thinking through the same lines.
TEST(Uci, TheDropMateIsFoundAndScoredAsAMateInOne) {
  for (const char* style : {"classic", "strong"}) {
    SCOPED_TRACE(style);
    UciEngine uci;
    const std::string text = uci.searchUntilBestMove(
        std::string("setoption name Style value ") + style + "\nposition fen " + kDropMate + "\ngo movetime 5000",
        5000);
    EXPECT_EQ(bestMoveOf(text), "N@f7") << text;
    const std::vector<Info> infos = infoLines(text);
    ASSERT_FALSE(infos.empty());
    EXPECT_EQ(infos.back().score, "mate 1");
    EXPECT_EQ(infos.back().line.front(), "N@f7");
    expectOnlyUciLines(uci.dialogue());
  }
}

// The lines of each completed iteration, in order: an iteration's report
// begins with its first line (or its only one). Two iterations may show the
// same depth.
std::vector<std::vector<Info>> iterationLines(const std::vector<Info>& infos) {
  std::vector<std::vector<Info>> iterations;
  for (const Info& info : infos) {
    if (!info.full) continue;
    if (info.lineNumber <= 1 || iterations.empty()) iterations.emplace_back();
    iterations.back().push_back(info);
  }
  return iterations;
}

int legalMoveCount(const std::string& position) {
  static Board board;
  setUpBoard(board, position);
  Move moves[kMaxMoves];
  return generateLegalMoves(board, moves);
}

// Each completed iteration reports one line per line asked for (as many as
// there are legal moves when fewer), numbered from 1, best first, each
// beginning with another root move, drops among them; the best move is the
// first line's. With one line the lines carry no number, as always.
TEST(Uci, SeveralLinesEachBeginWithAnotherRootMove) {
  struct Case {
    std::string position;
    int asked, expected;
    std::string firstMove = "";  // of the first line at every depth, if checked
  };
  const std::string twoMoves = "fen 7k/6P1/8/8/8/8/8/K5R1[] b - - 0 1";
  const Case cases[] = {
      {"fen " + kDropMate, 3, 3, "N@f7"},
      {"startpos moves e2e4", 4, 4},
      {twoMoves, 5, 2},
      {"fen " + kDropMate, 1, 1, "N@f7"},
  };
  for (const char* style : {"classic", "strong"})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(style) + " / " + c.position + " / MultiPV " + std::to_string(c.asked));
      UciEngine uci;
      uci.engine.send(std::string("setoption name Style value ") + style + "\nsetoption name MultiPV value " +
                      std::to_string(c.asked) + "\nposition " + c.position + "\ngo infinite");
      ASSERT_TRUE(uci.engine.readUntil("info depth 4 "));
      const std::string found = uci.searchUntilBestMove("stop");
      const std::string all = uci.engine.output().substr(uci.dialogueStart);
      const std::vector<Info> infos = infoLines(all);
      expectOrderlyInfo(infos);
      const auto iterations = iterationLines(infos);
      ASSERT_GE(iterations.size(), 3u);
      for (const std::vector<Info>& kept : iterations) {
        const int depth = kept.front().depth;
        ASSERT_EQ(int(kept.size()), c.expected) << "depth " << depth << "\n" << all;
        std::set<std::string> firstMoves;
        for (int k = 0; k < c.expected; k++) {
          EXPECT_EQ(kept[k].lineNumber, c.expected > 1 ? k + 1 : 0) << "depth " << depth;
          firstMoves.insert(kept[k].line.front());
          EXPECT_TRUE(legalIn(c.position, kept[k].line.front())) << kept[k].line.front();
          if (k > 0 && kept[k].score.rfind("cp ", 0) == 0 && kept[k - 1].score.rfind("cp ", 0) == 0) {
            EXPECT_LE(std::stoi(kept[k].score.substr(3)), std::stoi(kept[k - 1].score.substr(3)));
          }
        }
        EXPECT_EQ(int(firstMoves.size()), c.expected) << "depth " << depth;
        if (!c.firstMove.empty()) {
          EXPECT_EQ(kept[0].line.front(), c.firstMove) << "depth " << depth;
          EXPECT_EQ(kept[0].score, "mate 1") << "depth " << depth;
        }
      }
      EXPECT_EQ(bestMoveOf(found), iterations.back().front().line.front()) << found;
      expectOnlyUciLines(uci.dialogue());
    }
}

// "searchmoves" limits the search to the moves it names, in both styles and
// with several lines too; "go mate 1" finds the drop mate and ends by itself.
TEST(Uci, SearchmovesAndMateLimitTheSearch) {
  struct Case {
    std::string position, go;
    std::set<std::string> allowed;  // the moves the best move and, with searchmoves, every line begin with
    std::string options = "";
  };
  const Case cases[] = {
      {"startpos", "go depth 5 searchmoves a2a3", {"a2a3"}},
      {"startpos", "go depth 5 searchmoves h2h4 b1a3", {"h2h4", "b1a3"}},
      {"fen " + kDropMate, "go depth 4 searchmoves g1h1 N@e5", {"g1h1", "N@e5"}, "setoption name MultiPV value 3\n"},
      {"fen " + kDropMate, "go mate 1", {"N@f7"}},
      {"fen " + kDropMate, "go searchmoves N@f7 g1h1 mate 1", {"N@f7", "g1h1"}},
  };
  for (const char* style : {"classic", "strong"})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(style) + " / " + c.position + " / " + c.go);
      UciEngine uci;
      const std::string text = uci.searchUntilBestMove(std::string("setoption name Style value ") + style + "\n" +
                                                       c.options + "position " + c.position + "\n" + c.go);
      EXPECT_EQ(c.allowed.count(bestMoveOf(text)), 1u) << text;
      const std::vector<Info> infos = infoLines(text);
      ASSERT_FALSE(infos.empty()) << text;
      if (c.go.find("searchmoves") != std::string::npos) {
        for (const Info& info : infos) EXPECT_EQ(c.allowed.count(info.line.front()), 1u) << text;
      }
      if (c.go.find("mate 1") != std::string::npos) {
        EXPECT_EQ(bestMoveOf(text), "N@f7");
        EXPECT_EQ(infos.back().score, "mate 1") << text;
      }
      expectOnlyUciLines(uci.dialogue());
    }
}

// A low level plays one of the lines it reports, a legal move; a mate it
// finds it plays.
TEST(Uci, ALowSkillLevelPlaysOneOfItsLines) {
  for (const char* style : {"classic", "strong"}) {
    SCOPED_TRACE(style);
    UciEngine uci;
    uci.answer(std::string("setoption name Style value ") + style + "\nsetoption name Skill Level value 0");
    for (const std::string& position :
         {std::string("startpos"), kBishopSacrifice, std::string("startpos moves d2d4")}) {
      const std::string text = uci.searchUntilBestMove("position " + position + "\ngo wtime 5000 btime 5000");
      const std::vector<Info> infos = infoLines(text);
      ASSERT_FALSE(infos.empty()) << text;
      std::set<std::string> lastLines;
      const auto iterations = iterationLines(infos);
      ASSERT_FALSE(iterations.empty()) << text;
      for (const Info& info : iterations.back()) lastLines.insert(info.line.front());
      EXPECT_EQ(int(lastLines.size()), std::min(4, legalMoveCount(position))) << text;
      EXPECT_EQ(lastLines.count(bestMoveOf(text)), 1u) << text;
      EXPECT_TRUE(legalIn(position, bestMoveOf(text))) << text;
    }
    EXPECT_EQ(bestMoveOf(uci.searchUntilBestMove("position fen " + kDropMate + "\ngo wtime 5000 btime 5000")), "N@f7");
    expectOnlyUciLines(uci.dialogue());
  }
}

// Each kind of limit ends the search in its time, with a legal move and
// orderly thinking, at least one line of it however short the search.
TEST(Uci, GoEndsWithALegalMoveWithinItsLimit) {
  struct Case {
    std::string position, go;
    int shortestMs, longestMs;  // bounds of the time from "go" to the best move (wall-clock, AnswerTime)
    std::string notice = "";    // an info string the go line gets
    std::string option = "30";  // the Move Overhead in force
    int lastDepth = 0;          // of the last completed iteration, if checked; from 5 on the line goes deeper
    std::string style = "classic";
    // The depths of the completed iterations in order, if checked: the plies
    // each looks ahead (the classic style's first two both look one ply ahead).
    std::vector<int> depths = {};
  };
  std::vector<Case> cases = {
      {"startpos", "go movetime 400", 250, 1500},
      {"startpos moves e2e4 e7e5 g1f3", "go wtime 3000 btime 3000 winc 100 binc 100", 0, 1500},
      {"startpos moves e2e4", "go btime 100 wtime 60000", 0, 600},  // the side to move's clock counts
      {"startpos moves e2e4 d7d5 e4d5", "go depth 4", 0, 5000, "", "30", 4},
      {"startpos moves e2e4 d7d5", "go nodes 40000", 0, 5000},
      {"fen " + kDropMate, "go wtime 100000 btime 100000", 0, 1500},
      {"startpos", "go searchmoves e2e4 zz movetime 300", 0, 1500,
       "info string go searchmoves: not a legal move here: zz\n"},
      {"startpos", "go depth x movetime 300", 0, 1500, "info string go: a number must follow depth\n"},
      // An overhead beyond the clock leaves nothing of it: the engine moves at once.
      {"startpos moves e2e4", "go wtime 4000 btime 4000", 0, 600, "", "5000"},
      {"startpos", "go depth 1", 0, 1500, "", "30", 1},
      {"startpos", "go depth 1", 0, 1500, "", "30", 1, "strong"},
      {kOnlyMove, "go depth 5", 0, 1500},  // played without a search, but shown with its evaluation
      {kOnlyMove, "go wtime 3000 btime 3000", 0, 1500, "", "30", 0, "strong"},
      {kBishopSacrifice, "go depth 5", 0, 5000, "", "30", 5, "classic", {1, 1, 2, 3, 4, 5}},
      {kBishopSacrifice, "go depth 5", 0, 5000, "", "30", 5, "strong", {1, 2, 3, 4, 5}},
  };
  for (const char* style : {"classic", "strong"})
    for (int depth = 1; depth <= 6; depth++)
      cases.push_back({kBishopSacrifice, "go depth " + std::to_string(depth), 0, 5000, "", "30", depth, style});
  UciEngine uci;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position + " / " + c.go + " / " + c.style);
    // No table move of a case before.
    uci.answer("setoption name Style value " + c.style +
               "\nsetoption name Clear Hash\nsetoption name Move Overhead value " + c.option + "\nposition " +
               c.position);
    const auto start = Clock::now();
    const AnswerTime answer(uci.engine);
    const std::string text = uci.searchUntilBestMove(c.go);
    EXPECT_GE(msSince(start), c.shortestMs);
    EXPECT_LE(answer.ms(), c.longestMs);
    EXPECT_TRUE(legalIn(c.position, bestMoveOf(text))) << text;
    if (!c.notice.empty()) {
      EXPECT_EQ(text.substr(0, c.notice.size()), c.notice);
    }
    const std::vector<Info> infos = infoLines(text);
    ASSERT_FALSE(infos.empty()) << text;
    expectOrderlyInfo(infos);
    if (c.lastDepth > 0) {
      EXPECT_EQ(infos.back().depth, c.lastDepth) << text;
      EXPECT_TRUE(infos.back().full);
    }
    if (c.lastDepth >= 5) {
      EXPECT_GT(infos.back().selDepth, c.lastDepth) << text;
    }
    if (!c.depths.empty()) {
      std::vector<int> depths;
      for (const std::vector<Info>& iteration : iterationLines(infos)) depths.push_back(iteration.front().depth);
      EXPECT_EQ(depths, c.depths) << text;
    }
  }
  expectOnlyUciLines(uci.dialogue());
}

// The share of the table in use is read from the table, whichever thread
// stored its entries: after a search it is no more than its nodes could
// fill, and the same search again, on the entries the first one left, finds
// the table at least as full.
TEST(Uci, HashfullReadsTheSharedTableWithAnyNumberOfThreads) {
  constexpr long long kTableEntries = 2 * 524288;  // of both sides, at the 16 megabytes of the default
  struct Case {
    const char* style;
    const char* go;  // a search that fills a few per cent of the table
  };
  for (const Case& c : {Case{"classic", "go depth 9"}, Case{"strong", "go depth 12"}})
    for (const int threads : {1, 4}) {
      SCOPED_TRACE(std::string(c.style) + ", " + std::to_string(threads) + " threads");
      UciEngine uci;
      uci.answer(std::string("setoption name Style value ") + c.style + "\nsetoption name Threads value " +
                 std::to_string(threads) + "\nposition " + kBishopSacrifice);
      int hashfull[2] = {};
      for (int search = 0; search < 2; search++) {
        const std::string text = uci.searchUntilBestMove(c.go, 20000);
        const std::vector<Info> infos = infoLines(text);
        ASSERT_FALSE(infos.empty()) << text;
        expectOrderlyInfo(infos);
        const Info& last = infos.back();
        ASSERT_TRUE(last.full) << text;
        EXPECT_GT(last.hashfull, 0) << text;
        if (search == 0) {
          EXPECT_LE(last.hashfull, last.nodes * 1000 / kTableEntries + 40) << "fuller than the nodes could make it";
        }
        hashfull[search] = last.hashfull;
      }
      EXPECT_GE(hashfull[1], hashfull[0]) << "the entries of the first search are gone";
    }
}

// "isready" during an infinite search is answered at once, and the search goes on to greater depths.
TEST(Uci, IsreadyDuringAnInfiniteSearchLeavesItRunningUntilStop) {
  UciEngine uci;
  const size_t start = uci.engine.output().size();
  uci.engine.send("position startpos moves e2e4 e7e5\ngo infinite");
  ASSERT_TRUE(uci.engine.readUntil("info depth 6 seldepth"));
  const AnswerTime asked(uci.engine);
  uci.engine.send("isready");
  ASSERT_TRUE(uci.engine.readUntil("readyok\n"));
  EXPECT_LT(asked.ms(), 200);
  const std::vector<Info> before = infoLines(uci.engine.output().substr(start));
  ASSERT_TRUE(uci.engine.readUntil("info depth " + std::to_string(before.back().depth + 2) + " seldepth"));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(uci.engine.output().find("bestmove", start), std::string::npos) << "no best move before stop";
  const AnswerTime stopped(uci.engine);
  const std::string text = uci.searchUntilBestMove("stop");
  EXPECT_LT(stopped.ms(), 200);
  EXPECT_TRUE(legalIn("startpos moves e2e4 e7e5", bestMoveOf(text)));
  expectOrderlyInfo(infoLines(uci.engine.output().substr(start)));
  expectOnlyUciLines(uci.dialogue());
}

// A ponder or infinite search gives its move only when told: at "stop", or
// (ponder) within the clock's budget after "ponderhit"; a plain "go" is an infinite one.
TEST(Uci, PonderAndInfiniteSearchesMoveOnlyWhenTold) {
  struct Case {
    std::string position, go, end;
    int longestMs;  // from the end line to the best move
  };
  const Case cases[] = {
      {"startpos moves e2e4", "go ponder wtime 3000 btime 3000", "ponderhit", 800},
      {"startpos moves e2e4", "go ponder wtime 60000 btime 60000 winc 0 binc 0", "stop", 200},
      {"startpos moves e2e4 e7e5 g1f3", "go infinite", "stop", 200},
      {"startpos", "go", "stop", 200},
      {"fen " + kDropMate, "go ponder wtime 3000 btime 3000", "ponderhit", 800},  // a mate ends only at the end line
      {kFoolsMate, "go infinite", "stop", 200},                                   // no legal move
  };
  UciEngine uci;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position + " / " + c.go + " / " + c.end);
    const size_t start = uci.engine.output().size();
    uci.engine.send("position " + c.position + "\n" + c.go);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(uci.answer("").find("bestmove"), std::string::npos) << "no move before " << c.end;
    const AnswerTime told(uci.engine);
    uci.engine.send(c.end);
    const std::string text = uci.readBestMove(start);
    EXPECT_LE(told.ms(), c.longestMs);
    const std::string move = bestMoveOf(text);
    if (c.position == kFoolsMate)
      EXPECT_EQ(move, "0000");
    else
      EXPECT_TRUE(legalIn(c.position, move)) << text;
    expectOrderlyInfo(infoLines(text));
  }
  expectOnlyUciLines(uci.dialogue());
}

// An interface may send the end of a search right behind its start.
TEST(Uci, AnEndLineThatComesWithTheGoEndsTheSearch) {
  UciEngine uci;
  for (const std::string lines :
       {"go infinite\nstop", "go\nstop", "go ponder wtime 2000 btime 2000\nponderhit", "go infinite\nisready\nstop"}) {
    const AnswerTime answer(uci.engine);
    const std::string text = uci.searchUntilBestMove("position startpos moves e2e4\n" + lines);
    EXPECT_LE(answer.ms(), 800) << lines;
    EXPECT_TRUE(legalIn("startpos moves e2e4", bestMoveOf(text))) << lines << ": " << text;
  }
}

TEST(Uci, NoLegalMoveGivesTheNullMoveAtOnce) {
  UciEngine uci;
  const AnswerTime answer(uci.engine);
  EXPECT_EQ(bestMoveOf(uci.searchUntilBestMove("position " + kFoolsMate + "\ngo wtime 60000 btime 60000")), "0000");
  EXPECT_LT(answer.ms(), 500);
}

// Bughouse positions with pieces in both hands, as a partner's captures fill them.
TEST(Uci, BughousePlaysFromPositionsWithHoldings) {
  const std::string positions[] = {
      "fen r1bqkb1r/pppp1ppp/2n2n2/4p3/4P3/2N2N2/PPPP1PPP/R1BQKB1R[QRNPbpp] w KQkq - 4 4",
      "fen r1bqk2r/ppp2ppp/2n5/3pp3/1b1PP3/2N2N2/PPP2PPP/R1BQKB1R[NNPPqbb] b KQkq - 0 6",
  };
  UciEngine uci;
  EXPECT_EQ(uci.answer("setoption name UCI_Variant value bughouse\nucinewgame"), "");
  for (const std::string& position : positions) {
    SCOPED_TRACE(position);
    const std::string text = uci.searchUntilBestMove("position " + position + "\ngo movetime 300");
    EXPECT_TRUE(legalIn(position, bestMoveOf(text), false)) << text;
  }
  expectOnlyUciLines(uci.dialogue());
}

}  // namespace
