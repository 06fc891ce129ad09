// Thinking on the opponent's time: every reply of the opponent is searched
// deeper and deeper; what remains is the content of the tables.
#pragma once

class Style;
struct Worker;
void ponder(Worker& worker, const Style& style);
