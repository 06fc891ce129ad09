#include "front/console.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "decision/decide.h"
#include "front/commands.h"
#include "position/consolelink.h"
#include "search/clock.h"
#include "search/control.h"
#include "search/root.h"
#include "search/state.h"
#include "search/threads.h"

namespace {

// Input lines wait in a ring until the main thread takes them. The reader
// never overwrites a line that has not been taken: it waits for space
// instead. Because the line being received never holds more than the
// protocol's longest line (at most kLongestInputLine characters), a full
// ring always holds a complete line, so the main thread's next poll frees
// space. A longer line keeps only its first maxLineLength characters and is
// refused as a whole when taken.
constexpr int kRingSize = 2 * (kLongestInputLine + 1);

bool consoleOffline = false;
ConsoleProtocol consoleProtocol = kCommandProtocol;

char inputRing[kRingSize];
int writePosition;
int readPosition;
int bytesStored;
int receivedLength;           // characters of the line now arriving
int truncatedLineStart = -1;  // ring position of a line that lost its tail, or -1
int32_t linesWaiting;         // complete lines not yet taken; -1 once the reader must end
std::mutex inputLock;         // guards everything above
std::condition_variable spaceFreed;
std::condition_variable lineArrived;
bool readerStarted;

constexpr auto kReadRetryPause = std::chrono::milliseconds(10);
// A wait for input wakes at least this often, to notice the termination
// request and the time test between lines.
constexpr auto kInputWaitPause = std::chrono::milliseconds(5);

void writeTruncatedLineNotice() {
  char text[96];
  std::snprintf(text, sizeof text, "Ignored an input line of more than %d characters\n", consoleProtocol.maxLineLength);
  output(text);
}

void writeToStandardOutput(const char* text, size_t length) {
  while (length > 0) {
    const ssize_t written = write(STDOUT_FILENO, text, length);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) {
      perror("output()");
      endProcess(1);
    }
    if (written == 0) return;
    text += written;  // a write cut short by a signal goes on with the rest
    length -= size_t(written);
  }
}

void logOutputText(const char* text) {
  if (!logState.logFile) return;
  if (logState.atLineStart) {
    fputs("> ", logState.logFile);
    logState.atLineStart = 0;
  }
  fputs(text, logState.logFile);
  if (std::strchr(text, '\n')) logState.atLineStart = 1;
  fflush(logState.logFile);
}

void logInputLine(const char* line) {
  if (!logState.logFile) return;
  fprintf(logState.logFile, "< %s\n", line);
  fflush(logState.logFile);
}

void storeByte(char byte) {
  inputRing[writePosition] = byte;
  writePosition = (writePosition + 1) % kRingSize;
  bytesStored++;
}

// Called with inputLock held; false once the reader must end.
bool receiveByte(char byte, std::unique_lock<std::mutex>& lock) {
  if (byte == '\0') return true;  // a terminator inside a line would split it in two
  if (byte != '\n' && receivedLength >= consoleProtocol.maxLineLength) {
    truncatedLineStart = (writePosition - receivedLength + kRingSize) % kRingSize;
    return true;
  }
  spaceFreed.wait(lock, [] { return bytesStored < kRingSize || linesWaiting < 0; });
  if (linesWaiting < 0) return false;
  if (byte == '\n') {
    storeByte('\0');
    receivedLength = 0;
    linesWaiting++;
    lineArrived.notify_one();
  } else {
    storeByte(byte);
    receivedLength++;
  }
  return true;
}

bool readerMustEnd() {
  std::lock_guard guard(inputLock);
  return linesWaiting < 0;
}

// Reads whatever has arrived, up to a ring's worth, and stores it under one
// hold of the lock: lines sent together are taken together by the next poll.
void readerThread() {
  char bytes[kRingSize];
  while (!readerMustEnd()) {
    const ssize_t got = read(STDIN_FILENO, bytes, sizeof bytes);
    if (got <= 0) {
      // End of input does not end the engine: keep trying, without spinning.
      if (got == 0 || errno != EINTR) std::this_thread::sleep_for(kReadRetryPause);
      continue;
    }
    std::unique_lock lock(inputLock);
    for (ssize_t i = 0; i < got; i++)
      if (!receiveByte(bytes[i], lock)) return;
  }
}

