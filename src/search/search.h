// The alpha-beta node procedure and the quiescence search, on the worker's
// board. Depths are in quarter plies; height is the distance from the root in plies.
#pragma once

#include "search/scores.h"

struct Worker;
int search(Worker& worker, int alpha, int beta, int depth, int height, int afterNull);
int quiesce(Worker& worker, int alpha, int beta, int height);

struct Board;
struct EvalContext;
// The score of a node without a legal move: mated, or in bughouse, when a
// dropped piece could still block the check, a mate that may not come.
int scoreWithoutMoves(const Board& board, const EvalContext& context);
