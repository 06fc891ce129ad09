/*
 * Checks, inside the test process, the table of searched positions and the table of learned scores
 * that sit side by side in engine().table. The tests allocate both, store and probe single
 * positions under chosen keys, and then play a whole game and let the engine learn from its
 * result. They all share the one global engine, so the fixtures first reset it and allocate tables
 * of the default size. The age counter decides much of what a store may replace, so tests set it
 * by hand where it matters.
 */
#include "search/trans.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <bit>
#include <climits>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "decision/engine.h"
#include "decision/gamerecord.h"
#include "front/startup.h"
#include "front/state.h"
#include "position/makemove.h"
#include "search/records.h"
#include "support.h"

namespace {

// Both sides' tables together: 524288 slots of 16 bytes make 8388608 bytes a side, twice that in
// all.
constexpr uint64_t kDefaultBytes = 16777216;
const Move kFirstMove = makeMoveWord(kB5, kD5, kPawn);
const Move kSecondMove = makeMoveWord(kA7, kC6, kKnight);

// Captures cannot be nested, so the action must not call this function itself; it hands back
// results through the variables it captures.
std::string outputOf(const std::function<void()>& action) {
  testing::internal::CaptureStdout();
  action();
  return testing::internal::GetCapturedStdout();
}

// A failed ASSERT leaves only this function: the failure is recorded, but the caller runs on.
void allocDefaultTables() {
  int result = -1;
  outputOf([&] { result = allocTables(engine().table, kDefaultBytes); });
  ASSERT_EQ(result, 0);
}

TEST(TransAllocation, SizesAndMessages) {
  struct Case {
    uint64_t bytes;
    int result;
    uint32_t entries;
    const char* message;
  };
  const char* const kTooSmall = "The transposition table size must be > 16777216 bytes\n";
  // The size covers both sides and is rounded down to a power of two: 48 MiB gives 32 MiB, which
  // is 1048576 slots of 16 bytes a side, and one byte less than 32 MiB gives 16 MiB. The learn
  // table keeps its size throughout.
  const Case cases[] = {
      {kDefaultBytes, 0, 524288, "Created 16777216 byte transposition table and 4194304 byte learn table.\n\n"},
      {48 * 1048576ULL, 0, 1048576, "Created 33554432 byte transposition table and 4194304 byte learn table.\n\n"},
      {32 * 1048576ULL - 1, 0, 524288, "Created 16777216 byte transposition table and 4194304 byte learn table.\n\n"},
      {8 * 1048576ULL, -1, 0, kTooSmall},
      {kDefaultBytes - 1, -1, 0, kTooSmall},
      {0, -1, 0, kTooSmall},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    int result = 99;
    EXPECT_EQ(outputOf([&] { result = allocTables(engine().table, c.bytes); }), c.message);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(engine().table.entries, c.entries);
    // The rows run on top of each other, so the first refusal meets the tables of the row before
    // it and must leave null pointers and a count of 0.
    for (int side = 0; side < 2; side++) {
      EXPECT_EQ(engine().table.slots[side] != nullptr, c.result == 0);
      EXPECT_NE(engine().table.learn[side], nullptr);  // kept whatever became of the transposition table
    }
  }
  // The last row leaves no transposition table, so one is made again for whatever test runs next.
  allocDefaultTables();
}

TEST(TransAllocation, AbsurdSizesFailWithoutCrashing) {
  allocDefaultTables();
  // The last size below is twice the largest power of two within this memory. With 24 GiB that is
  // 32 GiB, or 16 GiB a side: either table alone is smaller than the memory, both together are
  // larger.
  const uint64_t memory = uint64_t(sysconf(_SC_PHYS_PAGES)) * uint64_t(sysconf(_SC_PAGESIZE));
  // 2^36 bytes are 2^35 a side, or 2^31 slots, the largest power of two a 32-bit count can hold;
  // 2^40 bytes would need 2^35 slots a side. A machine with more memory than 2^36 bytes might be
  // granted the former, so the test is skipped there.
  if (memory > (uint64_t(1) << 36)) GTEST_SKIP() << "this machine could hold the largest tables";
  // A negative "hash" argument times 1048576, sizes whose entry count overflows
  // 32 bits, the largest indexable tables, and tables that could each be granted
  // but together would not fit.
  for (uint64_t bytes :
       {UINT64_MAX, uint64_t(-5) * 1048576, uint64_t(1) << 40, uint64_t(1) << 36, 2 * std::bit_floor(memory)}) {
    SCOPED_TRACE(bytes);
    int result = 99;
    EXPECT_EQ(outputOf([&] { result = allocTables(engine().table, bytes); }),
              "Not enough memory to make the transposition tables\n");
    EXPECT_EQ(result, -1);
    EXPECT_EQ(engine().table.entries, 0u);
    for (int side = 0; side < 2; side++) {
      EXPECT_EQ(engine().table.slots[side], nullptr);
      EXPECT_NE(engine().table.learn[side], nullptr);
    }
  }
  allocDefaultTables();
}

// What was learned survives every new transposition table, of any size,
// and a failed allocation too.
TEST(TransAllocation, EveryAllocationZeroesTheTranspositionTableAndKeepsTheLearnTable) {
  useFreshEngine();
  allocDefaultTables();
  // A marker entry with recognisable values in the score and both check fields, looked for after
  // every allocation.
  engine().table.learn[1][77] = LearnEntry{0, 500, 1, 2, {}};
  for (uint64_t bytes : {kDefaultBytes, uint64_t(32) * 1048576, uint64_t(8) * 1048576, kDefaultBytes}) {
    SCOPED_TRACE(bytes);
    // Dirties a slot so that the zero found later must come from the new allocation. The pointer
    // is null after the 8 MiB request fails, so the last round also shows an allocation that
    // follows a failure.
    if (engine().table.slots[0]) engine().table.slots[0][5].words[1] = 9;
    outputOf([&] { allocTables(engine().table, bytes); });
    EXPECT_EQ(engine().table.learn[1][77].score, 500);
    EXPECT_EQ(engine().table.learn[1][77].checkLow, 1u);
    EXPECT_EQ(engine().table.learn[1][77].checkHigh, 2u);
    if (engine().table.slots[0]) {
      EXPECT_EQ(engine().table.slots[0][5].words[1], 0u);
    }
  }
}

// The probes and stores read only the side to move and the key.
Board probeBoard;

// Every test starts with empty default tables at age 3. The age must not be 0, because zeroed
// slots carry age 0 and a first store would then not count as a fill.
class TransTest : public ::testing::Test {
 protected:
  void SetUp() override {
    useFreshEngine();
    allocDefaultTables();
    engine().table.marks.ageCounter = 3;
  }

