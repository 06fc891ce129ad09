// A fixed-depth search over built-in positions: a regression signature (the
// node count is the same in every run on every machine) and a speed figure.
#pragma once

// "tarnwick bench [DEPTH]"; argv[0] is "bench". Returns the exit status.
int runBench(int argc, char** argv);
