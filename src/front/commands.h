// The command interpreter: every line from the interface, the configuration
// files and the command line is executed here, on the main thread.
#pragma once

void interpretCommand(const char* line);

// The end of the run, shared by "quit", "exit" and a termination signal.
[[noreturn]] void quitEngine();
