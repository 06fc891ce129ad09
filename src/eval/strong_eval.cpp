#include "eval/strong_eval.h"

#include "eval/eval.h"

// Until the strong style has terms of its own it scores as the default one.
int strongEval(const Board& board) { return eval(board); }
