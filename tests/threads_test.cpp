// Searches on several threads: the shared transposition table under writers
// that race for the same slots, and the tactics set solved by the main
// search with helpers beside it, in both styles.
#include "search/threads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "decision/engine.h"
#include "engine_process.h"
#include "front/commands.h"
#include "front/console.h"
#include "front/movetext.h"
#include "front/state.h"
#include "movegen/legal.h"
#include "search/classic_root.h"
#include "search/control.h"
#include "search/history.h"
#include "search/limits.h"
#include "search/records.h"
#include "search/root.h"
#include "search/strong_root.h"
#include "search/strong_state.h"
#include "search/style.h"
#include "search/trans.h"
#include "support.h"

namespace {

// Keys that share their slot, the key bits below 32 and the upper 16 check
// bits, and differ in bits 32-47: were the two halves of an entry taken from
// two writers, the half with the move would pass the key check with the
// other half's key.
HashKey racingKey(int i) { return 0x5A5A000000001234ULL ^ (HashKey(0x9E37u * unsigned(i + 1) & 0xFFFF) << 32); }
int scoreOf(int i) { return 100 + i; }
Move moveOf(int i) { return makeMoveWord(Square(i % 64), Square((i * 7 + 3) % 64), kKnight); }

// An entry torn between two writers: each half of the slot taken from
// another position's store. Neither position may take it, whichever halves
// are mixed; the whole entries are taken as stored.
TEST(TransConcurrency, AnEntryTornBetweenTwoWritersIsNeverTaken) {
  useFreshEngine();
  for (int pair = 0; pair < 16; pair++) {
    SCOPED_TRACE(pair);
    const int a = pair, b = pair + 16;
    Board boardA{}, boardB{};
    boardA.hashKey = racingKey(a);
    boardB.hashKey = racingKey(b);
    ASSERT_EQ(&transSlot(engine().table, boardA), &transSlot(engine().table, boardB));
    storeTrans(engine().table, boardA, 4, moveOf(a), scoreOf(a), 0, 1000);
    const TransSlot slotA = transSlot(engine().table, boardA);
    clearTrans(engine().table);
    storeTrans(engine().table, boardB, 4, moveOf(b), scoreOf(b), 0, 1000);
    const TransSlot slotB = transSlot(engine().table, boardB);
    for (const TransSlot torn :
         {TransSlot{{slotA.words[0], slotB.words[1]}}, TransSlot{{slotB.words[0], slotA.words[1]}}}) {
      transSlot(engine().table, boardA) = torn;
      EXPECT_FALSE(probeTrans(engine().table, boardA));
      EXPECT_FALSE(probeTrans(engine().table, boardB));
    }
    for (const auto& [slot, board, i] : {std::tuple{slotA, &boardA, a}, std::tuple{slotB, &boardB, b}}) {
      transSlot(engine().table, *board) = slot;
      const std::optional<TransEntry> entry = probeTrans(engine().table, *board);
      ASSERT_TRUE(entry);
      EXPECT_EQ(entry->score, scoreOf(i));
      EXPECT_EQ(entry->move, moveOf(i));
    }
    clearTrans(engine().table);
  }
}

// Writers and readers racing at one slot: whatever the threads' interleaving
// (under ThreadSanitizer too), every entry a reader takes is one a writer
// stored whole. Within one age a store replaces only a shallower entry, so
// every store of a round is deeper than the one before it, and every round,
// between two barriers, begins a new age.
TEST(TransConcurrency, RacingWritersLeaveOnlyWholeEntries) {
  useFreshEngine();
  constexpr int kKeys = 8, kThreads = 4, kRounds = 20000, kStoresPerRound = 60;
  std::atomic<int> mismatches{0}, hits{0}, depth{1};
  int round = 0;
  std::barrier roundEnd(kThreads, [&]() noexcept {
    engine().table.marks.ageCounter = ++round % 8;
    depth = 1;
  });
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; t++)
    threads.emplace_back([&, t] {
      Board board{};
      for (int r = 0; r < kRounds; r++) {
        for (int step = 0; step < 2 * kStoresPerRound; step++) {
          const int i = (step * 5 + t) % kKeys;
          board.hashKey = racingKey(i);
          if (step % 2) {
            storeTrans(engine().table, board, depth++, moveOf(i), scoreOf(i), 0, 1000);
          } else if (const std::optional<TransEntry> entry = probeTrans(engine().table, board)) {
            hits++;
            if (entry->score != scoreOf(i) || entry->move != moveOf(i)) mismatches++;
          }
        }
        roundEnd.arrive_and_wait();
      }
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(mismatches.load(), 0) << "of " << hits.load() << " hits";
}

TEST(Threads, TheCountIsClampedAndTheHelpersStartAndEnd) {
  useFreshEngine();
  for (const auto& [asked, got] : std::vector<std::pair<int, int>>{{3, 3}, {0, 1}, {-5, 1}, {2, 2}, {1, 1}}) {
    EXPECT_EQ(engine().setThreads(asked), "") << asked;  // a notice only for a thread that could not start
    EXPECT_EQ(engine().threads.threads(), got) << asked;
  }
}

// The scores of the moves, each searched as a line of its own by the single
// search to the depth limit, from cleared tables: a judgement no
// interleaving of threads can change.
std::vector<int> singleSearchScores(const Tactic& t, int depth, const std::vector<Move>& moves) {
  engine().setThreads(1);
  Worker& w = engine().mainWorker();
  loadPosition(engine().game.board, t.fen, t.crazyhouse);
  copyBoard(engine().game.board, w.board);
  clearTrans(engine().table);
  historyReset(w.history);
  resetStrongOrdering(w.strongOrdering);
  w.control.stopSearch = w.counters.searchCount = w.counters.quiesceCount = 0;
  engine().settings.search.maxDepth = depth;
  SearchLimits limits = xboardLimits();
  limits.lines = limits.rootMoveCount = int32_t(moves.size());
  std::copy(moves.begin(), moves.end(), limits.rootMoves);
  w.limits = limits;
  SearchResult result{kNoMove, 0};
  {
    OutputCapture quiet;
    rootSearch(w, engine().style(), 32, result);
  }
  engine().setThreads(4);
  std::vector<int> scores;
  const Worker& searched = engine().mainWorker();
  for (Move move : moves)
    for (int k = 0; k < searched.root.lineCount; k++)
      if (searched.root.lines[k].moves[0] == move) scores.push_back(searched.root.lines[k].score);
  return scores;
}

// A move the single search values this close to the best solution's value
// is as good as a solution: the helpers' lines may lead the main search to it.
constexpr int kAsGoodAsASolution = 100;

// Every tactic solved by the main search with three helpers beside it, as
// the single search solves it: its best move chosen at some depth limit from
// 2 up to 10 (classic) or 12 (strong), every move chosen on the way a legal
// one. The helpers only fill the shared table, and how they interleave with
// the main search changes what it finds first; where a tactic's solution is
// worth little more than another move, the main search may settle on that
// one at every limit. So a move chosen at the deepest limit that the single
// search values within kAsGoodAsASolution of the best solution (each move a
// line of its own, a judgement no interleaving changes) solves it too; a
// table spoilt by the helpers leads to moves far worse.
TEST(Threads, FourThreadsSolveTheTacticsInBothStyles) {
  useFreshEngine();
  setConsoleOffline(true);
  engine().setThreads(4);
  for (const Style* style : {&classicStyle(), &strongStyle()}) {
    engine().settings.style = style;
    const int deepest = style == &strongStyle() ? 12 : 10;
    for (const Tactic& t : tactics()) {
      SCOPED_TRACE(t.note + (style == &strongStyle() ? " (strong)" : " (classic)"));
      std::vector<Move> moves;  // the solutions, then the move chosen at the deepest limit
      loadPosition(engine().game.board, t.fen, t.crazyhouse);
      std::istringstream solutions(t.best);
      for (std::string text; solutions >> text;) moves.push_back(moveFromText(engine().game.board, text));
      bool solved = false;
      Move move = kNoMove;
      for (int depth = 2; depth <= deepest && !solved; depth++) {
        move = searchTactic(t, depth).move;
        ASSERT_TRUE(isLegalMove(engine().game.board, move)) << depth;
        solved = std::find(moves.begin(), moves.end(), move) != moves.end();
      }
      if (solved) continue;
      moves.push_back(move);
      const std::vector<int> scores = singleSearchScores(t, deepest, moves);
      ASSERT_EQ(scores.size(), moves.size()) << t.fen;
      char text[8];
      moveToText(move, text);
      EXPECT_GE(scores.back(), *std::max_element(scores.begin(), scores.end() - 1) - kAsGoodAsASolution)
          << "four threads played " << text << " in " << t.fen;
    }
  }
  setConsoleOffline(false);
}

}  // namespace
