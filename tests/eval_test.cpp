#include "eval/eval.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "decision/bughouse.h"
#include "decision/engine.h"
#include "eval/weights.h"
#include "front/state.h"
#include "position/attacks.h"
#include "position/fen.h"
#include "search/control.h"
#include "support.h"
#include "support_playout.h"

namespace {

class EvalTest : public ::testing::Test {
 protected:
  void SetUp() override { useFreshEngine(1); }
  void play(const std::string& move) { makeMove(board, moveFromText(board, move)); }
  Board board;
};

// The same position with colours exchanged and the board turned over.
std::string mirrorFen(const std::string& fen) {
  std::istringstream in(fen);
  std::string placement, side, castling, ep;
  in >> placement >> side >> castling >> ep;
  // The hand follows the placement in the same word. It is split off first because the ranks are
  // about to be reversed and the hand must stay at the end; without a bracket, substr keeps the
  // whole placement.
  const size_t open = placement.find('[');
  std::string hand = open == std::string::npos ? "" : placement.substr(open);
  placement = placement.substr(0, open);
  std::vector<std::string> ranks;
  std::stringstream rankText(placement);
  for (std::string rank; std::getline(rankText, rank, '/');) ranks.push_back(rank);
  std::reverse(ranks.begin(), ranks.end());
  auto swapCase = [](std::string s) {
    // Digits, brackets and promotion marks have no case and pass through unchanged, so whole ranks
    // and hands can go through here: "[Pn]" becomes "[pN]".
    for (char& c : s) c = std::isupper(static_cast<unsigned char>(c)) ? char(std::tolower(c)) : char(std::toupper(c));
    return s;
  };
  std::string mirrored;
  for (const std::string& rank : ranks) {
    if (!mirrored.empty()) mirrored += '/';
    mirrored += swapCase(rank);
  }
  mirrored += swapCase(hand);
  mirrored += side == "w" ? " b " : " w ";
  mirrored += castling == "-" ? castling : swapCase(castling);
  // Reflects the rank digit and keeps the file: for e3, '1' + '8' - '3' gives '6', so the square
  // becomes e6.
  if (ep != "-") ep[1] = char('1' + '8' - ep[1]);
  mirrored += ' ';
  mirrored += ep;
  mirrored += " 0 1";
  return mirrored;
}

// Random positions with both kings, pieces of every kind and random hands;
// only those that load (the side not to move is not in check) are kept.
std::vector<std::string> randomPositions(int count) {
  std::mt19937 rng(20240611);
  std::vector<std::string> fens;
  Board scratch{};
  scratch.values = &engine().settings.values;
  while (int(fens.size()) < count) {
    char grid[8][8] = {};  // [rank][file]
    auto empty = [&](Square s) { return grid[rankOf(s)][fileOf(s)] == 0; };
    auto put = [&](Square s, char c) { grid[rankOf(s)][fileOf(s)] = c; };
    const Square whiteKing = Square(rng() % 64);
    Square blackKing;
    do blackKing = Square(rng() % 64);
    while (std::abs(fileOf(blackKing) - fileOf(whiteKing)) <= 1 &&
           std::abs(rankOf(blackKing) - rankOf(whiteKing)) <= 1);
    put(whiteKing, 'K');
    put(blackKing, 'k');
    for (int n = int(rng() % 28); n > 0; n--) {
      const Square s = Square(rng() % 64);
      const char piece = "PPPPRNBQ"[rng() % 8];
      if (!empty(s) || (piece == 'P' && (rankOf(s) == 0 || rankOf(s) == 7))) continue;
      put(s, rng() % 2 ? piece : char(std::tolower(piece)));
    }
    std::string fen;
    for (int rank = 7; rank >= 0; rank--) {
      int gap = 0;
      for (int file = 0; file < 8; file++) {
        if (!grid[rank][file]) {
          gap++;
          continue;
        }
        if (gap) fen += char('0' + gap);
        gap = 0;
        fen += grid[rank][file];
      }
      if (gap) fen += char('0' + gap);
      if (rank) fen += '/';
    }
    fen += '[';
    for (char piece : std::string("PRNBQprnbq"))
      for (int n = int(rng() % 7) - 4; n > 0; n--) fen += piece;
    fen += rng() % 2 ? "] w - - 0 1" : "] b - - 0 1";
    std::string error;
    if (loadFen(scratch, fen, &error)) fens.push_back(fen);
  }
  return fens;
}

// Opening and middlegame positions, some with pieces in hand.
const char* const kGamePositions[] = {
    "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R[] w KQkq - 0 1",
    "r1b1k2r/ppp2ppp/2n5/3qp3/1b6/2NP1N2/PPP2PPP/R1BQKB1R[Pn] w KQkq - 0 1",
    "r2q1rk1/ppp2ppp/2np1n2/2b1p1B1/2B1P1b1/2NP1N2/PPP2PPP/R2Q1RK1[] w - - 0 1",
    "r4rk1/ppp2p1p/3p1nB1/4p3/2B1P1b1/3P4/PPP2PPP/R2Q1RK1[NPbp] b - - 0 1",
    "2kr3r/pppq1ppp/2n5/3Np3/4P1b1/5N2/PPP2PPP/R2QKB1R[BNPpb] w KQ - 0 1",
    "r1bk3r/ppp2Bpp/2n5/3Np3/4P3/8/PPP2PPP/R3K2R[QNPPbnp] b KQ - 0 1",
};

// The king-danger scan as a plain sequence of steps, to check the
// branch-free form against.
int kingDangerBySteps(const Board& b, Color color) {
  const int k = b.kingSquare[color];
  int total = 0, relief = 0;
  for (int s = 0; s < 64; s++) {
    if (!(kingZone[color][k] & squareMask[s])) continue;
    const int enemy = b.attackCount[otherColor(color)][s], own = b.attackCount[color][s];
    const int d = enemy - own;
    const bool empty = b.squares[s] == kEmpty;
    if (d >= 0)
      total = total + total / 4 + d + (empty ? 2 : 1);
    else if (d == -1 && empty &&
             engine().settings.values.square[color][kKing][s] + 10 < engine().settings.values.square[color][kKing][k])
      total = total + total / 4 + 1;
    if (enemy == 0 && own > 1 && empty) relief += own;
  }
  return std::max(total - relief, 0) * engine().settings.weights.nkfactor;
}

TEST_F(EvalTest, InitialPositionIsZeroWhateverTheFactors) {
  struct Factors {
    int de, bc, nk;
  };
  for (const Factors f : {Factors{1, 3, 5}, Factors{2, 6, 9}, Factors{3, 9, 14}}) {
    for (bool crazyhouse : {true, false}) {
      initEngineTables(f.de);
      engine().settings.weights.bcfactor = f.bc;
      engine().settings.weights.nkfactor = f.nk;
      loadPosition(board, kInitialFen, crazyhouse);
      SCOPED_TRACE(testing::Message() << "defactor " << f.de << " crazyhouse " << crazyhouse);
      EXPECT_EQ(controlScore(board, engine().evalContext()), 0);
      EXPECT_EQ(kingDanger(board, kWhite, engine().evalContext()), 0);
      EXPECT_EQ(kingDanger(board, kBlack, engine().evalContext()), 0);
      EXPECT_EQ(eval(board, engine().evalContext()), 0);
    }
  }
}

// Lone white king on g1 and small changes around it, nkfactor 1. The scan
// runs f1 f2 f3 g1 g2 g3 h1 h2 h3; an empty scored square adds d + 2, an
// occupied one d + 1, each after a quarter of the running total.
TEST_F(EvalTest, KingDangerFollowsTheScan) {
  struct Case {
    const char* fen;
    Color color;
    int danger;
    const char* why;
  };
  const Case cases[] = {
      {"k7/8/8/8/8/8/8/6K1[] w - - 0 1", kWhite, 10, "f2 is a poor square: +1, f3 g1 g3 h3 unguarded"},
      {"k4r2/8/8/8/8/8/8/6K1[] w - - 0 1", kWhite, 20, "a rook on the f-file: f1 f2 f3 scored"},
      {"6k1/8/8/8/8/8/8/K4R2[] w - - 0 1", kBlack, 22, "the same mirrored: f6 comes first, so it compounds less"},
      {"k7/5R2/8/8/8/8/8/6K1[] b - - 0 1", kWhite, 3, "a guarding rook: relief 4 from f1 f2"},
      {"k7/5R1R/8/8/8/8/8/6K1[] b - - 0 1", kWhite, 0, "two guarding rooks: relief 8 exceeds total 6"},
      {"k4r2/8/8/8/8/8/8/6K1[] w - - 0 1", kBlack, 2, "a6 b6 unguarded, b8 guarded twice"},
  };
  engine().settings.weights.nkfactor = 1;
  for (const Case& c : cases) {
    loadPosition(board, c.fen);
    EXPECT_EQ(kingDanger(board, c.color, engine().evalContext()), c.danger) << c.fen << ": " << c.why;
  }
  engine().settings.weights.nkfactor = 7;
  loadPosition(board, cases[1].fen);
  EXPECT_EQ(kingDanger(board, kWhite, engine().evalContext()), 140);
}

TEST_F(EvalTest, KingDangerIsNeverNegativeAndMatchesTheStepwiseScan) {
  engine().settings.weights.nkfactor = 14;
  int positive = 0;
  for (const std::string& fen : randomPositions(3000)) {
    loadPosition(board, fen);
    for (Color color : kColors) {
      const int danger = kingDanger(board, color, engine().evalContext());
      ASSERT_GE(danger, 0) << fen;
      ASSERT_EQ(danger, kingDangerBySteps(board, color)) << fen << " colour " << color;
      positive += danger > 0;
    }
  }
  loadPosition(board, kInitialFen);
  randomPlayout(board, 7, 4000, 120, [&](Board& b, Move) {
    for (Color color : kColors) {
      const int danger = kingDanger(b, color, engine().evalContext());
      ASSERT_GE(danger, 0) << boardToFen(b);
      ASSERT_EQ(danger, kingDangerBySteps(b, color)) << boardToFen(b) << " colour " << color;
      positive += danger > 0;
    }
  });
  EXPECT_GT(positive, 3000);  // the positions do put kings in danger
}

// Factors from both ends of the ranges start-up draws them from, and between:
// what the score is for must hold whatever they are.
struct Factors {
  int de, bc, nk;
};
constexpr Factors kFactorRange[] = {{1, 3, 5}, {2, 6, 9}, {3, 9, 14}};

// Each pair differs in one thing that should favour the side to move in the
// first position: more material, a better placed piece, a safer king, or
// pieces in hand beside an exposed enemy king.
TEST_F(EvalTest, TheSideToMoveScoresHigherWhereItStandsBetter) {
  struct Case {
    const char* better;
    const char* worse;
    const char* why;
  };
  const Case cases[] = {
      {"k7/8/8/8/8/8/8/6KR[] w - - 0 1", "k7/8/8/8/8/8/8/6K1[] w - - 0 1", "a rook more on the board"},
      {"k7/8/8/8/8/8/8/6K1[R] w - - 0 1", "k7/8/8/8/8/8/8/6K1[] w - - 0 1", "a rook more in hand"},
      {"k4r2/8/8/8/8/8/8/6K1[] b - - 0 1", "k7/8/8/8/8/8/8/6K1[] b - - 0 1", "black to move, a rook more"},
      {"k7/8/8/8/8/8/8/6K1[] w - - 0 1", "k7/8/8/8/8/8/8/6K1[q] w - - 0 1", "a queen less in the opponent's hand"},
      {"k7/8/8/8/4N3/8/8/6K1[] w - - 0 1", "k7/8/8/8/8/8/8/N5K1[] w - - 0 1",
       "a knight in the centre, not in a corner"},
      {"6k1/8/8/8/8/8/5PPP/6K1[qr] w - - 0 1", "6k1/8/8/8/8/8/PPP5/6K1[qr] w - - 0 1",
       "its king behind its pawns while the opponent holds pieces to drop"},
      {"6k1/ppp5/8/8/8/8/5PPP/6K1[QR] w - - 0 1", "6k1/5ppp/8/8/8/8/5PPP/6K1[QR] w - - 0 1",
       "pieces in hand against an enemy king without its pawns"},
      {"6k1/5ppp/8/8/8/8/PPP5/6K1[qr] b - - 0 1", "6k1/ppp5/8/8/8/8/5PPP/6K1[qr] b - - 0 1",
       "black to move, holding pieces: its king sheltered and white's open, against the other way round"},
  };
  for (const Factors f : kFactorRange)
    for (bool crazyhouse : {true, false}) {
      initEngineTables(f.de);
      engine().settings.weights.bcfactor = f.bc;
      engine().settings.weights.nkfactor = f.nk;
      for (const Case& c : cases) {
        loadPosition(board, c.worse, crazyhouse);
        const int worse = eval(board, engine().evalContext());
        loadPosition(board, c.better, crazyhouse);
        EXPECT_GT(eval(board, engine().evalContext()), worse) << c.why << " (factors " << f.de << " " << f.bc << " "
                                                              << f.nk << (crazyhouse ? ", crazyhouse)" : ", bughouse)");
      }
    }
}

// Each weight scales its own term of the score: raised, it moves the score
// towards the side that term favours in the position, and that side only.
TEST_F(EvalTest, EachWeightMovesTheScoreTowardsTheSideItsTermFavours) {
  struct Case {
    const char* fen;
    const char* weight;
    int32_t* value;
    int32_t low, high;
    int direction;  // +1: the side to move gains as the weight grows, -1: it loses
    const char* why;
  };
  const Case cases[] = {
      {"k7/8/8/8/8/8/8/4Q1K1[] w - - 0 1", "qvalue", &engine().settings.values.piece[kQueen], 390, 600, +1,
       "a queen more"},
      {"k7/8/8/8/8/8/8/6K1[r] w - - 0 1", "rvalue", &engine().settings.values.piece[kRook], 200, 400, -1,
       "a rook in black's hand"},
      {"k7/8/8/8/8/8/8/6K1[r] b - - 0 1", "rvalue", &engine().settings.values.piece[kRook], 200, 400, +1,
       "black to move, its rook"},
      {"k7/8/8/8/4N3/8/8/6K1[] w - - 0 1", "bcfactor", &engine().settings.weights.bcfactor, 3, 9, +1,
       "a centralised knight controls the centre"},
      {"k7/8/8/8/4n3/8/8/6K1[] w - - 0 1", "bcfactor", &engine().settings.weights.bcfactor, 3, 9, -1,
       "the same knight black's"},
      {"k7/8/8/8/8/8/8/6K1[q] w - - 0 1", "nkfactor", &engine().settings.weights.nkfactor, 5, 14, -1,
       "black's queen in hand against white's lone king"},
      {"6k1/8/8/8/8/8/8/6K1[Q] b - - 0 1", "nkfactor", &engine().settings.weights.nkfactor, 5, 14, -1,
       "black to move, white's queen against its lone king"},
      {"6k1/8/8/8/4P3/8/8/6K1[] w - - 0 1", "defactor", &engine().settings.weights.defactor, 1, 3, +1,
       "a pawn in the centre, the kings alike"},
  };
  auto scoreWith = [&](const Case& c, int32_t value) {
    initEngineTables(2);
    engine().settings.weights.bcfactor = 6;
    engine().settings.weights.nkfactor = 9;
    if (c.value == &engine().settings.weights.defactor) initEngineTables(value);  // the tables are built with it
    *c.value = value;
    loadPosition(board, c.fen);  // material is counted with the piece values as they are now
    return eval(board, engine().evalContext());
  };
  for (const Case& c : cases) {
    const int low = scoreWith(c, c.low), high = scoreWith(c, c.high);
    EXPECT_EQ(high > low   ? 1
              : high < low ? -1
                           : 0,
              c.direction)
        << c.weight << " " << c.low << " -> " << c.high << ": " << low << " -> " << high << ", " << c.why;
  }
}

// A piece in hand weighs the danger to the king it can be dropped against:
// the same queen gains its owner more beside an exposed enemy king than
// beside a sheltered one, and costs the defender more when its own king is
// the exposed one.
TEST_F(EvalTest, APieceInHandWeighsTheDangerToTheEnemyKing) {
  auto gain = [&](const std::string& placement, const char* hand) {
    loadPosition(board, placement + "[] w - - 0 1");
    const int without = eval(board, engine().evalContext());
    loadPosition(board, placement + "[" + hand + "] w - - 0 1");
    return eval(board, engine().evalContext()) - without;
  };
  const std::string blackOpen = "6k1/ppp5/8/8/8/8/5PPP/6K1", blackSheltered = "6k1/5ppp/8/8/8/8/5PPP/6K1";
  const std::string whiteOpen = "6k1/5ppp/8/8/8/8/PPP5/6K1";
  for (const Factors f : kFactorRange) {
    initEngineTables(f.de);
    engine().settings.weights.bcfactor = f.bc;
    engine().settings.weights.nkfactor = f.nk;
    SCOPED_TRACE(testing::Message() << "factors " << f.de << " " << f.bc << " " << f.nk);
    EXPECT_GT(gain(blackOpen, "Q"), gain(blackSheltered, "Q")) << "white's queen against black's king";
    EXPECT_LT(gain(whiteOpen, "q"), gain(blackSheltered, "q")) << "black's queen against white's king";
    EXPECT_GT(gain(blackSheltered, "Q"), 0);
    EXPECT_LT(gain(blackSheltered, "q"), 0);
  }
}

TEST_F(EvalTest, FlippingTheSideToMoveNegates) {
  for (bool crazyhouse : {true, false})
    for (const std::string& fen : randomPositions(500)) {
      loadPosition(board, fen, crazyhouse);
      const int score = eval(board, engine().evalContext());
      setSideToMove(board, otherColor(board.sideToMove));
      EXPECT_EQ(eval(board, engine().evalContext()), -score) << fen;
    }
}

// The mirrored twin with the other side to move is the same situation for
// the side to move, apart from king danger: its scan runs up the board for
// both colours, so the two kings' zones are read in mirrored orders (see
// KingDangerFollowsTheScan). With king danger weighted 0 the scores agree.
TEST_F(EvalTest, MirroredTwinScoresTheSameForTheSideToMove) {
  std::vector<std::string> fens = randomPositions(500);
  fens.insert(fens.end(), std::begin(kGamePositions), std::end(kGamePositions));
  engine().settings.weights.nkfactor = 0;
  for (bool crazyhouse : {true, false})
    for (const std::string& fen : fens) {
      loadPosition(board, fen, crazyhouse);
      const int score = eval(board, engine().evalContext());
      const int control = controlScore(board, engine().evalContext()),
                penalty = handPenalty(board, engine().evalContext());
      const int whiteHand = handMultiplier(board, kWhite), blackHand = handMultiplier(board, kBlack);
      loadPosition(board, mirrorFen(fen), crazyhouse);
      SCOPED_TRACE(mirrorFen(fen));
      EXPECT_EQ(eval(board, engine().evalContext()), score);
      EXPECT_EQ(controlScore(board, engine().evalContext()), -control);
      EXPECT_EQ(handPenalty(board, engine().evalContext()), -penalty);
      EXPECT_EQ(handMultiplier(board, kBlack), whiteHand);
      EXPECT_EQ(handMultiplier(board, kWhite), blackHand);
    }
}

TEST_F(EvalTest, HandMultiplierGrowsWithMaterialInHand) {
  struct Case {
    const char* hand;
    int white, black;
  };
  // The division drops the remainder before 2 is added: 785 / 80 is 9, giving 11. Five queens,
  // 1950, would give 26 and are held at 12.
  const Case cases[] = {
      {"", 2, 2},       {"QRp", 9, 3},  // 590 / 80 + 2; 100 / 80 + 2
      {"QRBr", 11, 4},                  // 785: still below the cap
      {"RRRRq", 12, 6},                 // 800 reaches the cap
      {"QQQQQ", 12, 2},                 // far beyond it
  };
  for (const Case& c : cases) {
    loadPosition(board, std::string("4k3/8/8/8/8/8/8/4K3[") + c.hand + "] w - - 0 1");
    EXPECT_EQ(handMultiplier(board, kWhite), c.white) << c.hand;
    EXPECT_EQ(handMultiplier(board, kBlack), c.black) << c.hand;
  }
}

TEST_F(EvalTest, BughouseHandPenaltyCountsMissingTypes) {
  const std::string withKnight = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[N] w KQkq - 0 1";
  loadPosition(board, withKnight, false);
  EXPECT_EQ(handPenalty(board, engine().evalContext()), 492 - 300);
  const int bughouseScore = eval(board, engine().evalContext());
  EXPECT_EQ(missingHandValue(board, engine().evalContext()), 492);  // black, not to move, lacks rook, knight and pawn
  setSideToMove(board, kBlack);
  EXPECT_EQ(missingHandValue(board, engine().evalContext()), 300);  // white lacks rook and pawn

  loadPosition(board, withKnight, true);
  EXPECT_EQ(handPenalty(board, engine().evalContext()), 0);
  EXPECT_EQ(missingHandValue(board, engine().evalContext()), 0);
  EXPECT_EQ(bughouseScore - eval(board, engine().evalContext()), 192);

  loadPosition(board, kInitialFen, false);
  EXPECT_EQ(handPenalty(board, engine().evalContext()), 0);
  EXPECT_EQ(missingHandValue(board, engine().evalContext()), 100 + 192 + 200);

  for (int32_t HandsOutlook::*flag : {&HandsOutlook::partnerSitting, &HandsOutlook::partnerSaidGo}) {
    loadPosition(board, withKnight, false);
    HandsOutlook talk;
    talk.*flag = 1;
    EvalContext context = engine().evalContext();
    context.hands = &talk;
    EXPECT_EQ(handPenalty(board, context), 0);
    EXPECT_EQ(missingHandValue(board, context), 0);
  }
}

// The breakdown shows what the score is made of, from the engine's side: its
// five terms add up to the engine's score (crazyhouse has no hand penalty),
// they change sign with the engine's colour, and the danger to the engine's
// own king is a cost, the danger to the other king a gain.
TEST_F(EvalTest, TheBreakdownShowsTheTermsOfTheScoreFromTheEnginesSide) {
  char text[kEvalBreakdownSize];
  loadPosition(board, kInitialFen);
  evalBreakdown(board, board.sideToMove, text, ::engine().evalContext());
  EXPECT_STREQ(text, "(M: +0 D: +0 C: +0 KW: +0 KB: +0 )");

  std::vector<std::string> fens = randomPositions(300);
  fens.insert(fens.end(), std::begin(kGamePositions), std::end(kGamePositions));
  engine().settings.weights.bcfactor = 7;
  engine().settings.weights.nkfactor = 11;
  int dangerShown = 0;
  for (const std::string& fen : fens) {
    loadPosition(board, fen);
    int terms[2][5];  // by engine colour: M D C KW KB
    for (Color engine : kColors) {
      evalBreakdown(board, engine, text, ::engine().evalContext());
      if (std::string(text) == "#") break;  // a mated side
      int* t = terms[engine];
      char end = 0;
      ASSERT_EQ(std::sscanf(text, "(M: %d D: %d C: %d KW: %d KB: %d %c", &t[0], &t[1], &t[2], &t[3], &t[4], &end), 6)
          << text;
      EXPECT_EQ(end, ')') << text;
      const int engineScore =
          board.sideToMove == engine ? eval(board, ::engine().evalContext()) : -eval(board, ::engine().evalContext());
      EXPECT_EQ(t[0] + t[1] + t[2] + t[3] + t[4], engineScore) << fen << " engine " << engine << ": " << text;
    }
    if (std::string(text) == "#") continue;
    for (int i = 0; i < 5; i++) EXPECT_EQ(terms[kBlack][i], -terms[kWhite][i]) << fen << " term " << i;
    EXPECT_LE(terms[kWhite][3], 0) << fen << ": the danger to white's own king";
    EXPECT_GE(terms[kWhite][4], 0) << fen << ": the danger to black's king";
    dangerShown += terms[kWhite][3] < 0 && terms[kWhite][4] > 0;
  }
  EXPECT_GT(dangerShown, 10) << "too few positions with both kings in danger to tell them apart";
}

TEST_F(EvalTest, BreakdownOfAMatedSideIsHash) {
  char text[kEvalBreakdownSize];
  loadPosition(board, "6rk/5Npp/8/8/8/8/8/K7[q] b - - 0 1");  // smothered: no drop helps
  evalBreakdown(board, board.sideToMove, text, ::engine().evalContext());
  EXPECT_STREQ(text, "#");
}

// Quiet moves and drops are judged after they are made; the capture gain
// the mover had before its move sets the bar for what counts as a threat.
TEST_F(EvalTest, MoveCreatesThreat) {
  struct Case {
    const char* fen;
    const char* move;
    int bestGain;
    int threat;
    const char* why;
  };
  const Case cases[] = {
      {"4k3/8/8/3p4/4P3/8/8/4K3[] w - - 0 1", "e4d5", 0, 1, "a capture"},
      {"4k3/8/8/8/1r6/8/8/N3K3[] w - - 0 1", "a1c2", 0, 1, "attacks a loose rook"},
      {"4k3/8/8/8/1r6/8/8/N3K3[] w - - 0 1", "a1c2", 200, 0, "a better capture was already there"},
      {"1r2k3/8/8/8/1r6/8/8/N3K3[] w - - 0 1", "a1c2", 0, 0, "the rook is guarded and worth less than knight + 20"},
      {"1r2k3/8/8/8/1q6/8/8/N6K[] w - - 0 1", "a1c2", 0, 1, "a guarded queen is still worth more than the knight"},
      {"4k3/8/8/8/1q6/2r5/8/4K3[N] w - - 0 1", "N@c2", 0, 0, "the drop square is attacked more than guarded"},
      {"4k3/8/8/8/1q6/8/8/7K[N] w - - 0 1", "N@c2", 0, 1, "a dropped knight hits the loose queen"},
      {"4k3/8/1r6/8/8/8/8/Q3K3[] w - - 0 1", "a1a5", 0, 1, "the queen attacks a loose rook from a safe square"},
      {"4k3/8/1r6/8/8/3Q4/8/R3K3[] w - - 0 1", "d3a6", 0, 0, "a queen on an attacked square, even when guarded"},
  };
  for (const Case& c : cases) {
    loadPosition(board, c.fen);
    const Move move = moveFromText(board, c.move);
    makeMove(board, move);
    EXPECT_EQ(moveCreatesThreat(board, toSquare(move), c.bestGain), c.threat)
        << c.fen << " " << c.move << ": " << c.why;
  }
}

// Black's move threatens a white piece; white answers it.
TEST_F(EvalTest, MoveAnswersThreat) {
  struct Case {
    const char* fen;
    const char* threat;
    const char* answer;
    int answers;
    const char* why;
  };
  // A new guard has to be worth more than the attacked piece + 20: for a pawn that is 120, which a
  // knight at 192 passes and a pawn at 100 does not.
  const Case cases[] = {
      {"4k3/8/3p4/8/4N3/8/8/4K3[] b - - 0 1", "d6d5", "e4c3", 1, "the attacked knight steps away"},
      {"4k3/4p1p1/3p4/8/4N3/8/8/4K3[] b - - 0 1", "d6d5", "e4f6", 0, "it steps onto a square guarded twice"},
      {"4k1n1/8/8/8/4P3/8/8/3QK3[] b - - 0 1", "g8f6", "d1d3", 1, "the attacked pawn gets a guard"},
      {"4k1n1/8/8/8/4P3/8/8/3QK3[] b - - 0 1", "g8f6", "d1d5", 0, "the guard stands where the knight hits it"},
      {"4k1n1/8/8/8/4P3/5P2/8/3QK3[] b - - 0 1", "g8f6", "d1d3", 0, "the pawn had a guard already"},
      {"4k1n1/8/8/8/4P3/8/8/4K3[N] b - - 0 1", "g8f6", "N@c3", 1, "a dropped guard"},
      {"4k1n1/8/8/8/4P3/8/8/4K3[P] b - - 0 1", "g8f6", "P@d3", 0,
       "a dropped pawn is not worth more than the pawn + 20"},
      {"4k1n1/8/8/8/4P3/8/8/4K3[N] b - - 0 1", "g8f6", "N@b1", 0, "the drop guards nothing that was threatened"},
  };
  for (const Case& c : cases) {
    loadPosition(board, c.fen);
    play(c.threat);
    const Move answer = moveFromText(board, c.answer);
    makeMove(board, answer);
    // Only the answer's squares are passed in, so Black's threatening move must be found from the
    // board; both moves have to be played on it first.
    EXPECT_EQ(moveAnswersThreat(board, fromSquare(answer), toSquare(answer)), c.answers)
        << c.fen << " " << c.threat << " " << c.answer << ": " << c.why;
  }
}

// Black captures on d5, white replies.
TEST_F(EvalTest, RecaptureExtendsAndStaticScoreUsable) {
  struct Case {
    const char* fen;
    const char* first;
    const char* reply;
    bool replyInCheck;
    int extends, usable;
    const char* why;
  };
  const Case cases[] = {
      {"4k3/8/5n2/3P4/2P5/8/8/4K3[] b - - 0 1", "f6d5", "c4d5", false, 1, 0,
       "a lone recapture; the knight that took a pawn is worth more than the pawn + 50"},
      {"4k3/8/4p3/3N4/2P5/8/8/4K3[] b - - 0 1", "e6d5", "c4d5", false, 1, 1, "a pawn that took a knight"},
      {"4k3/8/4p3/3N4/2P1P3/8/8/4K3[] b - - 0 1", "e6d5", "c4d5", false, 0, 1, "d5 stays guarded by e4"},
      {"4k3/8/4p3/3N4/2P1P3/8/8/4K3[] b - - 0 1", "e6d5", "c4d5", true, 1, 1, "guarded, but out of check"},
      {"4k3/8/4p3/3N4/2P1P3/8/8/4K3[] b - - 0 1", "e6d5", "e1e2", false, 0, 1, "no recapture"},
      {"4k3/8/4p3/1p1N4/2P1P3/8/8/4K3[] b - - 0 1", "e6d5", "c4b5", false, 0, 1, "a capture on another square"},
      {"4k3/8/8/3N4/8/8/8/4K3[p] b - - 0 1", "P@c6", "d5c7", false, 0, 1, "quiet moves"},
  };
  for (const Case& c : cases) {
    loadPosition(board, c.fen);
    play(c.first);
    play(c.reply);
    const std::string label = std::string(c.fen) + " " + c.first + " " + c.reply + ": " + c.why;
    EXPECT_EQ(recaptureExtends(board, c.replyInCheck), c.extends) << label;
    EXPECT_EQ(staticScoreUsable(board), c.usable) << label;
  }
}

}  // namespace
