// The command line's own requests: "--help" (or "-h") prints a short usage
// and "--version" the name and version; both end the engine at once,
// without its start-up, before it reads any input.
#pragma once

// The exit status when an argument asks for the usage or the version (after
// printing it on standard output), -1 when none does.
int answerInformationRequest(int argc, const char* const argv[]);
