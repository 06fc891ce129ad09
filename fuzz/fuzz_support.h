// What every fuzz target needs: a scratch directory to work in (the engine
// reads and writes its files in the working directory), standard output
// sent nowhere, and a way to report a broken invariant that the fuzzer sees.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

// A fresh directory that is also HOME and DB_DIRECTORY, so that no file of
// the machine (configuration, personalities, learn file) is ever read.
inline std::string enterScratchDirectory() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/tarnwick-fuzz-XXXXXX";
  if (!mkdtemp(pattern.data()) || chdir(pattern.c_str()) != 0) {
    std::perror("scratch directory");
    std::abort();
  }
  setenv("HOME", pattern.c_str(), 1);
  setenv("DB_DIRECTORY", pattern.c_str(), 1);
  return pattern;
}

// The engine writes a great deal to standard output; the fuzzer reports on
// standard error, which stays as it is.
inline void silenceStandardOutput() {
  const int devNull = open("/dev/null", O_WRONLY);
  if (devNull < 0 || dup2(devNull, STDOUT_FILENO) < 0) std::abort();
  close(devNull);
}

inline void writeWholeFile(const char* name, const void* data, size_t size) {
  FILE* file = std::fopen(name, "wb");
  if (!file || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0) {
    std::perror(name);
    std::abort();
  }
}

[[noreturn]] inline void invariantBroken(const std::string& what) {
  std::fprintf(stderr, "INVARIANT BROKEN: %s\n", what.c_str());
  std::abort();
}
