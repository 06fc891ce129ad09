/*
 * Sets up what the engine tests start from: a prepared engine, positions loaded into boards, and
 * rows of reference data read from tab-separated files. Most of it works on the one object behind
 * engine(), whose settings, tables and main worker are shared, so what one test leaves there is
 * seen by the next unless it is reset. A tactic row goes from its file through loadPosition into
 * the game board, then to the main worker's board, where the root search runs on it.
 */
#include "support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

#include "decision/engine.h"
#include "engine_process.h"
#include "front/commands.h"
#include "front/console.h"
#include "front/frontend.h"
#include "front/startup.h"
#include "front/state.h"
#include "position/fen.h"
#include "search/control.h"
#include "search/history.h"
#include "search/records.h"
#include "search/strong_state.h"
#include "search/threads.h"
#include "search/trans.h"

// The test program's start-up: the lower layers write through the console
// link from the first test on, as they do in the engine.
const bool consoleLinked = (installConsoleLink(), true);

void useFreshEngine(int defactorValue) {
  renewFrontEnd();
  prepareFixedEngine(defactorValue);
}

void initEngineTables(int defactorValue) { prepareFixedEngine(defactorValue); }

// A failed ASSERT_TRUE returns from this function only; the caller runs on with whatever the board
// then holds.
void loadPosition(Board& board, const std::string& fen, bool crazyhouse) {
  setVariant(board, crazyhouse);
  // The board keeps a pointer into the engine's settings, not a copy, so a later change to those
  // values also counts for boards already loaded.
  board.values = &engine().settings.values;
  std::string error;
  ASSERT_TRUE(loadFen(board, fen, &error)) << fen << ": " << error;
}

std::vector<PerftRow> perftRows(uint64_t maxNodes) {
  std::ifstream in(std::string(TARNWICK_DATA_DIR) + "/perft.tsv");
  std::vector<PerftRow> rows;
  std::string line;
  std::getline(in, line);  // header
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    PerftRow row;
    std::string depth, nodes;
    std::getline(fields, row.variant, '\t');
    std::getline(fields, row.fen, '\t');
    std::getline(fields, depth, '\t');
    std::getline(fields, nodes, '\t');
    // std::stoi and std::stoull throw on an empty field, so a blank line in the file ends the
    // reading with an exception.
    row.depth = std::stoi(depth);
    row.nodes = std::stoull(nodes);
    if (row.nodes <= maxNodes) rows.push_back(row);
  }
  return rows;
}

std::vector<Tactic> tactics() {
  std::ifstream in(std::string(TARNWICK_DATA_DIR) + "/tactics.tsv");
  std::vector<Tactic> rows;
  std::string line, variant;
  std::getline(in, line);  // header
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    Tactic t;
    std::getline(fields, variant, '\t');
    std::getline(fields, t.fen, '\t');
    std::getline(fields, t.best, '\t');
    std::getline(fields, t.note, '\t');
    t.crazyhouse = variant == "crazyhouse";
    rows.push_back(t);
  }
  return rows;
}

SearchResult searchTactic(const Tactic& t, int depth) {
  loadPosition(engine().game.board, t.fen, t.crazyhouse);
  copyBoard(engine().game.board, engine().mainWorker().board);
  clearTrans(engine().table);
  historyReset(engine().mainWorker().history);
  resetStrongOrdering(engine().mainWorker().strongOrdering);
  // The counts start from zero so that a caller can read this search's nodes alone from the worker
  // afterwards.
  engine().mainWorker().control.stopSearch = engine().mainWorker().counters.searchCount =
      engine().mainWorker().counters.quiesceCount = 0;
  engine().settings.search.maxDepth = depth;
  SearchResult result{kNoMove, 0};
  OutputCapture quiet;
  engine().mainWorker().limits = xboardLimits();
  rootSearch(engine().mainWorker(), engine().style(), 32, result);
  return result;
}

void emptyLearnTable() {
  for (int side = 0; side < 2; side++) std::fill_n(engine().table.learn[side], kLearnEntries, LearnEntry{});
}

// Squares are read by position in the text: in e7e8Q, square(0) is file 4, rank 6 and square(2) is
// file 4, rank 7, counted from 0. The board must still be as before the move, since the moving
// piece comes from the from-square.
Move moveFromText(const Board& board, const std::string& text) {
  auto square = [&](size_t i) { return makeSquare(text[i] - 'a', text[i + 1] - '1'); };
  auto piece = [](char c) { return PieceCode(std::strchr(" PRNBQK", std::toupper(c)) - " PRNBQK"); };
  if (text[1] == '@') return makeMoveWord(kDropFrom, square(2), piece(text[0]));
  const Square from = square(0), to = square(2);
  return makeMoveWord(from, to, board.squares[from], text.size() > 4 ? piece(text[4]) : kEmpty);
}

bool sameExceptPoppedPly(const Board& a, const Board& b, int ply) {
  static Board left, right;
  copyBoard(a, left);
  copyBoard(b, right);
  right.newAttacks[ply + 1] = left.newAttacks[ply + 1];
  // Copied as raw bytes, padding included, because the memcmp below compares padding too.
  std::memcpy(&right.history[ply], &left.history[ply], sizeof(HistoryEntry));
  right.moveHistory[ply] = left.moveHistory[ply];
  return std::memcmp(&left, &right, sizeof(Board)) == 0;
}