  // Stores as the searches do, counting the slots filled.
  void store(const Board& board, int depth, Move move, int score, int alpha, int beta) {
    // storeTrans adds to the count when it takes over a slot of another age, and not when it meets
    // an entry of the current age.
    fills += storeTrans(engine().table, board, depth, move, score, alpha, beta);
  }
  int fills = 0;

  // Returns the one shared board, so a later call changes what an earlier reference shows; a test
  // may hold on to a reference only while it asks for no other position. Fields other than these
  // two keep their values between calls.
  static const Board& at(Color side, HashKey key) {
    probeBoard.sideToMove = side;
    probeBoard.hashKey = key;
    return probeBoard;
  }
};

TEST_F(TransTest, StoreTakesBoundAndDepthFromTheWindow) {
  struct Case {
    int score, alpha, beta;
    int bound, depth;
  };
  // A score at or above beta is a lower bound, one at or below alpha an upper bound, and one
  // between them exact. From 20000 on either side it counts as a mate, held as exact with depth
  // 128, if it fails in its own direction. So -25000 against a beta of -29000, a loss that fails
  // high, stays a lower bound of depth 8.
  const Case cases[] = {
      {150, 0, 100, kBoundLower, 8},
      {100, 0, 100, kBoundLower, 8},
      {50, 0, 100, kBoundExact, 8},
      {0, 0, 100, kBoundUpper, 8},
      {-300, 0, 100, kBoundUpper, 8},
      {19999, 0, 100, kBoundLower, 8},
      {-19999, 0, 100, kBoundUpper, 8},
      {25000, 0, 100, kBoundExact, 128},
      {20000, 0, 100, kBoundExact, 128},
      {-25000, 0, 100, kBoundExact, 128},
      {-20000, 0, 100, kBoundExact, 128},
      // Only a mate in the direction of the failure is held as exact.
      {-25000, -30000, -29000, kBoundLower, 8},
      {25000, 26000, 27000, kBoundUpper, 8},
  };
  HashKey key = 0x5000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.score);
    // The step changes the key's low bits by one each time, so every case gets a slot of its own
    // and each store counts as a fill.
    const Board& board = at(kBlack, key += 0x10000100001ULL);
    store(board, 8, kFirstMove, c.score, c.alpha, c.beta);
    const std::optional<TransEntry> entry = probeTrans(engine().table, board);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entryBound(*entry), c.bound);
    EXPECT_EQ(entry->depth, c.depth);
    EXPECT_EQ(entry->score, c.score);
    EXPECT_EQ(entryAge(*entry), 3);
    EXPECT_EQ(entry->move, kFirstMove);
  }
  EXPECT_EQ(fills, int(std::size(cases)));  // the zeroed table's entries are of age 0
}

