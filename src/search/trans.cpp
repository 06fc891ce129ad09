#include "search/trans.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"
#include "search/scores.h"

namespace {

// Slots are taken from the key's low 32 bits, so no side can use more entries.
constexpr uint64_t kMaxTransEntries = uint64_t(1) << 31;
constexpr uint64_t kLearnBytes = 2 * sizeof(LearnEntry) * kLearnEntries;

uint32_t checkLowOf(HashKey key) { return uint32_t(key >> 16); }
uint16_t checkHighOf(HashKey key) { return uint16_t(key >> 48); }

template <typename Entry>
bool matches(const Entry& entry, HashKey key) {
  return ((entry.checkLow ^ checkLowOf(key)) | (entry.checkHigh ^ checkHighOf(key))) == 0;
}

// Each half is read and written whole, so that other threads see either its
// old or its new value; relaxed order is enough because the halves check
// each other (see TransSlot).
uint64_t loadWord(TransSlot& slot, int half) {
  return std::atomic_ref(slot.words[half]).load(std::memory_order_relaxed);
}
void storeWord(TransSlot& slot, int half, uint64_t word) {
  std::atomic_ref(slot.words[half]).store(word, std::memory_order_relaxed);
}

TransEntry loadEntry(TransSlot& slot) {
  const uint64_t second = loadWord(slot, 1);
  const uint64_t words[2] = {loadWord(slot, 0) ^ second, second};
  TransEntry entry;
  std::memcpy(&entry, words, sizeof entry);
  return entry;
}

void storeEntry(TransSlot& slot, const TransEntry& entry) {
  uint64_t words[2];
  std::memcpy(words, &entry, sizeof words);
  storeWord(slot, 0, words[0] ^ words[1]);
  storeWord(slot, 1, words[1]);
}

LearnEntry& learnSlot(const TransTable& table, const Board& board) {
  return table.learn[board.sideToMove][uint32_t(board.hashKey) & (kLearnEntries - 1)];
}

// The table's memory comes zeroed and costs nothing until a page is first
// used, which keeps start-up and "hash" fast.
TransSlot* allocateTransArray(uint64_t entries) {
  return static_cast<TransSlot*>(allocateTableMemory(entries * sizeof(TransSlot)));
}

void releaseTransArray(TransSlot* array, uint64_t entries) { releaseTableMemory(array, entries * sizeof(TransSlot)); }

void releaseTransTables(TransTable& table) {
  for (int side = 0; side < 2; side++) {
    releaseTransArray(table.slots[side], table.entries);
    table.slots[side] = nullptr;
  }
  table.entries = 0;
}

// The learn table has one size for the whole run; it is made by the first
// allocation and kept, with what it has learned, when the transposition
// table is made again.
bool ensureLearnTables(TransTable& table) {
  for (int side = 0; side < 2; side++)
    if (!table.learn[side])
      table.learn[side] = static_cast<LearnEntry*>(std::calloc(kLearnEntries, sizeof(LearnEntry)));
  return table.learn[kWhite] && table.learn[kBlack];
}

// Tables beyond the machine's memory are refused: the allocation itself may
// be granted lazily, and filling it would then end the process. The entry
// count is set first so that a failure releases what was allocated.
bool allocateZeroedTables(TransTable& table, uint64_t entries) {
  if (2 * sizeof(TransSlot) * entries + kLearnBytes > physicalMemoryBytes()) return false;
  table.entries = uint32_t(entries);
  bool allocated = ensureLearnTables(table);
  for (int side = 0; side < 2; side++) {
    table.slots[side] = allocateTransArray(entries);
    allocated = allocated && table.slots[side];
  }
  return allocated;
}

}  // namespace

TableOutcome makeTables(TransTable& table, uint64_t bytes) {
  releaseTransTables(table);
  if (bytes < kDefaultTableBytes) return TableOutcome::kTooSmall;
  const uint64_t entries = std::min(std::bit_floor(bytes / 32), kMaxTransEntries);
  if (!allocateZeroedTables(table, entries)) {
    releaseTransTables(table);
    return TableOutcome::kNoMemory;
  }
  return TableOutcome::kMade;
}

std::string tableOutcomeText(const TransTable& table, TableOutcome outcome) {
  switch (outcome) {
    case TableOutcome::kTooSmall: return "The transposition table size must be > 16777216 bytes\n";
    case TableOutcome::kNoMemory: return "Not enough memory to make the transposition tables\n";
    case TableOutcome::kMade: break;
  }
  char text[128];
  std::snprintf(text, sizeof text, "Created %llu byte transposition table and %llu byte learn table.\n\n",
                static_cast<unsigned long long>(2 * sizeof(TransSlot) * uint64_t(table.entries)),
                static_cast<unsigned long long>(kLearnBytes));
  return text;
}

