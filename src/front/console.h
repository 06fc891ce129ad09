// The console: the one output routine (standard output plus the log), the
// reader thread that collects input lines, and the polls through which the
// main thread takes those lines and hands them to the command interpreter.
#pragma once

#include <string>

#include "front/state.h"

// Writes text to standard output and copies it to the log behind the "> "
// marker. A write failure other than an interrupted call ends the process.
void output(const char* text);

// Writes text to standard output and the log as it is, whatever the protocol.
void outputAsIs(const char* text);

// What a lower layer returned for the user (a notice, a failure's reason),
// through output; an empty text writes nothing, not even the log's marker.
void outputUnlessEmpty(const std::string& text);

// The protocol the console serves. By default every input line goes to the
// command interpreter and every output text is written as it is; a second
// protocol front end (UCI) takes the lines itself, watches every poll, and
// rewrites the texts that the rest of the engine writes.
constexpr int kLongestInputLine = 8191;  // the most any protocol takes, terminator excluded
struct ConsoleProtocol {
  void (*takeLine)(const char* line);
  void (*atPoll)();                         // nullptr: nothing
  void (*rewriteOutput)(const char* text);  // nullptr: written as it is
  int maxLineLength;                        // a longer line is ignored as a whole, with a notice
  // Ends whatever the engine is doing once it is to quit, so that it gives
  // the answer it owes (a move) at once and then ends.
  void (*stopForQuit)();
  // True for a line that must wait until the running search has ended (the
  // protocol has asked it to end): the console keeps it, and every line
  // after it, for a later poll. nullptr: every line is taken at once.
  bool (*waitsForIdle)(const char* line) = nullptr;
};
extern const ConsoleProtocol kCommandProtocol;
void useConsoleProtocol(const ConsoleProtocol& protocol);

// Offline tools run the search without reading input: the polls return at
// once and waiting for input does not wait.
void setConsoleOffline(bool offline);

// 1 if at least one line was handed to the interpreter, or kept waiting for
// the end of the search it has ended.
int pollInput();
// Returns once at least one line has been handled: true; false, without
// waiting, once the engine is to quit, for then no further line is taken.
bool waitForInput();
// Waits until a line has arrived or a few milliseconds have passed, without
// using the processor meanwhile, then polls; for the loops that wait on a flag.
int pollInputAfterPause();
// Waits for input until a command asks the search to stop or ends the
// analysis; returns at once when the console is offline.
void waitForStopRequest();
void requestStop();  // stops the search unless the engine sits and is not pondering
void stopReader();   // tells the reader thread to end; it is not waited for
// Gives the lower layers these routines through the console link (position/consolelink.h).
void installConsoleLink();

// "quit", the end of input and SIGTERM: the engine takes no further line,
// ends what it is doing, gives the answer it owes, and then its main loop
// ends the process (quitEngine).
void requestQuit();
bool quitRequested();

// Flushes every open stream (the log among them) and ends the process at
// once, without running destructors under the still-running reader thread.
[[noreturn]] void endProcess(int status);
