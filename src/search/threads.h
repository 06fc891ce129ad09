// The search threads: the main search's worker, which runs on the thread that
// calls the search, and for machines with more cores ("cores N") N - 1
// helper threads, each with a worker of its own, that search the main
// search's root position and share only the transposition table. What they
// store there the main search finds: it alone decides the move, prints the
// thinking lines and touches the game record and the learn table.
//
// With one thread (the default) no helper runs and the search is the single
// search it always was.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "search/worker.h"

constexpr int kMaxSearchThreads = 64;

// The nodes the helpers have searched since their start, as the main
// search's counters count them.
struct HelperNodes {
  int64_t searches = 0;
  int64_t quiesces = 0;
};

// What the workers of one engine share: its tables, parameters, random
// generator and the game's clocks, the values its boards count in, and the
// context they evaluate in until a search sets its own.
struct SharedRecords {
  TransTable& table;
  const SearchParameters& params;
  Random& random;
  const GameClock& clock;
  const PieceValues& values;
  EvalContext evalContext;
};

class ThreadPool {
 public:
  explicit ThreadPool(const SharedRecords& shared);  // the main search's worker and no helper
  ~ThreadPool();                                     // ends the helper threads
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  Worker& mainWorker() { return *workers_[0]; }
  const Worker& mainWorker() const { return *workers_[0]; }

  // The number of search threads, main search included: 1..kMaxSearchThreads;
  // other values are clamped. Starts or ends helper threads; call it while
  // no search runs. False when a thread could not be started (fewer run).
  bool setThreads(int count);
  int threads() const { return int(workers_.size()); }

  // The main search calls these from its thread. Start: the helpers begin
  // on a copy of the main worker's board, which must stand at the root.
  // Stop: returns once every helper has left its search.
  void startHelpers();
  void stopHelpers();

  // While the main thread handles input in the middle of a search, the
  // helpers wait outside their searches, so that no command changes what
  // they read. A resume takes the root from the main search's board again (a
  // command may have put pieces into the hands) unless the main search is to stop.
  void pauseHelpers();
  void resumeHelpers();

  HelperNodes helperNodes() const;

 private:
  struct HelperCounts {
    std::atomic<int64_t> searches{0};
    std::atomic<int64_t> quiesces{0};
  };

  static int pollHelper(Worker& worker);
  void helperLoop(Worker& worker);
  void runHelperSearch(Worker& worker);
  bool mayBeginSearch(int seen) const { return ending_ || (searching_ && generation_ != seen); }
  void haltHelpers(std::unique_lock<std::mutex>& lock);
  void beginHelpers();
  void endHelperThreads();
  void takeRootFromMainSearch();

  // The lock guards everything below but the atomics; a helper reads the
  // root only while it is counted busy, and the main thread writes it only
  // while none is.
  SharedRecords shared_;
  std::vector<std::unique_ptr<Worker>> workers_;  // [0] the main search's
  std::vector<std::thread> helpers_;              // [i] runs workers_[i + 1]
  mutable std::mutex lock_;
  std::condition_variable wake_;  // helpers: a search begins, or the pool ends
  std::condition_variable idle_;  // main thread: the last busy helper left its search
  int busy_ = 0;                  // helpers inside a search
  int generation_ = 0;            // every start and resume gives a new one
  bool searching_ = false;        // helpers should be searching (not paused, not stopped)
  bool started_ = false;          // between start and stop, paused or not
  bool ending_ = false;           // the helper threads are to end
  std::atomic<bool> stop_{false};
  int rootPly_ = 0;
  std::unique_ptr<Board> root_;
  const Style* rootStyle_ = nullptr;
  SearchLimits rootLimits_;
  EvalContext rootEvalContext_;
  HelperCounts counts_[kMaxSearchThreads];
};

// The search's calls, for the pool the worker belongs to (none: no helpers).
void startHelperSearches(Worker& main);
void stopHelperSearches(Worker& main);
HelperNodes helperNodes(const Worker& main);
