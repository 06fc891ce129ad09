/*
 * Runs the engine as a child process in a temporary directory of its own and lets tests talk to it
 * through pipes. Input goes out through sendRaw; whatever waits or writes also calls readSome,
 * which gathers the engine's output in output_ and keeps its pipe from filling up. The log and the
 * error text are read from files in the directory, which the destructor removes once the process
 * is gone. OutputCapture instead redirects standard output and log of the test process itself, and
 * AnswerTime measures elapsed time less the time threads waited for a processor.
 */
#include "engine_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "front/state.h"

// POSIX leaves the declaration of this variable to the program.
extern char** environ;

namespace {

constexpr char kLogName[] = "tw-2b.Lark20240315kQuietmv.LaterRel.txt";
constexpr char kErrorName[] = "engine-stderr.txt";

using Clock = std::chrono::steady_clock;

// Never negative, because poll takes a negative timeout as waiting without end.
int millisecondsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? int(left) : 0;
}

std::string makeTemporaryDirectory() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/tarnwick-XXXXXX";
  // mkdtemp writes the final name over the X's, so it needs the string's own writable buffer.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp: " + std::string(std::strerror(errno)));
  return pattern;
}

// A file that does not exist gives an empty text, so a log can be asked for before the engine has
// created it.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The parent's environment with HOME and DB_DIRECTORY pointed at directory.
std::string readDescriptor(int descriptor) {
  std::string text;
  char buffer[4096];
  ssize_t got;
  // pread takes its own offset and leaves the file position alone. Whoever writes through the same
  // open file carries on at the right place after a reading.
  for (off_t at = 0; (got = pread(descriptor, buffer, sizeof buffer, at)) > 0; at += got)
    text.append(buffer, size_t(got));
  return text;
}

std::vector<std::string> childEnvironment(const std::string& directory) {
  std::vector<std::string> entries;
  // The inherited entries are left out rather than followed by new ones, since with two entries of
  // one name it is not certain which the engine would find.
  for (char** entry = environ; *entry; entry++)
    if (std::strncmp(*entry, "HOME=", 5) != 0 && std::strncmp(*entry, "DB_DIRECTORY=", 13) != 0)
      entries.push_back(*entry);
  entries.push_back("HOME=" + directory);
  entries.push_back("DB_DIRECTORY=" + directory);
  return entries;
}