TEST_F(TransTest, WithinOneAgeADeeperEntryYieldsOnlyToExactAndMateScores) {
  struct Case {
    const char* challenger;
    bool oldExact;  // the depth-12 entry is exact (score 50) instead of a lower bound (score 300)
    int depth, score;
    bool replaces;
  };
  // The first entry comes from the window 0 to 100, the challenger from 100 to 200: there 50 is an
  // upper bound, 250 a lower bound and 150 exact. The mate of 25000 still loses to the exact
  // entry, so the depth compared is the 8 that was searched, not the 128 a mate is stored with.
  const Case cases[] = {
      {"shallower upper bound", false, 8, 50, false},
      {"shallower lower bound", false, 8, 250, false},
      {"shallower exact score", false, 8, 150, true},
      {"shallower mate failing high", false, 8, 20000, true},
      {"shallower mate failing low", false, 8, -20000, true},
      {"bound of equal depth", false, 12, 50, false},
      {"deeper bound", false, 16, 50, true},
      {"shallower exact against exact", true, 8, 150, false},
      {"shallower mate against exact", true, 8, 25000, false},
      {"deeper bound against exact", true, 13, 50, true},
  };
  HashKey key = 0x77;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.challenger);
    const Board& board = at(kWhite, key += 0x3000000000001ULL);
    store(board, 12, kFirstMove, c.oldExact ? 50 : 300, 0, 100);
    store(board, c.depth, kSecondMove, c.score, 100, 200);
    const std::optional<TransEntry> entry = probeTrans(engine().table, board);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->move, c.replaces ? kSecondMove : kFirstMove);
    EXPECT_EQ(entry->score, c.replaces ? c.score : c.oldExact ? 50 : 300);
  }
}

TEST_F(TransTest, AnEntryOfAnotherAgeIsAlwaysReplacedAndCountsAsAFill) {
  const Board& board = at(kWhite, 0x0BADC0FFEE0DDF00ULL);
  store(board, 40, kFirstMove, 50, 0, 100);
  // Drops the fill of the first store, so that only the replacement is counted.
  fills = 0;
  engine().table.marks.ageCounter = 4;
  store(board, 4, kSecondMove, 0, 100, 200);
  EXPECT_EQ(fills, 1);
  const std::optional<TransEntry> entry = probeTrans(engine().table, board);
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->move, kSecondMove);
  EXPECT_EQ(entry->depth, 4);
  EXPECT_EQ(entryBound(*entry), kBoundUpper);
  EXPECT_EQ(entryAge(*entry), 4);
  // Depth 2 against 4 within one age, and only a bound: the entry stays and the count does not
  // move.
  store(board, 2, kFirstMove, 0, 100, 200);  // now of the current age
  EXPECT_EQ(fills, 1);
  EXPECT_EQ(probeTrans(engine().table, board)->move, kSecondMove);
}

TEST_F(TransTest, AProbeMakesAnEntryOfAnotherAgeCurrent) {
  const Board& board = at(kBlack, 0xFEEDFACE12345678ULL);
  store(board, 12, kFirstMove, 300, 0, 100);
  engine().table.marks.ageCounter = 4;
  const std::optional<TransEntry> entry = probeTrans(engine().table, board);
  ASSERT_TRUE(entry);
  EXPECT_EQ(entryAge(*entry), 4);
  fills = 0;
  // Had the probe left the entry at age 3, this shallower bound would have replaced it and counted
  // as a fill.
  store(board, 8, kSecondMove, 50, 100, 200);
  EXPECT_EQ(fills, 0);
  EXPECT_EQ(entry->move, kFirstMove);
}

