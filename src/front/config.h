// The configuration file and the personalities: files of command lines,
// found on a search path and executed like lines from the interface.
#pragma once

#include <cstdio>

// Tries DB_DIRECTORY, then the working directory, then HOME; nullptr when
// the file is in none of them. A path of more than 511 characters is not tried.
FILE* openOnSearchPath(const char* name, const char* mode);

// Executes every line of the file; a missing file is skipped silently.
void readConfigFile(const char* name);

// Picks one registered personality at random (seeded from the time, so games
// started within one second pick alike), restores the default parameters and
// reads the personality's file over them.
void choosePersonality();
