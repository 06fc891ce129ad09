// The operating system's services that the C++ standard library does not
// give, for POSIX systems and for Windows: standard input and output as
// unbuffered byte streams, the signals, the memory of the large tables and the safe
// replacement of a file. Everything that differs between the two
// systems is in platform.cpp and nowhere else.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// The assembler's directives around data assembled into the program (the
// built-in network): the section of read-only data, and the way back to the
// section the compiler was writing.
#ifdef _WIN32
#define TARNWICK_READ_ONLY_DATA_SECTION ".section .rdata,\"dr\"\n"
#define TARNWICK_END_OF_DATA_SECTION ".text\n"
#else
#define TARNWICK_READ_ONLY_DATA_SECTION ".section .rodata\n"
#define TARNWICK_END_OF_DATA_SECTION ".previous\n"
#endif

// Makes the standard streams carry the bytes as they are where the system
// would translate them: on Windows standard input is read in binary mode
// (no end of input at a Ctrl-Z byte; the console reader takes "\r\n" itself)
// while standard output stays in the text mode Windows programs write.
void prepareStandardStreams();

// Waits until input has arrived: the bytes read (at most size), 0 at the end
// of the input, -1 after an error, with errno set (EINTR: interrupted by a
// signal; EAGAIN: an input that does not block has nothing yet).
long readStandardInput(char* buffer, size_t size);
// One unbuffered write to standard output: the bytes written, or -1 with
// errno set.
long writeStandardOutput(const char* text, size_t length);

// An interrupt (SIGINT) is ignored, a reader of standard output that went
// away shows as a failed write (no SIGPIPE), and a termination request
// (SIGTERM) calls onTerminate, which may only set a flag.
void installSignalHandlers(void (*onTerminate)(int));

// Zeroed memory for a large table, whose pages cost nothing until they are
// first used, in large pages where the system offers them; nullptr when the
// system refuses it.
void* allocateTableMemory(size_t bytes);
void releaseTableMemory(void* memory, size_t bytes);
// The machine's memory in bytes, UINT64_MAX when the system does not tell.
uint64_t physicalMemoryBytes();

// Pushes an open file's written data to the disk: 0, or the system's error.
int flushFileToDisk(FILE* file);
// Puts the file from in the place of the file to, in one step that leaves
// either the old or the new file there: 0, or the system's error.
int replaceFile(const char* from, const char* to);
// The name of the device that swallows what is written to it.
extern const char kNullDevice[];
// A second stream onto standard output, which stays there when stdout is
// pointed elsewhere; nullptr on failure.
FILE* duplicateStandardOutput();
