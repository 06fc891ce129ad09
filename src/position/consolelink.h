// The lower layers' one way to the console: the routines the front end
// installs at start-up (front/console.h). Until then output goes nowhere and
// the polls find no input.
#pragma once

struct ConsoleLink {
  void (*output)(const char* text);  // standard output and the log
  int (*poll)();                     // hands waiting lines to the command interpreter; 1 if it did
  int (*pollAfterPause)();           // the same after a pause of a few milliseconds or a new line
  bool (*waitForInput)();            // until at least one line has been handled; false if none will be
};
extern ConsoleLink consoleLink;