std::optional<TransEntry> probeTrans(TransTable& table, const Board& board) {
  TransSlot& slot = transSlot(table, board);
  TransEntry entry = loadEntry(slot);
  if (!matches(entry, board.hashKey)) return std::nullopt;
  if (entryAge(entry) != table.marks.ageCounter) {
    entry.boundAndAge = uint8_t((entry.boundAndAge & 0x0F) | (table.marks.ageCounter << 4));
    storeEntry(slot, entry);
  }
  return entry;
}

bool storeTrans(TransTable& table, const Board& board, int depth, Move move, int score, int alpha, int beta) {
  TransSlot& slot = transSlot(table, board);
  TransEntry entry = loadEntry(slot);
  const bool current = entryAge(entry) == table.marks.ageCounter;
  // Within one age a deeper entry gives way only to an exact or a mate score.
  const bool ordinaryBound = (score >= beta || score <= alpha) && score > -kMateBand && score < kMateBand;
  if (current && entry.depth >= depth && (entryBound(entry) == kBoundExact || ordinaryBound)) return false;

  // A mate score that failed high or low is kept as exact, good at any depth.
  int bound = kBoundExact;
  if (score >= beta) {
    if (score < kMateBand)
      bound = kBoundLower;
    else
      depth = kMateDepth;
  } else if (score <= alpha) {
    if (score > -kMateBand)
      bound = kBoundUpper;
    else
      depth = kMateDepth;
  }
  entry.checkLow = checkLowOf(board.hashKey);
  entry.checkHigh = checkHighOf(board.hashKey);
  entry.boundAndAge = uint8_t(bound | (table.marks.ageCounter << 4));
  entry.depth = uint8_t(depth);
  entry.score = int16_t(score);
  entry.move = isMove(move) ? move : asNoMove(entry.move);
  storeEntry(slot, entry);
  return !current;
}

// Every entry is rewritten as two 64-bit words, AND with the bits that stay
// and OR with the stale age; the masks are built from entries, so the field
// layout and byte order need not be spelt out. No search runs meanwhile.
void clearTrans(TransTable& table) {
  TransEntry keep{}, stale{};
  keep.boundAndAge = 0x0F;  // the bound
  keep.depth = 0xFF;
  keep.score = -1;
  keep.unused = 0xFFFF;
  keep.move = Move(0xFFFFFFFF);
  stale.boundAndAge = uint8_t(((table.marks.ageCounter + 7) % 8) << 4);
  uint64_t keepWords[2], staleWords[2];
  std::memcpy(keepWords, &keep, sizeof keep);
  std::memcpy(staleWords, &stale, sizeof stale);
  for (int side = 0; side < 2; side++) {
    for (TransSlot *slot = table.slots[side], *end = slot + table.entries; slot < end; slot++) {
      const uint64_t second = slot->words[1], first = slot->words[0] ^ second;
      const uint64_t kept[2] = {(first & keepWords[0]) | staleWords[0], (second & keepWords[1]) | staleWords[1]};
      slot->words[0] = kept[0] ^ kept[1];
      slot->words[1] = kept[1];
    }
  }
}

// The sample is spread over each array at an odd stride, so that every
// pattern of the slot bits comes in it alike: the keys do not set them
// alike (each key is made of 15-bit draws, whose 16th bits are all clear),
// and the first slots of an array are much fuller than the rest.
int tablePermilleFull(TransTable& table) {
  constexpr uint32_t kSampledSlots = 1000;
  const uint32_t sampled = std::min(kSampledSlots, table.entries);
  if (sampled == 0) return 0;
  const uint64_t stride = (table.entries / sampled) | 1;
  uint32_t used = 0;
  for (int side = 0; side < 2; side++)
    for (uint32_t i = 0; i < sampled; i++) {
      const TransEntry entry = loadEntry(table.slots[side][(i * stride) & (table.entries - 1)]);
      used += entryAge(entry) == table.marks.ageCounter && (entry.checkLow | entry.checkHigh) != 0;
    }
  return int(used * 1000 / (2 * sampled));
}

int learnBonus(const TransTable& table, const Board& board, bool learning) {
  if (!learning || !board.crazyhouse) return 0;
  const LearnEntry& entry = learnSlot(table, board);
  return matches(entry, board.hashKey) ? entry.score / 10 : 0;
}

void learnPosition(TransTable& table, const Board& board, int value) {
  LearnEntry& entry = learnSlot(table, board);
  entry.checkLow = checkLowOf(board.hashKey);
  entry.checkHigh = checkHighOf(board.hashKey);
  entry.score = int16_t(entry.score + value);
}

void decayLearnedScores(TransTable& table) {
  for (int side = 0; side < 2; side++)
    for (uint32_t i = 0; i < kLearnEntries; i++) table.learn[side][i].score -= table.learn[side][i].score / 100;
}

TransTable::~TransTable() {
  releaseTransTables(*this);
  for (LearnEntry* learned : learn) std::free(learned);
}

void ageTables(TransTable& table, int steps) { table.marks.ageCounter = (table.marks.ageCounter + 8 + steps) % 8; }

void markTablesForNewGame(TransTable& table) {
  table.marks.learnPly = 0;
  ageTables(table, 1);
}