TEST_F(TransTest, AProbeNeedsTheSideToMoveAndAll48CheckBits) {
  const HashKey key = 0x123456789ABCDEF0ULL;
  store(at(kWhite, key), 8, kFirstMove, 50, 0, 100);
  EXPECT_TRUE(probeTrans(engine().table, at(kWhite, key)));
  EXPECT_FALSE(probeTrans(engine().table, at(kBlack, key)));
  // Bits 0-18 choose the slot in a 524288-entry table; these keep the slot.
  for (int bit : {19, 31, 32, 47, 48, 63}) {
    // Bit 19 is the lowest above the slot index and 63 the highest of the key; 31 and 32, and 47
    // and 48, lie on either side of a 16-bit border, where a shift or cast of the wrong width
    // would lose a bit.
    SCOPED_TRACE(bit);
    EXPECT_FALSE(probeTrans(engine().table, at(kWhite, key ^ (HashKey(1) << bit))));
  }
}

TEST_F(TransTest, StoringNoMoveKeepsTheOldMoveMarkedAsNone) {
  const Board& board = at(kWhite, 0xABCDEF0123456789ULL);
  // The depths rise from 4 to 16 so that each store is taken. A store without a move must keep the
  // old move's bits and add the kNoMove mark; stray bits beside the mark, as in the third store,
  // are dropped, and a real move clears the mark.
  store(board, 4, kFirstMove, 50, 0, 100);
  store(board, 8, kNoMove, 60, 0, 100);
  EXPECT_EQ(probeTrans(engine().table, board)->move, kFirstMove | kNoMove);
  store(board, 12, Move(kNoMove | 0x12345), 70, 0, 100);
  EXPECT_EQ(probeTrans(engine().table, board)->move, kFirstMove | kNoMove);
  store(board, 16, kSecondMove, 80, 0, 100);
  EXPECT_EQ(probeTrans(engine().table, board)->move, kSecondMove);
}

TEST_F(TransTest, AfterClearTransEveryProbeMissesAndEveryStoreFills) {
  engine().table.marks.ageCounter = 0;
  // The multiplier leaves 1 when divided by 4 and the increment is odd, so the low 19 bits run
  // through all 524288 values before one repeats. The 200 keys therefore fall in different slots,
  // and no store below meets an entry made in the same loop.
  std::vector<HashKey> keys;
  for (HashKey key = 0x9E3779B97F4A7C15ULL; keys.size() < 200;
       key = key * 6364136223846793005ULL + 1442695040888963407ULL)
    keys.push_back(key);
  for (size_t i = 0; i < keys.size(); i++) store(at(Color(i % 2), keys[i]), 8, kFirstMove, 50, 0, 100);
  clearTrans(engine().table);
  fills = 0;
  for (size_t i = 0; i < keys.size(); i++) {
    EXPECT_FALSE(probeTrans(engine().table, at(Color(i % 2), keys[i])));
    // Depth 0 against the old depth 8: only the changed age lets this store in. Age 0 is the edge
    // case, as one step back from it wraps round to 7.
    store(at(Color(i % 2), keys[i]), 0, kSecondMove, 10, 0, 100);
  }
  EXPECT_EQ(fills, int(keys.size()));  // every entry was left one age back, at 7
  EXPECT_EQ(probeTrans(engine().table, at(kBlack, keys[1]))->move, kSecondMove);
}

TEST_F(TransTest, LearnBonusIsTheLearnedScoreOverTen) {
  struct Case {
    int learning, crazyhouse, score, bonus;
  };
  const Case cases[] = {{1, 1, -7, 0},     {1, 1, -25, -2}, {1, 1, 25, 2},
                        {1, 1, 1234, 123}, {0, 1, 250, 0},  {1, 0, 250, 0}};
  const HashKey key = 0x42424242DEADBEEFULL;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.score);
    engine().settings.search.learning = c.learning;
    probeBoard.crazyhouse = c.crazyhouse;
    // The low bits of the key choose the slot. Bits 16 to 47 and 48 to 63 are kept in the entry to
    // tell positions that share a slot apart.
    engine().table.learn[1][key & (kLearnEntries - 1)] =
        LearnEntry{0, int16_t(c.score), uint32_t(key >> 16), uint16_t(key >> 48), {}};
    EXPECT_EQ(learnBonus(engine().table, at(kBlack, key), engine().settings.search.learning), c.bonus);
  }
  // The last case turned crazyhouse off. Both switches must be on here, or the zeros below would
  // come from them and not from the wrong side or key.
  engine().settings.search.learning = 1;
  probeBoard.crazyhouse = 1;
  EXPECT_EQ(learnBonus(engine().table, at(kWhite, key), engine().settings.search.learning),
            0);  // the other side's table
  EXPECT_EQ(learnBonus(engine().table, at(kBlack, key ^ (HashKey(1) << 40)), engine().settings.search.learning),
            0);  // same slot, another position
}

