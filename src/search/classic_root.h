// The default style at the root: iterative deepening from the root
// position's table entry, each root move searched with a null window first,
// the budget doubled while the search is in trouble, and the learned bonus
// spent on the clock.
#pragma once

class Style;
const Style& classicStyle();
