// The two offline modes that replay board A of a bughouse game file on
// the engine's game board: "test" prints, after each move of the file (or at one chosen
// position), the move the engine would play with its full thinking output;
// "speedtest" times make/unmake, the evaluation and the quiet-move generator
// over the game's positions. Both expect the engine's start-up to have run.
#pragma once

// Both give the exit status: 0, 1 when the file cannot be opened or read,
// holds no move of board A or has a move that cannot be played (the moves
// before it are still replayed or measured), 2 for the usage.
// argv: program name, "test", file[, move number, colour ("BLACK" or other)].
int runTestMode(int argc, char** argv);
// argv: program name, "speedtest", file.
int runSpeedTest(int argc, char** argv);
