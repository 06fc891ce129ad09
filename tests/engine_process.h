// Test harnesses for what the engine writes.
//
// EngineProcess runs the built engine as a child process, talking to it
// through pipes, in a fresh temporary directory that is also its HOME and
// DB_DIRECTORY (so no configuration or learn file of the machine is seen).
//
// OutputCapture redirects this process's standard output and the engine's
// log to temporary files for the life of the object, for unit tests of
// routines that write through output().
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

class EngineProcess {
 public:
  // How long a wait for an answer lasts before the test gives up: long, so
  // that a busy machine never fails a test whose answer is only late.
  static constexpr int kTimeoutMs = 60000;

  struct File {
    std::string name;  // in the engine's directory
    std::string bytes;
  };
  // The files are written into the directory before the engine starts.
  explicit EngineProcess(const std::vector<std::string>& arguments = {}, const std::vector<File>& files = {});
  ~EngineProcess();  // kills the engine if it still runs, removes the directory
  EngineProcess(const EngineProcess&) = delete;
  EngineProcess& operator=(const EngineProcess&) = delete;

  bool send(const std::string& line);      // writes the line and "\n"; false if the engine stopped reading
  bool sendRaw(const std::string& bytes);  // writes the bytes as they are
  void closeInput();
  void closeOutput();  // stops reading standard output, so the engine's next write fails
  void signal(int number);

  // Reads standard output until text appears after the end of the previous
  // match, and moves past it. False if the time runs out or the output ends.
  bool readUntil(const std::string& text, int timeoutMs = kTimeoutMs);
  // Reads standard output until the test holds for all of it read so far;
  // false if the time runs out or the output ends.
  bool readUntilOutput(const std::function<bool(const std::string&)>& holds, int timeoutMs = kTimeoutMs);
  const std::string& output() const { return output_; }  // all standard output read so far

  // The exit status, 128 + the signal number if a signal ended the engine,
  // or -1 if it did not end in time (it keeps running). Reads standard
  // output meanwhile.
  int waitForExit(int timeoutMs = kTimeoutMs);

  std::string log() const;  // the log file, "" if there is none
  // Waits until the log holds text, e.g. the record of a line the engine
  // has taken; false if the time runs out.
  bool waitForLog(const std::string& text, int timeoutMs = kTimeoutMs);
  std::string errorOutput() const;  // everything written to standard error
  // The processor time the running engine has used so far, all its threads
  // together, in milliseconds; -1 if it cannot be read.
  long cpuTimeMs() const;
  // The time the engine's threads have spent waiting for a processor so
  // far, all of them together, in milliseconds: after the engine has ended,
  // what was last read; 0 where the system does not tell.
  long processorWaitMs() const;
  const std::string& directory() const { return directory_; }

 private:
  bool readSome(int timeoutMs);  // false at the end of the output or on timeout
  void killIfRunning();

  std::string directory_;
  pid_t pid_ = -1;
  mutable std::map<std::string, long> threadWaitMs_;  // by thread id, as last read
  int input_ = -1;
  int outputPipe_ = -1;
  std::string output_;
  size_t matchEnd_ = 0;
};

// The learned entries of a learn file: how many entries hold each score.
std::map<int, int> learnedScores(const std::string& path);

class OutputCapture {
 public:
  OutputCapture();
  ~OutputCapture();
  OutputCapture(const OutputCapture&) = delete;
  OutputCapture& operator=(const OutputCapture&) = delete;

  std::string standardOutput() const;
  std::string log() const;

 private:
  int savedStandardOutput_;
  FILE* capturedStandardOutput_;
  FILE* savedLog_;
  int savedAtLineStart_;
};

// The wall-clock time since it began less the time the engine's threads and
// this thread waited for a processor meanwhile: how long the engine took to
// answer as it would on an idle machine. On a busy or small machine the
// wall-clock time of an answer also holds every turn the two processes
// waited for; a bound on this time checks the engine, not the machine.
class AnswerTime {
 public:
  explicit AnswerTime(const EngineProcess& engine);
  long ms() const;

 private:
  long waitedMs() const;
  const EngineProcess& engine_;
  std::chrono::steady_clock::time_point start_;
  long waitedAtStart_;
};
