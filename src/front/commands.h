// The command interpreter: every line from the interface, the configuration
// files and the command line is executed here, on the main thread.
#pragma once

#include <cstddef>
#include <cstdint>

void interpretCommand(const char* line);

// The limits of the searches the xboard protocol starts, from its settings
// as they stand: "sd", "st", "level" and the analysis mode.
struct SearchLimits;
class LimitsSource;
SearchLimits xboardLimits();
const LimitsSource& xboardLimitsSource();

// The leading digits of a text with an optional sign; 0 for none, and the
// nearest end of the int range for a value beyond it.
int32_t readNumber(const char* text);
// The interface's centiseconds as a Board clock in milliseconds, none left for a negative time.
int32_t clockFromCentiseconds(int32_t centiseconds);

// The end of the run, once "quit", "exit", the end of input or a
// termination signal has been taken and the move owed has been given
// (requestQuit, front/console.h): answers the pings still waiting for that
// move and saves the learn file when learning is on.
[[noreturn]] void quitEngine();

// Ends the running decision without a move, for a game that ends or begins.
void abandonDecision();
// Answers the pings that came while the engine was to move, once it no longer is.
void answerDeferredPings();
// "hash N": tables of N megabytes, or the default ones when those cannot be made.
void resizeTablesToMegabytes(int32_t megabytes);
// Stops the search and has the decision search again with a cleared table.
void restartSearch();
// Sets gameBoard's holdings from a text such as "[PNN][p]" (white's hand
// first); a bad text changes nothing.
void setHoldingsFromText(const char* text);
// "variant" and "reset": "bughouse" starts a bughouse game, any other word crazyhouse.
void startNewGame(const char* variantWord);

// The strong style's network by name: a file, "default" or "none" (see
// chooseNetwork); a search running meanwhile goes on with it.
bool switchNetwork(const char* name, char* message, size_t size);

// The style of that name plays from now on (search/style.h), with the fixed
// parameters if it asks for them; false for a name of none.
bool chooseStyle(const char* name);
