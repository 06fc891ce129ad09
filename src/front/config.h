// The configuration file and the personalities: files of command lines,
// found on a search path and executed like lines from the interface.
#pragma once

#include <cstdint>
#include <cstdio>

// Tries DB_DIRECTORY, then the working directory, then HOME; nullptr when
// the file is in none of them. A path of more than 511 characters is not tried.
FILE* openOnSearchPath(const char* name, const char* mode);

// Executes every line of the file. False for a missing file, which is
// skipped silently, and for a file that cannot be read.
bool readConfigFile(const char* name);

// Whether the file is on the search path and can be read.
bool configFileReadable(const char* name);

// The configuration file and the command-line options run between these two;
// a parameter they set (noteParameterSet) stays set under every personality.
void beginConfiguration();
void endConfiguration();
void noteParameterSet(int32_t& field);

// Picks one registered personality at random (seeded from the time, so games
// started within one second pick alike), restores the default parameters
// with the configuration's settings over them and reads the personality's
// file over those. Gives the chosen name when its file could not be read
// (it was there when registered), else nullptr.
const char* choosePersonality();