// A crazyhouse game of 44 plies in which no position repeats.
const char* const kGameMoves[] = {"a2a3", "a7a6", "b2b3", "b7b6", "c2c3", "c7c6", "d2d3", "d7d6", "e2e3",
                                  "e7e6", "f2f3", "f7f6", "g2g3", "g7g6", "h2h3", "h7h6", "a3a4", "a6a5",
                                  "b3b4", "b6b5", "c3c4", "c6c5", "d3d4", "d6d5", "e3e4", "e6e5", "f3f4",
                                  "f6f5", "g3g4", "g6g5", "h3h4", "h6h5", "b1c3", "b8c6", "g1f3", "g8f6",
                                  "a1a2", "a8a7", "a2a3", "a7a6", "h1h2", "h8h7", "h2h3", "h7h6"};
// The ply count starts at 1, so 44 moves end at 45.
constexpr int kFinalPly = 45;
// Lies outside the 16-bit range of a learned score, so no real score can be taken for it.
constexpr int kNotLearned = INT_MIN;

// Plays one fixed game, records the key at every ply and then reads the learn table back by ply. A
// test calls startCase() first in each case and sets its own marks and settings after it, since
// startCase() resets the game and the variant.
class LearnWalkTest : public ::testing::Test {
 protected:
  void SetUp() override { useFreshEngine(); }

  // Fresh tables and the whole game played on engine().game.board.
  void startCase() {
    allocDefaultTables();
    emptyLearnTable();
    resetGame(engine());
    setVariant(engine().game.board, true);
    // A placeholder for ply 0, so that the index into keys is the ply itself.
    keys.assign(1, 0);
    for (const char* text : kGameMoves) {
      // The key is taken before the move is made: keys[1] is the starting position, and the one
      // after the last move is added below the loop.
      keys.push_back(engine().game.board.hashKey);
      makeMove(engine().game.board, moveFromText(engine().game.board, text));
    }
    keys.push_back(engine().game.board.hashKey);
    ASSERT_EQ(engine().game.board.ply, kFinalPly);
    // An entry of some other game, in a slot this game does not use.
    for (otherSlot = 0; usedSlot(otherSlot); otherSlot++) {
    }
    engine().table.learn[kWhite][otherSlot] = LearnEntry{0, 250, 0x1234, 0x56, {}};
  }

  bool usedSlot(uint32_t slot) const {
    for (HashKey key : keys)
      if ((key & (kLearnEntries - 1)) == slot) return true;
    return false;
  }
  // White is to move at odd plies of this game.
  int learnedScore(int ply) const {
    // Odd plies give index 0, white, and even plies 1, black. The check bits must match too, or an
    // entry of another position in the same slot would be read as this one's.
    const LearnEntry& entry = engine().table.learn[(ply + 1) % 2][keys[ply] & (kLearnEntries - 1)];
    const bool matches = entry.checkLow == uint32_t(keys[ply] >> 16) && entry.checkHigh == uint16_t(keys[ply] >> 48);
    return matches ? entry.score : kNotLearned;
  }
  void expectBackAtTheStart() const {
    EXPECT_EQ(engine().game.board.ply, 1);
    EXPECT_EQ(engine().game.board.hashKey, keys[1]);
  }

  std::vector<HashKey> keys;  // keys[ply]
  uint32_t otherSlot = 0;
};

