#include "search/threads.h"

#include <algorithm>
#include <cstdio>
#include <exception>

#include "movegen/legal.h"
#include "position/makemove.h"
#include "search/poll.h"
#include "search/root.h"
#include "search/scores.h"
#include "search/style.h"

namespace {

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

bool skipsIteration(int index, int iteration) {
  const int row = (index - 1) % kSkipRows;
  return ((iteration + kSkipPhase[row]) / kSkipSize[row]) % 2 == 1;
}

// Every root move once, the first with the full window and the others with
// a null window first; the best move goes to the front for the next depth.
void searchRootMoves(Worker& w, Move* moves, int count, int depth) {
  int alpha = -kInfinity;
  for (int i = 0; i < count; i++) {
    makeMove(w.board, moves[i]);
    const Style& style = *w.style;
    int score = i == 0 ? -kInfinity : -style.searchBelowRoot(w, -alpha - 1, -alpha, depth, true);
    if (i == 0 || (score > alpha && !w.control.stopSearch))
      score = -style.searchBelowRoot(w, -kInfinity, -alpha, depth, false);
    unmakeMove(w.board);
    if (w.control.stopSearch) return;
    if (score > alpha) {
      alpha = score;
      std::rotate(moves, moves + i, moves + i + 1);
    }
  }
}

std::unique_ptr<Worker> newWorker(ThreadPool* pool, const SharedRecords& shared, int index) {
  auto worker = std::make_unique<Worker>();
  worker->index = index;
  worker->pool = pool;
  worker->table = &shared.table;
  worker->params = &shared.params;
  worker->random = &shared.random;
  worker->clock = &shared.clock;
  worker->board.values = &shared.values;
  worker->evalContext = shared.evalContext;
  worker->listener = &quietListener();
  historyReset(worker->history);
  return worker;
}

}  // namespace

ThreadPool::ThreadPool(const SharedRecords& shared)
    : shared_(shared), root_(std::make_unique<Board>()), rootEvalContext_(shared.evalContext) {
  workers_.push_back(newWorker(this, shared_, 0));
}

ThreadPool::~ThreadPool() { endHelperThreads(); }

// The helper's poll: no console, only the stop flag, and the node counts.
int ThreadPool::pollHelper(Worker& w) {
  ThreadPool& pool = *w.pool;
  w.pollCount = kSearchPollInterval - kHelperPollNodes;
  HelperCounts& counts = pool.counts_[w.index];
  counts.searches.store(w.counters.searchCount, std::memory_order_relaxed);
  counts.quiesces.store(w.counters.quiesceCount, std::memory_order_relaxed);
  if (pool.stop_.load(std::memory_order_relaxed)) w.control.stopSearch = 1;
  return 0;
}

void ThreadPool::runHelperSearch(Worker& w) {
  copyBoard(*root_, w.board);
  w.style = rootStyle_;
  w.limits = rootLimits_;
  w.evalContext = rootEvalContext_;
  w.control = SearchControl{};
  w.control.timeBudget = kUnlimitedBudget;
  // A resumed search counts on from where the helper stopped.
  w.counters = SearchCounters{};
  w.counters.searchCount = int32_t(counts_[w.index].searches.load(std::memory_order_relaxed));
  w.counters.quiesceCount = int32_t(counts_[w.index].quiesces.load(std::memory_order_relaxed));
  w.style->beginHelperSearch(w);
  pollHelper(w);
  beginPath(w);
  Move* moves = rootMoves(w);
  const int count = generateRootMoves(w, moves);
  for (int iteration = 2; iteration <= kLastIteration && !w.control.stopSearch; iteration++) {
    if (skipsIteration(w.index, iteration)) continue;
    w.control.iteration = iteration;
    searchRootMoves(w, moves, count, iterDepth(iteration));
  }
  pollHelper(w);
}

