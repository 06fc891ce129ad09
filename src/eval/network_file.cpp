// The built-in network: the committed network file, assembled into the
// program byte for byte, so that the engine needs no file beside it.
#include "eval/network.h"
#include "platform/platform.h"

#ifndef TARNWICK_NETWORK_FILE
#error "the build names the built-in network's file in TARNWICK_NETWORK_FILE"
#endif

asm(TARNWICK_READ_ONLY_DATA_SECTION
    ".balign 64\n"
    ".globl tarnwickNetworkFile\n"
    "tarnwickNetworkFile:\n"
    ".incbin \"" TARNWICK_NETWORK_FILE
    "\"\n"
    ".globl tarnwickNetworkFileEnd\n"
    "tarnwickNetworkFileEnd:\n" TARNWICK_END_OF_DATA_SECTION);

extern "C" const uint8_t tarnwickNetworkFile[];
extern "C" const uint8_t tarnwickNetworkFileEnd[];

const uint8_t* defaultNetworkBytes() { return tarnwickNetworkFile; }
size_t defaultNetworkSize() { return size_t(tarnwickNetworkFileEnd - tarnwickNetworkFile); }