TEST_F(LearnWalkTest, LearnsTheOpponentsPositionsUpToTheJudgedPly) {
  struct Case {
    const char* name;
    int learnPly;
    Color engineColor;
    int value;
    int learnPlyAfter;
    std::vector<std::pair<int, int>> learned;  // ply, score after the hundredth is taken off
  };
  // Learning steps back two plies at a time, and each step takes off the value divided by half the
  // judged ply L. With L = 40 the divisor is 20; a game never judged starts at ply 45, so it is
  // 22: 120 - 5 = 115, and less a hundredth 114. A result against the judgement starts from -120 /
  // 3 = -40, which is too small to lose a hundredth.
  const Case cases[] = {
      // 120, 114 (120 - 120/20), 109 (114 - 114/20), each then less a hundredth.
      {"won as judged", 40, kWhite, 120, 40, {{40, 119}, {38, 113}, {36, 108}}},
      {"lost as judged", -40, kWhite, -120, 40, {{40, -119}, {38, -113}, {36, -108}}},
      {"lost against the judgement counts a third", 40, kWhite, -120, 40, {{40, -40}, {38, -38}}},
      {"won against the judgement counts a third", -40, kWhite, 120, 40, {{40, 40}, {38, 38}}},
      {"never judged: from the last position", 0, kWhite, 120, kFinalPly, {{44, 119}, {42, 114}}},
      {"engine playing black", 40, kBlack, 120, 40, {{39, 119}, {37, 113}}},
      {"judged at the first ply (L/2 is 0)", 1, kBlack, 120, 1, {{1, 119}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    startCase();
    // The sign carries the judgement, positive for a win and negative for a loss; after learning,
    // the ply is left positive.
    engine().table.marks.learnPly = c.learnPly;
    engine().game.clock.engineColor = c.engineColor;
    learnFromGame(engine(), c.value);
    expectBackAtTheStart();
    EXPECT_EQ(engine().table.marks.learnPly, c.learnPlyAfter);
    for (const auto& [ply, score] : c.learned) EXPECT_EQ(learnedScore(ply), score) << "ply " << ply;
    for (int ply = 1; ply < kFinalPly; ply++) {
      // Nothing may be learned where the engine itself was to move, nor beyond the judged ply.
      const bool engineToMove = (ply + 1) % 2 == c.engineColor;
      if (ply > c.learnPlyAfter || engineToMove) {
        EXPECT_EQ(learnedScore(ply), kNotLearned) << "ply " << ply;
      }
    }
    // Learning takes a hundredth off every entry, also those of other games: 250 - 2 = 248.
    EXPECT_EQ(engine().table.learn[kWhite][otherSlot].score, 248);
  }
}

TEST_F(LearnWalkTest, TheResultDecidesTheValue) {
  struct Case {
    const char* result;
    int ratingDiff;
    Color engineColor;
    int learning, crazyhouse;
    int ratingDiffAfter;
    int firstPly, firstScore;  // the first learned position; firstPly 0 when nothing is learned
  };
  // A win is worth 120 and a loss -120, less a fifth of the rating difference, which is first held
  // within 500 either way. So 37 gives 120 - 7 = 113, and less a hundredth 112. A draw still
  // limits the difference, though it teaches nothing; with learning or crazyhouse off, 600 stays
  // as it is.
  const Case cases[] = {
      {"1-0", 0, kWhite, 1, 1, 0, 40, 119},
      {"0-1", 0, kBlack, 1, 1, 0, 39, 119},
      {"1-0", 37, kWhite, 1, 1, 37, 40, 112},      // 120 - 7
      {"1-0", -37, kWhite, 1, 1, -37, 40, 126},    // 120 + 7: the division truncates toward zero
      {"1-0", -600, kWhite, 1, 1, -500, 40, 218},  // 120 + 100
      {"0-1", 600, kWhite, 1, 1, 500, 40, -73},    // (-120 - 100) / 3 against the judgement at ply 40
      {"1/2-1/2", 600, kWhite, 1, 1, 500, 0, 0},
      {"*", 0, kWhite, 1, 1, 0, 0, 0},
      {"", 0, kWhite, 1, 1, 0, 0, 0},
      {"1-0", 600, kWhite, 0, 1, 600, 0, 0},
      {"1-0", 600, kWhite, 1, 0, 600, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.result) + " " + std::to_string(c.ratingDiff));
    startCase();
    engine().table.marks.learnPly = 40;
    engine().settings.search.ratingDiff = c.ratingDiff;
    engine().game.clock.engineColor = c.engineColor;
    engine().settings.search.learning = c.learning;
    // Must follow startCase(), which turns crazyhouse on.
    engine().game.board.crazyhouse = c.crazyhouse;
    learnFromResult(engine(), c.result);
    EXPECT_EQ(engine().settings.search.ratingDiff, c.ratingDiffAfter);
    // With nothing to learn the game is not taken back, and the other game's entry keeps its full
    // 250.
    if (c.firstPly == 0) {
      EXPECT_EQ(engine().game.board.ply, kFinalPly);
      for (int ply = 1; ply < kFinalPly; ply++) EXPECT_EQ(learnedScore(ply), kNotLearned) << "ply " << ply;
      EXPECT_EQ(engine().table.learn[kWhite][otherSlot].score, 250);
    } else {
      expectBackAtTheStart();
      EXPECT_EQ(learnedScore(c.firstPly), c.firstScore);
      // The two plies above show that learning began at firstPly and not at a later position of
      // the same side.
      EXPECT_EQ(learnedScore(c.firstPly + 1), kNotLearned);
      EXPECT_EQ(learnedScore(c.firstPly + 2), kNotLearned);
    }
  }
}

}  // namespace
