// The built-in network: the committed network file, assembled into the
// program byte for byte, so that the engine needs no file beside it.
#include "eval/network.h"

#ifndef TARNWICK_NETWORK_FILE
#error "the build names the built-in network's file in TARNWICK_NETWORK_FILE"
#endif

#if defined(_WIN32)
#define TARNWICK_READ_ONLY_SECTION ".section .rdata,\"dr\"\n"
#else
#define TARNWICK_READ_ONLY_SECTION ".section .rodata\n"
#endif

asm(TARNWICK_READ_ONLY_SECTION
    ".balign 64\n"
    ".globl tarnwickNetworkFile\n"
    "tarnwickNetworkFile:\n"
    ".incbin \"" TARNWICK_NETWORK_FILE
    "\"\n"
    ".globl tarnwickNetworkFileEnd\n"
    "tarnwickNetworkFileEnd:\n"
    ".previous\n");

extern "C" const uint8_t tarnwickNetworkFile[];
extern "C" const uint8_t tarnwickNetworkFileEnd[];

const uint8_t* defaultNetworkBytes() { return tarnwickNetworkFile; }
size_t defaultNetworkSize() { return size_t(tarnwickNetworkFileEnd - tarnwickNetworkFile); }
