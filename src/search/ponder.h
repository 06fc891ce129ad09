// Thinking on the opponent's time: every reply of the opponent is searched
// deeper and deeper; what remains is the content of the tables.
#pragma once

class Style;
struct Worker;
// Ponders on the worker's board in the style, within its limits' depth;
// true when every iteration was searched (nothing stopped it).
bool ponder(Worker& worker, const Style& style);
