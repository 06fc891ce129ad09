#include "front/console.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "decision/bughouse.h"
#include "decision/decide.h"
#include "decision/engine.h"
#include "front/commands.h"
#include "front/partner.h"
#include "front/thinking.h"
#include "platform/platform.h"
#include "position/consolelink.h"
#include "search/clock.h"
#include "search/control.h"
#include "search/records.h"
#include "search/root.h"
#include "search/threads.h"

namespace {

// Input lines wait in a ring until the main thread takes them, each stored
// as a mark (whole or cut), its characters and a terminator. The reader
// never overwrites a line that has not been taken: it waits for space
// instead, and further input waits in the pipe meanwhile, so that no line is
// lost however many arrive during a search. Because the line being received
// never holds more than the protocol's longest line, a full ring always
// holds a complete line, which the main thread's next poll frees. A longer
// line keeps only its first maxLineLength characters, is marked cut, and is
// refused as a whole when taken.
constexpr int kRingSize = 2 * (kLongestInputLine + 2);
constexpr char kWholeLine = 'w';
constexpr char kCutLine = 'c';

bool consoleOffline = false;
ConsoleProtocol consoleProtocol = kCommandProtocol;

char inputRing[kRingSize];
int writePosition;
int readPosition;
int bytesStored;
int receivedLength;       // characters of the line now arriving
int receivedMark = -1;    // ring position of the mark of the line now arriving, -1 before its first byte
bool carriageReturnHeld;  // the last byte read was "\r": it ends the line if "\n" follows
int32_t linesWaiting;     // complete lines not yet taken; -1 once the reader must end
bool inputEnded;          // no line follows the waiting ones
std::mutex inputLock;     // guards everything above
std::condition_variable spaceFreed;
std::condition_variable lineArrived;
bool readerStarted;

bool quitPending;  // main thread only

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
    const long written = writeStandardOutput(text, length);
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

// Called with inputLock held; false once the reader must end.
bool storeByte(char byte, std::unique_lock<std::mutex>& lock) {
  spaceFreed.wait(lock, [] { return bytesStored < kRingSize || linesWaiting < 0; });
  if (linesWaiting < 0) return false;
  inputRing[writePosition] = byte;
  writePosition = (writePosition + 1) % kRingSize;
  bytesStored++;
  return true;
}

// Called with inputLock held; false once the reader must end.
bool receiveLineByte(char byte, std::unique_lock<std::mutex>& lock) {
  if (byte == '\0') return true;  // a terminator inside a line would split it in two
  if (receivedMark < 0) {
    receivedMark = writePosition;
    if (!storeByte(kWholeLine, lock)) return false;
  }
  if (byte != '\n' && receivedLength >= consoleProtocol.maxLineLength) {
    inputRing[receivedMark] = kCutLine;
    return true;
  }
  if (!storeByte(byte == '\n' ? '\0' : byte, lock)) return false;
  if (byte != '\n') {
    receivedLength++;
    return true;
  }
  receivedLength = 0;
  receivedMark = -1;
  linesWaiting++;
  lineArrived.notify_one();
  return true;
}

// A line may end in "\r\n", as Windows interfaces write it, or in "\n"
// alone; both are one end of a line. A "\r" is held back until the next
// byte shows which it is, so that it never counts towards the line's length.
bool receiveByte(char byte, std::unique_lock<std::mutex>& lock) {
  if (carriageReturnHeld) {
    carriageReturnHeld = false;
    if (byte != '\n' && !receiveLineByte('\r', lock)) return false;
  }
  if (byte == '\r') {
    carriageReturnHeld = true;
    return true;
  }
  return receiveLineByte(byte, lock);
}

// No more input: a last line without its end-of-line character is complete
// all the same.
void endInput() {
  std::unique_lock lock(inputLock);
  if ((receivedMark >= 0 || carriageReturnHeld) && !receiveByte('\n', lock)) return;
  inputEnded = true;
  lineArrived.notify_one();
}

bool readerMustEnd() {
  std::lock_guard guard(inputLock);
  return linesWaiting < 0;
}

// Reads what has arrived on standard input, at most size bytes, waiting for
// some; 0 at the end of input or on a read error, after which nothing more
// can be read.
long readInput(char* bytes, size_t size) {
  for (;;) {
    const long got = readStandardInput(bytes, size);
    if (got >= 0) return got;
    if (errno == EINTR) continue;
    if (errno != EAGAIN) return 0;
    std::this_thread::sleep_for(kReadRetryPause);  // an input that does not block: wait for more
  }
}

// Stores whatever has arrived, up to a ring's worth, under one hold of the
// lock: lines sent together are taken together by the next poll. The end of
// input ends the engine once the lines before it are carried out.
void readerThread() {
  char bytes[kRingSize];
  while (!readerMustEnd()) {
    const long got = readInput(bytes, sizeof bytes);
    if (got == 0) return endInput();
    std::unique_lock lock(inputLock);
    for (long i = 0; i < got; i++)
      if (!receiveByte(bytes[i], lock)) return;
  }
}

void ensureReader() {
  if (readerStarted) return;
  readerStarted = true;
  std::thread(readerThread).detach();  // never joined: the process ends around it
}

enum class Taken { kNone, kLine, kTruncatedLine, kEndOfInput };
struct WaitingLine {
  Taken kind;
  int bytes;  // what the line holds of the ring, its mark and terminator included
};

// Copies the next waiting line into buffer (kLongestInputLine + 1
// characters), leaving it in the ring until dropLine.
WaitingLine peekLine(char* buffer) {
  std::lock_guard guard(inputLock);
  if (linesWaiting < 0) return {Taken::kNone, 0};
  if (linesWaiting == 0) return {inputEnded ? Taken::kEndOfInput : Taken::kNone, 0};
  const Taken kind = inputRing[readPosition] == kCutLine ? Taken::kTruncatedLine : Taken::kLine;
  int at = (readPosition + 1) % kRingSize, length = 0;
  do {
    buffer[length] = inputRing[at];
    at = (at + 1) % kRingSize;
  } while (buffer[length++] != '\0');
  return {kind, length + 1};
}

// Takes the line peekLine copied out of the ring, and logs it.
void dropLine(const WaitingLine& line, const char* text) {
  {
    std::lock_guard guard(inputLock);
    readPosition = (readPosition + line.bytes) % kRingSize;
    bytesStored -= line.bytes;
    linesWaiting--;
    spaceFreed.notify_one();
  }
  logInputLine(text);
}

}  // namespace

