// The selective search of the strong style, on the worker's board: principal
// variation search with null-move, futility and exchange pruning, late-move
// reductions and a quiescence search that answers checks. Depths are in
// quarter plies, height is the distance from the root; scores follow the
// default search's conventions (mates beyond +-20000, 10 a move).
#pragma once

#include "position/types.h"

constexpr int kPly = 4;

// cutNode: the node is expected to fail high (its parent searches it with a
// null window after a better sibling).
struct Worker;
int strongSearch(Worker& worker, int alpha, int beta, int depth, int height, bool cutNode);
// withChecks: the first ply of the quiescence, which also tries checks.
int strongQuiesce(Worker& worker, int alpha, int beta, int height, bool withChecks);
// The strong style's evaluation of a board for the side to move: the
// network's in force, worked out from the board alone, or the hand-made one.
struct Board;
struct EvalContext;
int strongStaticScore(const Board& board, const EvalContext& context);