void ensureReader() {
  if (readerStarted) return;
  readerStarted = true;
  std::thread(readerThread).detach();  // never joined: the process ends around it
}

enum class Taken { kNone, kLine, kTruncatedLine };

// Copies the next waiting line into buffer (kLongestInputLine + 1 characters) and logs it.
Taken takeLine(char* buffer) {
  Taken taken;
  {
    std::lock_guard guard(inputLock);
    if (linesWaiting <= 0) return Taken::kNone;
    taken = readPosition == truncatedLineStart ? Taken::kTruncatedLine : Taken::kLine;
    if (taken == Taken::kTruncatedLine) truncatedLineStart = -1;
    int length = 0;
    do {
      buffer[length] = inputRing[readPosition];
      readPosition = (readPosition + 1) % kRingSize;
    } while (buffer[length++] != '\0');
    bytesStored -= length;
    linesWaiting--;
    spaceFreed.notify_one();
  }
  logInputLine(buffer);
  return taken;
}

}  // namespace

const ConsoleProtocol kCommandProtocol = {interpretCommand, nullptr, nullptr, kLineSize - 1};

void useConsoleProtocol(const ConsoleProtocol& protocol) {
  std::lock_guard guard(inputLock);  // the reader reads the line length
  consoleProtocol = protocol;
}

void outputAsIs(const char* text) {
  writeToStandardOutput(text, std::strlen(text));
  logOutputText(text);
}

void output(const char* text) {
  if (consoleProtocol.rewriteOutput) return consoleProtocol.rewriteOutput(text);
  outputAsIs(text);
}

namespace {

// A command may change what the helper searches read (the partner's state,
// the tables, the position, the settings): they wait while the commands of
// a poll are carried out, and go on after them.
class HelperWait {
 public:
  void begin() {
    if (!paused_) threadPool().pauseHelpers();
    paused_ = true;
  }
  ~HelperWait() {
    if (paused_) threadPool().resumeHelpers();
  }

 private:
  bool paused_ = false;
};

int takeWaitingLines(HelperWait& wait) {
  int handled = 0;
  char line[kLongestInputLine + 1];
  for (Taken taken; (taken = takeLine(line)) != Taken::kNone;) {
    if (taken == Taken::kTruncatedLine) {
      writeTruncatedLineNotice();
      continue;
    }
    wait.begin();
    consoleProtocol.takeLine(line);
    handled = 1;
  }
  return handled;
}

}  // namespace

int pollInput() {
  if (consoleOffline) return 0;
  reviewOurSit();
  if (timeUp(mainWorker().control)) requestStop();
  if (modes.analyzeMode && modes.gameInProgress) printStatus(mainWorker());
  if (consoleProtocol.atPoll) consoleProtocol.atPoll();
  ensureReader();
  HelperWait wait;
  const int handled = takeWaitingLines(wait);
  if (terminationRequested) quitEngine();
  return handled;
}

void setConsoleOffline(bool offline) { consoleOffline = offline; }

int pollInputAfterPause() {
  if (consoleOffline) return 0;
  ensureReader();
  {
    std::unique_lock lock(inputLock);
    lineArrived.wait_for(lock, kInputWaitPause, [] { return linesWaiting != 0; });
  }
  return pollInput();
}

void waitForInput() {
  while (!consoleOffline && !pollInputAfterPause()) {
  }
}

void waitForStopRequest() {
  while (!consoleOffline && !mainWorker().control.stopSearch && modes.analyzeMode) waitForInput();
}

void requestStop() {
  if (!sitGo.sitting || mainWorker().control.pondering) mainWorker().control.stopSearch = 1;
}

void stopReader() {
  std::lock_guard guard(inputLock);
  linesWaiting = -1;
  spaceFreed.notify_all();
}

void endProcess(int status) {
  fflush(nullptr);
  std::_Exit(status);
}

void installConsoleLink() { consoleLink = {output, pollInput, pollInputAfterPause, waitForInput, waitForStopRequest}; }
