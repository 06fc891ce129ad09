/*
 * Starts the console link on do-nothing stubs, so its pointers are never null at start-up.
 */
#include "position/consolelink.h"

namespace {
void writeNothing(const char*) {}
int pollNothing() { return 0; }
bool waitForNothing() { return false; }
}  // namespace

ConsoleLink consoleLink = {writeNothing, pollNothing, pollNothing, waitForNothing};
