// Shared fixtures for the unit tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "position/board.h"
#include "search/root.h"

// A new front end and engine (front/frontend.h) with fixed parameters (the
// default piece values, the given defactor): each test begins on its own.
void useFreshEngine(int defactorValue = 1);

// The engine's fixed parameters again, with the piece-square tables built
// for the given defactor; the rest of the engine stays as it is.
void initEngineTables(int defactorValue = 1);

// Loads a position into the board (asserting that it loads) with the
// variant's make and unmake installed and the engine's values to count in.
void loadPosition(Board& board, const std::string& fen, bool crazyhouse = true);

// A row of tests/data/perft.tsv: the reference engine's leaf count of a
// position at a depth.
struct PerftRow {
  std::string variant, fen;
  int depth;
  uint64_t nodes;
};
std::vector<PerftRow> perftRows(uint64_t maxNodes);  // the rows of at most maxNodes leaves

// A row of tests/data/tactics.tsv: a position with one clear best move (best
// may list several equal ones, separated by blanks).
struct Tactic {
  bool crazyhouse;
  std::string fen, best, note;
};
std::vector<Tactic> tactics();
// The tactic's position searched to the depth limit ("sd") by the style in
// force, from cleared tables, ordering and counters, the output kept out
// of the test's.
SearchResult searchTactic(const Tactic& t, int depth);

// Sets every learn entry to zeros; a new transposition table keeps them.
void emptyLearnTable();

// A move in coordinate text (e2e4, P@e4, e7e8Q) for tests, with the moving
// piece read from the board.
Move moveFromText(const Board& board, const std::string& text);

// Plays seeded random legal games from the board's position: before each
// move `visit` is called with the board and the move about to be made; a
// game that reaches a position without legal moves, or `maxGamePlies`,
// starts again from the original position. Stops after `totalPlies` moves.
template <typename Visit>
void randomPlayout(Board& board, unsigned seed, int totalPlies, int maxGamePlies, Visit visit);

// True when the two boards are equal in every byte except the entries
// indexed by the ply after `ply` (newAttacks) and by `ply` (history, moveHistory).
bool sameExceptPoppedPly(const Board& a, const Board& b, int ply);

#include "support_playout.h"
