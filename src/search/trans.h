// The transposition table (one slot per position and side to move, replaced
// by age, depth and bound) and the learn table that remembers the positions
// of finished crazyhouse games.
#pragma once

#include <cstdint>
#include <optional>

#include "position/board.h"
#include "search/state.h"

enum TransBound : int { kBoundExact = 0, kBoundLower = 1, kBoundUpper = 2 };
constexpr int kMateDepth = 128;  // depth of a mate score stored as exact

inline int entryBound(const TransEntry& entry) { return entry.boundAndAge & 0x0F; }
inline int entryAge(const TransEntry& entry) { return entry.boundAndAge >> 4; }

inline TransSlot& transSlot(const Board& board) {
  return transTable[board.sideToMove][uint32_t(board.hashKey) & (transEntries - 1)];
}
// Asks the memory for a position's slot ahead of its probe.
inline void prefetchTrans(const Board& board) { __builtin_prefetch(&transSlot(board)); }

constexpr uint64_t kMegabyte = 1048576;
// The table at start-up, and the smallest one allocTables makes.
constexpr uint64_t kDefaultTableBytes = 16 * kMegabyte;

// Replaces the transposition table by a zeroed one sized from bytes; 0, or
// -1 with none left (too small, or not enough memory). The learn table is
// made zeroed by the first call and kept by every later one. Reports through
// output.
int allocTables(uint64_t bytes);

// A copy of the board's position's entry, made current, or none.
std::optional<TransEntry> probeTrans(const Board& board);
// alpha and beta are the window the node was searched with; they decide the
// bound. True when the entry took a slot that held none of the current age
// (the searches count these fills).
bool storeTrans(const Board& board, int depth, Move move, int score, int alpha, int beta);
void clearTrans();
// How full the table is for the present game, in thousandths: the share of
// a sample of 1000 slots of each side's array whose entries were stored or
// found at the current age, by any search thread.
int tablePermilleFull();

// The learned bonus of the board's position (crazyhouse with learning on only).
int learnBonus(const Board& board);
// Adds value to the learned score of the board's position.
void learnPosition(const Board& board, int value);
// Every learned score gives up a hundredth.
void decayLearnedScores();
