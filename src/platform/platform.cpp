#include "platform/platform.h"

#include <cerrno>
#include <csignal>
#include <cstdio>

#ifdef _WIN32

#include <fcntl.h>
#include <io.h>
#include <windows.h>

const char kNullDevice[] = "NUL";

void prepareStandardStreams() { _setmode(_fileno(stdin), _O_BINARY); }

long readStandardInput(char* buffer, size_t size) { return _read(0, buffer, unsigned(size)); }

// In text mode every "\n" goes out as "\r\n"; the count is of the bytes given.
long writeStandardOutput(const char* text, size_t length) { return _write(1, text, unsigned(length)); }

FILE* duplicateStandardOutput() {
  const int copy = _dup(1);
  return copy < 0 ? nullptr : _fdopen(copy, "w");
}

// Windows raises no SIGPIPE and sends no SIGTERM from outside; the handler is
// installed for a raise within the process all the same.
void installSignalHandlers(void (*onTerminate)(int)) {
  std::signal(SIGINT, SIG_IGN);
  std::signal(SIGTERM, onTerminate);
}

// Committed memory comes zeroed, and a page takes physical memory only once
// it is used. Large pages would need a privilege that users rarely hold.
void* allocateTableMemory(size_t bytes) {
  return VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void releaseTableMemory(void* memory, size_t) {
  if (memory) VirtualFree(memory, 0, MEM_RELEASE);
}

uint64_t physicalMemoryBytes() {
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  return GlobalMemoryStatusEx(&status) ? uint64_t(status.ullTotalPhys) : UINT64_MAX;
}

int flushFileToDisk(FILE* file) { return _commit(_fileno(file)) == 0 ? 0 : (errno ? errno : EIO); }

// A rename does not replace an existing file on Windows; MoveFileEx does.
int replaceFile(const char* from, const char* to) {
  if (MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return 0;
  switch (GetLastError()) {
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION: return EACCES;
    case ERROR_DISK_FULL: return ENOSPC;
    default: return EIO;
  }
}

#else

#include <sys/mman.h>
#include <unistd.h>

const char kNullDevice[] = "/dev/null";

void prepareStandardStreams() {}

long readStandardInput(char* buffer, size_t size) { return long(read(STDIN_FILENO, buffer, size)); }

long writeStandardOutput(const char* text, size_t length) { return long(write(STDOUT_FILENO, text, length)); }

FILE* duplicateStandardOutput() {
  const int copy = dup(STDOUT_FILENO);
  return copy < 0 ? nullptr : fdopen(copy, "w");
}

void installSignalHandlers(void (*onTerminate)(int)) {
  signal(SIGINT, SIG_IGN);
  signal(SIGPIPE, SIG_IGN);
  struct sigaction action {};
  action.sa_handler = onTerminate;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
}

// The transposition table is probed all over at random, so it is asked for
// in 2 MB pages where the system offers them: one address translation then
// covers 512 times as much of it. Anonymous memory comes zeroed and costs
// nothing until a page is first used, which keeps start-up and "hash" fast.
namespace {
constexpr size_t kHugePageBytes = size_t(2) << 20;
}  // namespace

void* allocateTableMemory(size_t bytes) {
  const size_t padded = bytes + kHugePageBytes;
  void* mapped = mmap(nullptr, padded, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return nullptr;
  // Keep the part that starts on a huge-page boundary.
  const uintptr_t start = uintptr_t(mapped);
  const uintptr_t aligned = (start + kHugePageBytes - 1) & ~uintptr_t(kHugePageBytes - 1);
  if (aligned > start) munmap(mapped, aligned - start);
  const size_t tail = padded - (aligned - start) - bytes;
  if (tail) munmap(reinterpret_cast<void*>(aligned + bytes), tail);
#ifdef MADV_HUGEPAGE
  madvise(reinterpret_cast<void*>(aligned), bytes, MADV_HUGEPAGE);  // refused: ordinary pages serve
#endif
  return reinterpret_cast<void*>(aligned);
}

void releaseTableMemory(void* memory, size_t bytes) {
  if (memory) munmap(memory, bytes);
}

uint64_t physicalMemoryBytes() {
  const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
  return pages > 0 && pageSize > 0 ? uint64_t(pages) * uint64_t(pageSize) : UINT64_MAX;
}

int flushFileToDisk(FILE* file) { return fsync(fileno(file)) == 0 ? 0 : (errno ? errno : EIO); }

int replaceFile(const char* from, const char* to) { return std::rename(from, to) == 0 ? 0 : (errno ? errno : EIO); }

#endif
