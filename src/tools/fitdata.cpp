/*
 * Turns positions read as FENs into training data, in two ways. The evaluation terms come from a
 * local board that is only loaded and read, while a label comes from loading the engine's game
 * board, copying it to the main worker and running a full search there. A line that fails to load
 * still prints "error", so output can be matched to input by line number. The engine is prepared
 * before either loop uses its settings or tables.
 */
#include "tools/fitdata.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>

#include "decision/engine.h"
#include "eval/eval.h"
#include "eval/strong_eval.h"
#include "front/console.h"
#include "front/movetext.h"
#include "front/startup.h"
#include "front/state.h"
#include "platform/platform.h"
#include "position/fen.h"
#include "search/history.h"
#include "search/records.h"
#include "search/root.h"
#include "search/strong_state.h"
#include "search/style.h"
#include "search/threads.h"
#include "search/trans.h"

namespace {

// A missing argument means crazyhouse. The flag is written even when the name is refused, so
// callers must test the return value first.
bool readVariant(int argc, char** argv, bool* crazyhouse) {
  const std::string variant = argc > 1 ? argv[1] : "crazyhouse";
  *crazyhouse = variant == "crazyhouse";
  return variant == "crazyhouse" || variant == "bughouse";
}

void printTerms(const Board& board) {
  StrongTerms terms;
  strongTerms(board, terms);
  std::printf("%d", handPenalty(board, engine().evalContext()));
  for (int value : terms.linear) std::printf(" %d", value);
  for (const auto& king : terms.king)
    for (int value : king) std::printf(" %d", value);
  std::printf("\n");
}

void printSearch(FILE* report, int depth) {
  // Whatever an earlier position left in the table, the history or the move ordering would
  // otherwise make a score depend on the order of the input lines.
  clearTrans(engine().table);
  historyReset(engine().mainWorker().history);
  resetStrongOrdering(engine().mainWorker().strongOrdering);
  // Resetting the whole structure first leaves depth as the one limit that differs from the
  // defaults.
  engine().mainWorker().limits = SearchLimits{};
  engine().mainWorker().limits.depth = depth;
  engine().mainWorker().control.stopSearch = 0;
  copyBoard(engine().game.board, engine().mainWorker().board);
  SearchResult result{kNoMove, 0};
  rootSearch(engine().mainWorker(), *findStyle("strong"), 32, result);
  char move[8];
  moveToText(result.move, move);
  std::fprintf(report, "%d %s\n", result.score, move);
  std::fflush(report);
}

}  // namespace

int runEvalTerms(int argc, char** argv) {
  bool crazyhouse;
  if (!readVariant(argc, argv, &crazyhouse) || argc > 2) {
    std::fprintf(stderr, "evalterms: usage: tarnwick evalterms [crazyhouse|bughouse] < FENs\n");
    return 2;
  }
  prepareFixedEngine();
  const auto owned = std::make_unique<Board>();
  Board& board = *owned;
  setVariant(board, crazyhouse);
  board.values = &engine().settings.values;
  for (std::string fen; std::getline(std::cin, fen);) {
    std::string error;
    if (loadFen(board, fen, &error))
      printTerms(board);
    else
      std::printf("error\n");
  }
  return 0;
}

int runLabel(int argc, char** argv) {
  bool crazyhouse;
  const int depth = argc > 2 ? std::atoi(argv[2]) : 0;
  // Text that is not a number becomes 0 in atoi and fails the lower bound. Requiring argc to be 3
  // means the variant cannot be left out here.
  if (!readVariant(argc, argv, &crazyhouse) || argc != 3 || depth < 1 || depth > 31) {
    std::fprintf(stderr, "label: usage: tarnwick label crazyhouse|bughouse DEPTH < FENs\n");
    return 2;
  }
  // The search's own lines (thinking, summary) go nowhere; the scores go to the real output.
  std::fflush(stdout);
  // The duplicate must be taken before freopen, which closes the stream's original descriptor.
  FILE* report = duplicateStandardOutput();
  if (!report || !std::freopen(kNullDevice, "w", stdout)) {
    std::fprintf(stderr, "label: cannot set up the output\n");
    return 1;
  }
  setConsoleOffline(true);
  prepareFixedEngine();
  if (allocTables(engine().table, kDefaultTableBytes) != 0) {
    std::fprintf(stderr, "label: not enough memory for the tables\n");
    return 1;
  }
  for (std::string fen; std::getline(std::cin, fen);) {
    setVariant(engine().game.board, crazyhouse);
    std::string error;
    if (loadFen(engine().game.board, fen, &error))
      printSearch(report, depth);
    else
      std::fprintf(report, "error\n");
  }
  std::fclose(report);
  return 0;
}
