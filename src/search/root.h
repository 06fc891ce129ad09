// Iterative deepening at the root of the worker's board: what the styles'
// root searches share, and the reports they give the worker's listener.
#pragma once

#include "position/types.h"

struct SearchResult {
  Move move;  // no move when there is none
  int score;
};

// Root depth of iteration k in quarter plies: 0, 4, 8, ... up to iteration 31;
// iterations past 31 (while sitting) keep the depth of iteration 31.
constexpr int iterDepth(int k) { return k <= 1 ? 0 : 4 * ((k < 31 ? k : 31) - 1); }

class Style;
struct Worker;
// Searches the worker's board in the style.
void rootSearch(Worker& worker, const Style& style, int maxIterations, SearchResult& result);

// What the root search of every style shares: the start (the legal root
// moves in moveStack[0]; 0 when there is nothing to search: no legal move, or
// a single one in crazyhouse, whose result is then set), and the end (the
// report of the result; limitReached: the depth or time limit ended the search).
int beginRootSearch(Worker& worker, SearchResult& result);
void endRootSearch(Worker& worker, SearchResult& result, bool limitReached);
// The legal moves of the worker's board that the search's limits let it
// search (all of them, or those of "searchmoves"); their count.
int generateRootMoves(Worker& worker, Move* moves);
void setRootLine(Worker& worker, Move move);
// The root moves from first to count by rootScores, highest first, stable.
void sortRootMoves(Worker& worker, int count, int first = 0);

// Several lines: line k of an iteration searches the root moves from k on,
// the best of them ending at place k, so that the first k places hold the
// best k moves in order. How many lines the search keeps (1: the best move
// alone, as one line is searched without them).
int linesToSearch(const Worker& worker, int count);
// Keeps the root line now at pvTable[0] as line k of the iteration under way.
void keepLine(Worker& worker, int k, int score);
// The completed iteration's lines become the ones shown and played, in
// order, best first; the result and the root line become the best of them.
void orderLines(Worker& worker, int lines, SearchResult& result);
// A new best line (at pvTable[0]), and a finished iteration, to the worker's listener.
void reportBestLine(Worker& worker, const SearchResult& result);
void reportIterationDone(Worker& worker, const SearchResult& result);
// A mate found, a lost position or an only move ends the search.
bool shouldStopAfterIteration(const Worker& worker, const SearchResult& result);

// The score the thinking output shows for a root score with its line: a
// mate or an evaluation as it is. A score beyond any evaluation that is no
// mate is a verdict of the search (a shallow node that could not stand pat
// and found no forcing move, a bughouse mate that a dropped piece could
// still block, or no score at all yet): it shows as the evaluation of the
// position where the line ends, with the root move's learned bonus.
int shownScore(Worker& worker, int score, const Move* line, int length);
// The same for a score of the search below the root, which carries no
// learned bonus (a pondered reply's).
int shownSearchScore(Worker& worker, int score, const Move* line, int length);
