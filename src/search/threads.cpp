#include "search/threads.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>

#include "movegen/legal.h"
#include "position/consolelink.h"
#include "position/makemove.h"
#include "position/state.h"
#include "search/control.h"
#include "search/poll.h"
#include "search/root.h"
#include "search/search.h"
#include "search/state.h"
#include "search/strong_search.h"
#include "search/strong_state.h"

namespace {

// A helper's search keeps the board, stacks and tables of its thread, which
// live beside its stack: the stack is made large enough for both.
constexpr size_t kHelperStackBytes = size_t(64) << 20;
// Helpers look at the stop flag every this many nodes, so that they leave
// their searches within a fraction of a millisecond.
constexpr int32_t kHelperPollNodes = 1024;

// Helpers do not all search every iteration: helper i skips iteration k when
// ((k + phase) / size) is odd, with size and phase from its row, so that at
// any moment the helpers spread over the next few depths.
constexpr int kSkipRows = 20;
constexpr int kSkipSize[kSkipRows] = {1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4};
constexpr int kSkipPhase[kSkipRows] = {0, 1, 0, 1, 2, 3, 0, 1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5, 6, 7};
constexpr int kLastIteration = 31;

struct HelperCounts {
  std::atomic<int64_t> searches{0};
  std::atomic<int64_t> quiesces{0};
};

// The helper threads and what they share with the main search. The lock
// guards everything but the atomics; a helper reads the root only while it
// is counted busy, and the main thread writes it only while none is.
struct HelperPool {
  std::mutex lock;
  std::condition_variable wake;  // helpers: a search begins, or the pool ends
  std::condition_variable idle;  // main thread: the last busy helper left its search
  int threads = 0;               // helper threads running
  int busy = 0;                  // helpers inside a search
  int generation = 0;            // every start and resume gives a new one
  bool searching = false;        // helpers should be searching (not paused, not stopped)
  bool started = false;          // between start and stop, paused or not
  bool ending = false;           // the helper threads are to end
  std::atomic<bool> stop{false};
  int rootPly = 0;
  Board root;
  pthread_t handles[kMaxSearchThreads];
  HelperCounts counts[kMaxSearchThreads];
};
HelperPool pool;

// The helper's poll: no console, only the stop flag, and the node counts.
thread_local constinit int helperIndex = 0;
int pollHelper() {
  searchPollCount = kSearchPollInterval - kHelperPollNodes;
  HelperCounts& counts = pool.counts[helperIndex];
  counts.searches.store(searchCounters.searchCount, std::memory_order_relaxed);
  counts.quiesces.store(searchCounters.quiesceCount, std::memory_order_relaxed);
  if (pool.stop.load(std::memory_order_relaxed)) searchControl.stopSearch = 1;
  return 0;
}

bool skipsIteration(int index, int iteration) {
  const int row = (index - 1) % kSkipRows;
  return ((iteration + kSkipPhase[row]) / kSkipSize[row]) % 2 == 1;
}

int searchChild(int alpha, int beta, int depth, bool cutNode) {
  if (strongStyle()) return strongSearch(alpha, beta, depth, 1, cutNode);
  return search(alpha, beta, depth, 1, 0);
}

// Every root move once, the first with the full window and the others with
// a null window first; the best move goes to the front for the next depth.
void searchRootMoves(Move* moves, int count, int depth) {
  int alpha = -kInfinity;
  for (int i = 0; i < count; i++) {
    makeMove(searchBoard, moves[i]);
    strongStack.move[0] = moves[i];
    int score = i == 0 ? -kInfinity : -searchChild(-alpha - 1, -alpha, depth, true);
    if (i == 0 || (score > alpha && !searchControl.stopSearch)) score = -searchChild(-kInfinity, -alpha, depth, false);
    unmakeMove(searchBoard);
    if (searchControl.stopSearch) return;
    if (score > alpha) {
      alpha = score;
      std::rotate(moves, moves + i, moves + i + 1);
    }
  }
}

void runHelperSearch() {
  copyBoard(pool.root, searchBoard);
  searchControl = SearchControl{};
  searchControl.timeBudget = kUnlimitedBudget;
  // A resumed search counts on from where the helper stopped.
  searchCounters = SearchCounters{};
  searchCounters.searchCount = int32_t(pool.counts[helperIndex].searches.load(std::memory_order_relaxed));
  searchCounters.quiesceCount = int32_t(pool.counts[helperIndex].quiesces.load(std::memory_order_relaxed));
  resetStrongStack();
  ageStrongOrdering();
  pollHelper();
  Move* moves = moveStack[0];
  const int count = generateLegalMoves(searchBoard, moves);
  for (int iteration = 2; iteration <= kLastIteration && !searchControl.stopSearch; iteration++) {
    if (skipsIteration(helperIndex, iteration)) continue;
    searchControl.iteration = iteration;
    searchRootMoves(moves, count, iterDepth(iteration));
  }
  pollHelper();
}

bool mayBeginSearch(int seen) { return pool.ending || (pool.searching && pool.generation != seen); }

void* helperThread(void* argument) {
  helperIndex = int(reinterpret_cast<intptr_t>(argument));
  searchPoll = pollHelper;
  int seen = 0;
  std::unique_lock lock(pool.lock);
  for (;;) {
    pool.wake.wait(lock, [&] { return mayBeginSearch(seen); });
    if (pool.ending) return nullptr;
    seen = pool.generation;
    pool.busy++;
    lock.unlock();
    runHelperSearch();
    lock.lock();
    if (--pool.busy == 0) pool.idle.notify_all();
  }
}

// With the lock held: ends the helpers' searches and waits until they have left them.
void haltHelpers(std::unique_lock<std::mutex>& lock) {
  pool.searching = false;
  pool.stop = true;
  pool.idle.wait(lock, [] { return pool.busy == 0; });
}

void beginHelpers(std::unique_lock<std::mutex>&) {
  pool.stop = false;
  pool.searching = true;
  pool.generation++;
  pool.wake.notify_all();
}

void endHelperThreads() {
  {
    std::unique_lock lock(pool.lock);
    pool.ending = true;
    pool.wake.notify_all();
  }
  for (int i = 1; i <= pool.threads; i++) pthread_join(pool.handles[i], nullptr);
  pool.threads = 0;
  pool.ending = false;
}

bool startHelperThread(int index) {
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, kHelperStackBytes);
  const int failed =
      pthread_create(&pool.handles[index], &attributes, helperThread, reinterpret_cast<void*>(intptr_t(index)));
  pthread_attr_destroy(&attributes);
  return failed == 0;
}