const ConsoleProtocol kCommandProtocol = {interpretCommand, nullptr, nullptr, kLineSize - 1, moveAtOnce};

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

void outputUnlessEmpty(const std::string& text) {
  if (!text.empty()) output(text.c_str());
}

namespace {

// A command may change what the helper searches read (the partner's state,
// the tables, the position, the settings): they wait while the commands of
// a poll are carried out, and go on after them.
class HelperWait {
 public:
  void begin() {
    if (!paused_) engine().threads.pauseHelpers();
    paused_ = true;
  }
  ~HelperWait() {
    if (paused_) engine().threads.resumeHelpers();
  }

 private:
  bool paused_ = false;
};

// Hands the waiting lines to the protocol in order, until none is left, one
// must wait for the end of the running search, or the engine is to quit:
// the lines after "quit" are never carried out.
int takeWaitingLines(HelperWait& wait) {
  int handled = 0;
  char line[kLongestInputLine + 1];
  while (!quitPending) {
    const WaitingLine next = peekLine(line);
    if (next.kind == Taken::kNone) break;
    if (next.kind == Taken::kEndOfInput) {
      requestQuit();
      break;
    }
    if (next.kind == Taken::kLine && consoleProtocol.waitsForIdle && consoleProtocol.waitsForIdle(line)) {
      handled = 1;  // it has ended the search, as a line carried out would: a wait for input is over
      break;
    }
    dropLine(next, line);
    if (next.kind == Taken::kTruncatedLine) {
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
  reviewOurSit(engine());
  if (engine().timeUp()) requestStop();
  if (engine().modes.analyzeMode && engine().modes.gameInProgress) consoleThinking().showStatus(engine().mainWorker());
  if (consoleProtocol.atPoll) consoleProtocol.atPoll();
  ensureReader();
  if (terminationRequested) requestQuit();
  HelperWait wait;
  const int handled = takeWaitingLines(wait);
  // At every poll again: a search that began after the request ends at its first poll.
  if (quitPending) consoleProtocol.stopForQuit();
  return handled;
}

void setConsoleOffline(bool offline) { consoleOffline = offline; }

int pollInputAfterPause() {
  if (consoleOffline) return 0;
  ensureReader();
  if (!quitPending) {
    std::unique_lock lock(inputLock);
    lineArrived.wait_for(lock, kInputWaitPause, [] { return linesWaiting != 0 || inputEnded; });
  }
  return pollInput();
}

bool waitForInput() {
  while (!consoleOffline && !quitPending)
    if (pollInputAfterPause()) return true;
  return false;
}

void waitForStopRequest() {
  while (!engine().mainWorker().control.stopSearch && engine().modes.analyzeMode && waitForInput()) {
  }
}

void requestStop() { engine().requestStop(); }

void requestQuit() {
  quitPending = true;
  consoleProtocol.stopForQuit();
}

bool quitRequested() { return quitPending; }

void stopReader() {
  std::lock_guard guard(inputLock);
  linesWaiting = -1;
  spaceFreed.notify_all();
}

void endProcess(int status) {
  fflush(nullptr);
  std::_Exit(status);
}

void installConsoleLink() { consoleLink = {output, pollInput, pollInputAfterPause, waitForInput}; }
