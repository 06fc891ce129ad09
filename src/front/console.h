// The console: the one output routine (standard output plus the log), the
// reader thread that collects input lines, and the polls through which the
// main thread takes those lines and hands them to the command interpreter.
#pragma once

#include "front/state.h"

// Writes text to standard output and copies it to the log behind the "> "
// marker. A write failure other than an interrupted call ends the process.
void output(const char* text);

// Offline tools run the search without reading input: the polls return at
// once and waiting for input does not wait.
void setConsoleOffline(bool offline);

int pollInput();      // 1 if at least one line was handed to the interpreter
void waitForInput();  // returns once at least one line has been handled
// Waits until a line has arrived or a few milliseconds have passed, without
// using the processor meanwhile, then polls; for the loops that wait on a flag.
int pollInputAfterPause();
// Waits for input until a command asks the search to stop or ends the
// analysis; returns at once when the console is offline.
void waitForStopRequest();
void requestStop();  // stops the search unless the engine sits and is not pondering
void stopReader();
// Gives the lower layers these routines through the console link (position/consolelink.h).
void installConsoleLink();  // tells the reader thread to end; it is not waited for

// Flushes every open stream (the log among them) and ends the process at
// once, without running destructors under the still-running reader thread.
[[noreturn]] void endProcess(int status);
