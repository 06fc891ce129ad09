// Iterative deepening of the strong style at the root of the worker's board, with
// aspiration windows and the strong time use; the same thinking output and
// result as the default root search.
#pragma once

#include "search/root.h"

void strongRootSearch(Worker& worker, int maxIterations, SearchResult& result);
