// The transposition table (one slot per position and side to move, replaced
// by age, depth and bound) and the learn table that remembers the positions
// of finished crazyhouse games.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "position/board.h"

// Transposition and learn tables: [side to move][slot].
struct TransEntry {
  uint8_t boundAndAge;  // bound in the low 4 bits, age in the high 4 bits
  uint8_t depth;        // quarter plies; 128 marks a mate score stored as exact
  int16_t score;
  uint32_t checkLow;   // key bits 16-47
  uint16_t checkHigh;  // key bits 48-63
  uint16_t unused;
  Move move;
};
static_assert(sizeof(TransEntry) == 16);
// An entry as the table holds it: its two 64-bit halves, the first stored
// XORed with the second. Searches on several threads read and write entries
// without locks; an entry torn between two writers then fails the key check
// like any other position's entry.
struct TransSlot {
  uint64_t words[2];
};
static_assert(sizeof(TransSlot) == sizeof(TransEntry));

struct LearnEntry {  // the learn file's 16-byte record, little-endian
  uint16_t unused0;
  int16_t score;
  uint32_t checkLow;
  uint16_t checkHigh;
  uint8_t unused1[6];
};
static_assert(sizeof(LearnEntry) == 16);

constexpr uint32_t kLearnEntries = 131072;

// What the game leaves on the tables: the age new entries get, and the ply
// the learn scores are measured from.
struct TableMarks {
  int32_t ageCounter = 0;  // 0..7, follows the game's ply
  int32_t learnPly = 0;    // +ply / -ply where the engine first judged the game won / lost
};

// One engine's tables: [side to move][slot]. The transposition table is
// shared by the engine's search threads; the learn table is made by the
// first allocation and kept, with what it has learned, by every later one.
struct TransTable {
  TransSlot* slots[2] = {};
  uint32_t entries = 0;
  LearnEntry* learn[2] = {};
  TableMarks marks;

  TransTable() = default;
  ~TransTable();  // releases both tables
  TransTable(const TransTable&) = delete;
  TransTable& operator=(const TransTable&) = delete;
};
void ageTables(TransTable& table, int steps);  // a move played (+1) or taken back (-1)
void markTablesForNewGame(TransTable& table);  // no judgement of the game yet; the tables one age on

enum TransBound : int { kBoundExact = 0, kBoundLower = 1, kBoundUpper = 2 };
constexpr int kMateDepth = 128;  // depth of a mate score stored as exact

inline int entryBound(const TransEntry& entry) { return entry.boundAndAge & 0x0F; }
inline int entryAge(const TransEntry& entry) { return entry.boundAndAge >> 4; }

inline TransSlot& transSlot(const TransTable& table, const Board& board) {
  return table.slots[board.sideToMove][uint32_t(board.hashKey) & (table.entries - 1)];
}
// Asks the memory for a position's slot ahead of its probe.
inline void prefetchTrans(const TransTable& table, const Board& board) { __builtin_prefetch(&transSlot(table, board)); }

constexpr uint64_t kMegabyte = 1048576;
// The table at start-up, and the smallest one makeTables makes.
constexpr uint64_t kDefaultTableBytes = 16 * kMegabyte;

// Replaces the transposition table by a zeroed one sized from bytes, or
// leaves none (too small, or not enough memory). The learn table is made
// zeroed by the first call and kept by every later one. Prints nothing.
enum class TableOutcome { kMade, kTooSmall, kNoMemory };
TableOutcome makeTables(TransTable& table, uint64_t bytes);
// The line that tells what makeTables did ("Created ... table." and a blank line).
std::string tableOutcomeText(const TransTable& table, TableOutcome outcome);

// A copy of the board's position's entry, made current, or none.
std::optional<TransEntry> probeTrans(TransTable& table, const Board& board);
// alpha and beta are the window the node was searched with; they decide the
// bound. True when the entry took a slot that held none of the current age
// (the searches count these fills).
bool storeTrans(TransTable& table, const Board& board, int depth, Move move, int score, int alpha, int beta);
void clearTrans(TransTable& table);
// How full the table is for the present game, in thousandths: the share of
// a sample of 1000 slots of each side's array whose entries were stored or
// found at the current age, by any search thread.
int tablePermilleFull(TransTable& table);

// The learned bonus of the board's position (crazyhouse with learning on only).
int learnBonus(const TransTable& table, const Board& board, bool learning);
// Adds value to the learned score of the board's position.
void learnPosition(TransTable& table, const Board& board, int value);
// Every learned score gives up a hundredth.
void decayLearnedScores(TransTable& table);