// The root again from the main search's board, which may stand deep in its tree.
void takeRootFromMainSearch() {
  copyBoard(searchBoard, pool.root);
  while (pool.root.ply > pool.rootPly) {
    if (pool.root.nullMoveAt[pool.root.ply - 1])
      unmakeNullMove(pool.root);
    else
      unmakeMove(pool.root);
  }
}

}  // namespace

void setSearchThreads(int count) {
  count = std::clamp(count, 1, kMaxSearchThreads);
  if (pool.threads) endHelperThreads();
  for (int i = 1; i < count; i++) {
    if (!startHelperThread(i)) {
      char text[96];
      std::snprintf(text, sizeof text, "Could not start search thread %d; searching with %d\n", i + 1, i);
      consoleLink.output(text);
      break;
    }
    pool.threads = i;
  }
}

int searchThreads() { return pool.threads + 1; }

void startHelperSearches() {
  if (!pool.threads) return;
  std::unique_lock lock(pool.lock);
  copyBoard(searchBoard, pool.root);
  pool.rootPly = searchBoard.ply;
  for (HelperCounts& counts : pool.counts) counts.searches = counts.quiesces = 0;
  pool.started = true;
  beginHelpers(lock);
}

void stopHelperSearches() {
  if (!pool.started) return;
  std::unique_lock lock(pool.lock);
  haltHelpers(lock);
  pool.started = false;
}

void pauseHelperSearches() {
  if (!pool.started) return;
  std::unique_lock lock(pool.lock);
  haltHelpers(lock);
}

void resumeHelperSearches() {
  if (!pool.started || searchControl.stopSearch) return;
  std::unique_lock lock(pool.lock);
  takeRootFromMainSearch();
  beginHelpers(lock);
}

HelperNodes helperNodes() {
  HelperNodes nodes;
  for (int i = 1; i <= pool.threads; i++) {
    nodes.searches += pool.counts[i].searches.load(std::memory_order_relaxed);
    nodes.quiesces += pool.counts[i].quiesces.load(std::memory_order_relaxed);
  }
  return nodes;
}
