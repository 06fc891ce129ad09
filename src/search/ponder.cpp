#include "search/ponder.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "movegen/legal.h"
#include "position/consolelink.h"
#include "position/game.h"
#include "position/notation.h"
#include "position/state.h"
#include "search/control.h"
#include "search/root.h"
#include "search/search.h"
#include "search/state.h"
#include "search/strong_search.h"
#include "search/threads.h"

namespace {

constexpr int kIterations = 32;

// Pondering goes as deep as a decision may: 31 iterations, or as many as
// the "sd" limit allows.
int iterationLimit() { return searchParams.maxDepth != 0 ? std::min(searchParams.maxDepth, kIterations) : kIterations; }

void sortByScore(Move* moves, int* scores, int count) {
  for (bool swapped = true; swapped;) {
    swapped = false;
    for (int i = 0; i + 1 < count; i++)
      if (scores[i + 1] > scores[i]) {
        std::swap(scores[i], scores[i + 1]);
        std::swap(moves[i], moves[i + 1]);
        swapped = true;
      }
  }
}

void printPonderLine(Move move, int score, int reduction) {
  char text[96], moveText[8];
  moveToText(move, moveText);
  std::snprintf(text, sizeof text, "pondering %s %6d [%2d-%2d]\n", moveText, score, searchControl.iteration,
                searchControl.iteration + reduction / 4);
  consoleLink.output(text);
}

}  // namespace

void ponder() {
  searchControl.pondering = 1;
  copyBoard(gameBoard, searchBoard);
  searchBoard.inCheck[searchBoard.ply] = 0;
  searchControl.stopSearch = 0;
  searchControl.iteration = 1;
  searchControl.timeBudget = kUnlimitedBudget;
  static Move moves[kMaxMoves];
  static int scores[kMaxMoves];
  const int count = generateLegalMoves(searchBoard, moves);
  for (int i = 0; i < count; i++) scores[i] = 0;
  int reduction = 0;
  const int limit = iterationLimit();
  startHelperSearches();
  while (!searchControl.stopSearch && searchControl.iteration < limit) {
    if (searchControl.iteration > 5 && thinkingOutput.shown) printPonderLine(moves[0], scores[0], reduction);
    reduction = 0;
    for (int i = 0; i < count && !searchControl.stopSearch; i++) {
      // Once a reply falls well behind the one before it, the rest of the list is searched a ply less deep.
      if (i > 0 && searchControl.iteration > 3 && scores[i - 1] > scores[i] + 80) reduction -= 4;
      makeMove(searchBoard, moves[i]);
      const int score = -searchByStyle(-kInfinity, kInfinity, iterDepth(searchControl.iteration - 1) + reduction, 1);
      unmakeMove(searchBoard);
      if (!searchControl.stopSearch) scores[i] = score;
    }
    if (searchControl.stopSearch) break;
    sortByScore(moves, scores, count);
    searchControl.iteration++;
  }
  stopHelperSearches();
  searchControl.pondering = 0;
  consoleLink.output("\n");
  // Everything is searched: wait for the opponent's move (or the end of the game or of the engine).
  if (searchControl.iteration >= limit)
    while (gameBoard.sideToMove != gameBoard.engineColor && modes.gameInProgress && !modes.forceMode &&
           !modes.analyzeMode && consoleLink.waitForInput()) {
    }
}
