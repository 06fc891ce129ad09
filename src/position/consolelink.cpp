#include "position/consolelink.h"

namespace {
void writeNothing(const char*) {}
int pollNothing() { return 0; }
void waitForNothing() {}
}  // namespace

ConsoleLink consoleLink = {writeNothing, pollNothing, pollNothing, waitForNothing, waitForNothing};