// The pointers lead into the strings themselves, so the vector must outlive them unchanged. The
// null pointer at the end is what execve needs to find the end of the list.
std::vector<char*> pointersTo(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

// Maps each score other than zero to the number of 16-byte records that hold it; an incomplete
// record at the end is ignored. The score is a signed 16-bit number in bytes 2 and 3, low byte
// first: F6 FF gives 0xFFF6, which is -10.
std::map<int, int> learnedScores(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::map<int, int> scores;
  for (size_t at = 0; at + 16 <= bytes.size(); at += 16) {
    const int16_t score = int16_t(uint8_t(bytes[at + 2]) | (uint8_t(bytes[at + 3]) << 8));
    if (score) scores[score]++;
  }
  return scores;
}

EngineProcess::EngineProcess(const std::vector<std::string>& arguments, const std::vector<File>& files)
    : directory_(makeTemporaryDirectory()) {
  // Written before the fork, so the engine finds the files complete when it starts; each temporary
  // stream closes at the end of its statement.
  for (const File& file : files) std::ofstream(directory_ + "/" + file.name, std::ios::binary) << file.bytes;
  ::signal(SIGPIPE, SIG_IGN);  // a write to an engine that has exited must fail, not kill the tests
  // All strings and pointer arrays are built before the fork, because the child must not allocate
  // memory.
  std::vector<std::string> argumentStrings{TARNWICK_BINARY};
  argumentStrings.insert(argumentStrings.end(), arguments.begin(), arguments.end());
  std::vector<std::string> environmentStrings = childEnvironment(directory_);
  std::vector<char*> argv = pointersTo(argumentStrings);
  std::vector<char*> envp = pointersTo(environmentStrings);

  int toEngine[2], fromEngine[2];
  // Close-on-exec keeps these descriptors out of other engines the tests start. One that inherited
  // the write end of this input pipe would hold it open after closeInput.
  if (pipe2(toEngine, O_CLOEXEC) != 0 || pipe2(fromEngine, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe2: " + std::string(std::strerror(errno)));
  const std::string errorPath = directory_ + "/" + kErrorName;
  const int errorFile = open(errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  pid_ = fork();
  if (pid_ == 0) {  // only async-signal-safe calls until exec
    // The copies made by dup2 do not carry the close-on-exec flag, so exactly these three survive
    // execve.
    dup2(toEngine[0], STDIN_FILENO);
    dup2(fromEngine[1], STDOUT_FILENO);
    dup2(errorFile, STDERR_FILENO);
    ::signal(SIGPIPE, SIG_DFL);
    // Relative file names of the engine now fall into its own directory. Statuses 126 and 127 tell
    // a failed start apart; _exit leaves the stdio buffers copied from the parent unwritten.
    if (chdir(directory_.c_str()) != 0) _exit(126);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  // The parent must give up the child's ends: otherwise it would never see the end of the output,
  // nor a failed write, after the engine has exited.
  close(toEngine[0]);
  close(fromEngine[1]);
  close(errorFile);
  if (pid_ < 0) throw std::runtime_error("fork: " + std::string(std::strerror(errno)));
  input_ = toEngine[1];
  outputPipe_ = fromEngine[0];
  // A full pipe now makes write fail with EAGAIN, which gives sendRaw the chance to read output in
  // between.
  fcntl(input_, F_SETFL, O_NONBLOCK);
}

EngineProcess::~EngineProcess() {
  // The process goes first, so that nothing writes into the directory while it is removed.
  killIfRunning();
  closeInput();
  closeOutput();
  std::error_code ignored;
  std::filesystem::remove_all(directory_, ignored);
}

bool EngineProcess::send(const std::string& line) { return sendRaw(line + "\n"); }

// Keeps reading the engine's output while writing, so that neither side
// can block the other on a full pipe.
bool EngineProcess::sendRaw(const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t written = write(input_, bytes.data() + done, bytes.size() - done);
    if (written >= 0) {
      done += size_t(written);
    } else if (errno == EAGAIN) {
      pollfd waits[2] = {{input_, POLLOUT, 0}, {outputPipe_, POLLIN, 0}};
      // With the output closed, just the input is polled and the second entry's revents stays 0.
      poll(waits, outputPipe_ >= 0 ? 2 : 1, 100);
      if (waits[1].revents) readSome(0);
    } else if (errno != EINTR) {
      return false;
    }
  }
  return true;
}

void EngineProcess::closeInput() {
  if (input_ >= 0) close(input_);
  input_ = -1;
}

void EngineProcess::closeOutput() {
  if (outputPipe_ >= 0) close(outputPipe_);
  outputPipe_ = -1;
}

void EngineProcess::signal(int number) {
  if (pid_ > 0) kill(pid_, number);
}

bool EngineProcess::readSome(int timeoutMs) {
  if (outputPipe_ < 0) return false;
  pollfd wait = {outputPipe_, POLLIN, 0};
  if (poll(&wait, 1, timeoutMs) <= 0) return false;
  char buffer[4096];
  const ssize_t got = read(outputPipe_, buffer, sizeof buffer);
  // True tells the caller to try again, which also fits an interrupted read; end of output and
  // other errors give false.
  if (got <= 0) return got < 0 && errno == EINTR;
  output_.append(buffer, size_t(got));
  return true;
}

bool EngineProcess::readUntil(const std::string& text, int timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    // Starts behind the previous match, so repeated calls find successive occurrences. Searching
    // the gathered text rather than the newest piece also finds a text split over two reads.
    const size_t found = output_.find(text, matchEnd_);
    if (found != std::string::npos) {
      matchEnd_ = found + text.size();
      return true;
    }
    if (!readSome(millisecondsLeft(deadline))) return false;
  }
}

bool EngineProcess::readUntilOutput(const std::function<bool(const std::string&)>& holds, int timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  // The condition sees everything written since the start, and matchEnd_ does not move.
  while (!holds(output_))
    if (!readSome(millisecondsLeft(deadline))) return false;
  return true;
}

int EngineProcess::waitForExit(int timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (pid_ > 0) {
    processorWaitMs();  // the last reading before the engine's threads are gone
    int status = 0;
    const pid_t ended = waitpid(pid_, &status, WNOHANG);
    if (ended == pid_) {
      // Forgetting the number keeps later signals from hitting a process that may have been given
      // it anew. Output still in the pipe is then collected.
      pid_ = -1;
      while (readSome(0)) {
      }
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    if (millisecondsLeft(deadline) == 0) break;
    // readSome returns at once when the pipe is closed or at its end; the sleep keeps the loop
    // from spinning then.
    if (!readSome(5)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return -1;
}

void EngineProcess::killIfRunning() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  // Collects the status, so that no zombie process remains.
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

std::string EngineProcess::log() const { return readFile(directory_ + "/" + kLogName); }

bool EngineProcess::waitForLog(const std::string& text, int timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (log().find(text) == std::string::npos) {
    if (millisecondsLeft(deadline) == 0) return false;
    if (!readSome(5)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

std::string EngineProcess::errorOutput() const { return readFile(directory_ + "/" + kErrorName); }

// Fields 14 and 15 of /proc/PID/stat, after the command name in parentheses
// (which may hold spaces), are the user and system time in clock ticks.
long EngineProcess::cpuTimeMs() const {
  if (pid_ <= 0) return -1;
  const std::string stat = readFile("/proc/" + std::to_string(pid_) + "/stat");
  const size_t nameEnd = stat.rfind(')');
  if (nameEnd == std::string::npos) return -1;
  // Skips ") ", so reading begins at field 3. The loop consumes fields 3 to 13, and the next two
  // are the times wanted.
  std::istringstream fields(stat.substr(nameEnd + 2));
  std::string field;
  for (int i = 3; i < 14 && fields >> field; i++) {
  }
  long user = -1, system = -1;
  if (!(fields >> user >> system)) return -1;
  // Ticks to milliseconds: at 100 ticks a second, 7 ticks are 70 ms.
  return (user + system) * 1000 / sysconf(_SC_CLK_TCK);
}

OutputCapture::OutputCapture()
    : savedStandardOutput_(dup(STDOUT_FILENO)),
      capturedStandardOutput_(std::tmpfile()),
      savedLog_(logState.logFile),
      savedAtLineStart_(logState.atLineStart) {
  dup2(fileno(capturedStandardOutput_), STDOUT_FILENO);
  logState.logFile = std::tmpfile();
  // The new log is empty, so the next output text has to begin a line there.
  logState.atLineStart = 1;
}

OutputCapture::~OutputCapture() {
  dup2(savedStandardOutput_, STDOUT_FILENO);
  close(savedStandardOutput_);
  std::fclose(capturedStandardOutput_);
  std::fclose(logState.logFile);
  logState.logFile = savedLog_;
  logState.atLineStart = savedAtLineStart_;
}

std::string OutputCapture::standardOutput() const { return readDescriptor(fileno(capturedStandardOutput_)); }

std::string OutputCapture::log() const {
  // Text may still sit in the stdio buffer, which reading through the descriptor would miss.
  std::fflush(logState.logFile);
  return readDescriptor(fileno(logState.logFile));
}

namespace {

// The second field of a schedstat file: nanoseconds spent waiting on a run queue; -1 if unreadable.
long runQueueWaitMs(const std::string& path) {
  std::istringstream fields(readFile(path));
  long long running = 0, waiting = -1;
  fields >> running >> waiting;
  return waiting < 0 ? -1 : long(waiting / 1000000);
}

}  // namespace

// Threads that have ended keep the time they waited.
long EngineProcess::processorWaitMs() const {
  std::error_code error;
  if (pid_ > 0)
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid_) + "/task", error)) {
      const long waited = runQueueWaitMs(task.path().string() + "/schedstat");
      // The kernel's figure is a running total, so a new reading replaces the thread's old one
      // instead of being added.
      if (waited >= 0) threadWaitMs_[task.path().filename().string()] = waited;
    }
  long total = 0;
  for (const auto& thread : threadWaitMs_) total += thread.second;
  return total;
}

AnswerTime::AnswerTime(const EngineProcess& engine)
    : engine_(engine), start_(Clock::now()), waitedAtStart_(waitedMs()) {}

long AnswerTime::waitedMs() const {
  // The test's own thread counts as well, since its waiting delays the measurement too; an
  // unreadable file counts as 0.
  const long own = runQueueWaitMs("/proc/thread-self/schedstat");
  return engine_.processorWaitMs() + (own > 0 ? own : 0);
}

long AnswerTime::ms() const {
  // With 100 ms on the clock and 30 ms waited the result is 70; with 250 ms waited, summed over
  // several threads, it is 0.
  const long wall = long(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start_).count());
  // Threads that waited at the same time count each; never more than the wall-clock time is taken off.
  return wall - std::clamp(waitedMs() - waitedAtStart_, 0L, wall);
}
