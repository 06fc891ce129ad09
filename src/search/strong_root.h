// Iterative deepening of the strong style at the root of searchBoard, with
// aspiration windows and the strong time use; the same thinking output and
// result as the default root search.
#pragma once

#include "search/root.h"

void strongRootSearch(int maxIterations, SearchResult& result);