void ThreadPool::helperLoop(Worker& w) {
  w.poll = pollHelper;
  int seen = 0;
  std::unique_lock lock(lock_);
  for (;;) {
    wake_.wait(lock, [&] { return mayBeginSearch(seen); });
    if (ending_) return;
    seen = generation_;
    busy_++;
    lock.unlock();
    runHelperSearch(w);
    lock.lock();
    if (--busy_ == 0) idle_.notify_all();
  }
}

// With the lock held: ends the helpers' searches and waits until they have left them.
void ThreadPool::haltHelpers(std::unique_lock<std::mutex>& lock) {
  searching_ = false;
  stop_ = true;
  idle_.wait(lock, [this] { return busy_ == 0; });
}

void ThreadPool::beginHelpers() {
  stop_ = false;
  searching_ = true;
  generation_++;
  wake_.notify_all();
}

void ThreadPool::endHelperThreads() {
  {
    std::unique_lock lock(lock_);
    ending_ = true;
    wake_.notify_all();
  }
  for (std::thread& helper : helpers_) helper.join();
  helpers_.clear();
  workers_.resize(1);
  ending_ = false;
}

bool ThreadPool::setThreads(int count) {
  count = std::clamp(count, 1, kMaxSearchThreads);
  if (!helpers_.empty()) endHelperThreads();
  for (int i = 1; i < count; i++) {
    // Short of memory for the worker or of a thread for it, the search goes
    // on with the helpers it has.
    try {
      workers_.push_back(newWorker(this, shared_, i));
      helpers_.emplace_back(&ThreadPool::helperLoop, this, std::ref(*workers_.back()));
    } catch (const std::exception&) {
      if (workers_.size() > helpers_.size() + 1) workers_.pop_back();
      return false;
    }
  }
  return true;
}

// The root again from the main search's board, which may stand deep in its tree.
void ThreadPool::takeRootFromMainSearch() {
  Board& root = *root_;
  copyBoard(mainWorker().board, root);
  while (root.ply > rootPly_) {
    if (nullMoveMarks(mainWorker()).at(root.ply - 1))
      unmakeNullMove(root);
    else
      unmakeMove(root);
  }
}

void ThreadPool::startHelpers() {
  if (helpers_.empty()) return;
  std::unique_lock lock(lock_);
  copyBoard(mainWorker().board, *root_);
  rootPly_ = mainWorker().board.ply;
  rootStyle_ = mainWorker().style;
  rootLimits_ = mainWorker().limits;
  rootEvalContext_ = mainWorker().evalContext;
  for (HelperCounts& counts : counts_) counts.searches = counts.quiesces = 0;
  started_ = true;
  beginHelpers();
}

void ThreadPool::stopHelpers() {
  if (!started_) return;
  std::unique_lock lock(lock_);
  haltHelpers(lock);
  started_ = false;
}

void ThreadPool::pauseHelpers() {
  if (!started_) return;
  std::unique_lock lock(lock_);
  haltHelpers(lock);
}

void ThreadPool::resumeHelpers() {
  if (!started_ || mainWorker().control.stopSearch) return;
  std::unique_lock lock(lock_);
  takeRootFromMainSearch();
  beginHelpers();
}

HelperNodes ThreadPool::helperNodes() const {
  HelperNodes nodes;
  for (int i = 1; i < threads(); i++) {
    nodes.searches += counts_[i].searches.load(std::memory_order_relaxed);
    nodes.quiesces += counts_[i].quiesces.load(std::memory_order_relaxed);
  }
  return nodes;
}

void startHelperSearches(Worker& main) {
  if (main.pool) main.pool->startHelpers();
}

void stopHelperSearches(Worker& main) {
  if (main.pool) main.pool->stopHelpers();
}

HelperNodes helperNodes(const Worker& main) { return main.pool ? main.pool->helperNodes() : HelperNodes{}; }

int64_t searchedNodes(const Worker& main) {
  const HelperNodes helpers = helperNodes(main);
  return int64_t(main.counters.searchCount) + main.counters.quiesceCount + helpers.searches + helpers.quiesces;
}
