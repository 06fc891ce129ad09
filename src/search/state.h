// Global state of the search: parameters, the thinking output's settings,
// the transposition and learn tables; and the records every search thread
// keeps of its own (search/worker.h): counters and the root search's progress.
#pragma once

#include <cstdint>

#include "position/types.h"
#include "search/control.h"
#include "search/limits.h"

// Search parameters (quarter plies unless said otherwise), set by the
// defaults of start-up and by commands.
struct SearchParameters {
  int32_t maxDepth = 0;      // "sd": iteration limit in plies, 0 = none
  int32_t nullMinDepth = 0;  // plies of depth above which the full node procedure runs
  int32_t checkExt = 0;
  int32_t capExt = 0;
  int32_t forceExt = 0;
  int32_t nullReduct = 0;  // extra plies removed from the null-move search; 0 disables it
};
extern SearchParameters searchParams;

// The style the searches play in (search/style.h): the default one, or the one chosen.
class Style;
struct StyleSetting {
  const Style* style = nullptr;  // nullptr: the default style
};
extern StyleSetting styleSetting;
void resetStyleSetting();
const Style& styleInForce();

// Counters printed with the thinking output, cleared by every decision.
struct SearchCounters {
  int32_t searchCount = 0;
  int32_t quiesceCount = 0;
  int32_t ttHits = 0;
  int32_t ttFills = 0;
};

constexpr int kMaxHeight = 48;  // plies below the root the search's tables hold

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
extern TransSlot* transTable[2];
extern LearnEntry* learnTable[2];
extern uint32_t transEntries;
// What the game leaves on the tables: the age new entries get, and the ply
// the learn scores are measured from.
struct TableMarks {
  int32_t ageCounter = 0;  // 0..7, follows the game's ply
  int32_t learnPly = 0;    // +ply / -ply where the engine first judged the game won / lost
};
extern TableMarks tableMarks;
void ageTables(int steps);    // a move played (+1) or taken back (-1)
void markTablesForNewGame();  // no judgement of the game yet; the tables one age on

// The root search's progress; each search sets what it uses as it starts.
// A line kept apart at the root: its score and its moves, the root move first.
struct RootLine {
  int32_t score;
  int32_t length;
  Move moves[kMaxHeight];
};

struct RootState {
  int32_t rootScores[kMaxMoves];  // score of each root move from its last search
  int32_t rootIndex;              // the root move being searched
  int32_t rootMoveCount;          // the legal root moves
  Move bestFirstMove;             // the first move when it scored best of all iterations
  int32_t bestFirstScore;
  int32_t selDepth;                        // the greatest height a node of this iteration has reached
  int32_t searchStartTime, searchEndTime;  // nowMs() values
  // The lines of the last completed iteration, best first, when the search
  // keeps several apart (lineCount above 1), and those of the iteration
  // under way, which become them once it is complete.
  int32_t lineCount;
  RootLine lines[kMaxLines];
  RootLine linesUnderWay[kMaxLines];
};
