// Start-up, the command-line options and the main loop.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TransTable;

void startUp();
// The configuration file, "tw-VERSION.ini" on the search path, as start-up reads it.
void readStartUpConfiguration();

// The engine for tools and tests that must search the same tree in every
// run: the defaults with fixed values in place of the four random draws
// (nullReduct 2, nkfactor 9, bcfactor 6, the given defactor), moves
// generated in the order of a new game.
void prepareFixedEngine(int defactorValue = 2);

// makeTables, its line written through output; 0, or -1 with no table left.
int allocTables(TransTable& table, uint64_t bytes);

// The options as command lines: "-hash 64 -sd 8" gives "hash 64" and "sd 8".
// Arguments that follow no option are ignored.
std::vector<std::string> commandLinesFromArguments(int argc, const char* const argv[]);
void runCommandLineOptions(int argc, const char* const argv[]);

void sendGameEndLines();  // once per game, unless already sent
void mainLoopCycle();     // one cycle's work before its pause and input poll
[[noreturn]] void mainLoop();
