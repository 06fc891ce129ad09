/*
 * Looks through the command line for a request for the usage or the version, prints the answer on
 * standard output and turns the outcome into an exit status. Arguments are classified one at a
 * time by exact comparison, and the first request found settles the answer; later arguments are
 * not looked at. Nothing here ends the process: the caller has to act on the status, where -1
 * means that nothing was printed.
 */
#include "front/usage.h"

#include <cstdio>
#include <cstring>

#include "position/version.h"

namespace {

// The one %s is the version label, which names the engine's files.
constexpr char kUsage[] = R"(Usage: tarnwick [-COMMAND [VALUE ...]] ...
       tarnwick bench [DEPTH] [strong]
       tarnwick perft DEPTH [crazyhouse|bughouse] [FEN]
       tarnwick test GAMEFILE [MOVE WHITE|BLACK]
       tarnwick speedtest GAMEFILE
       tarnwick --help | -h | --version

Tarnwick plays crazyhouse and bughouse under a chess interface, reading one
command per line on standard input and answering on standard output. A first
line "uci" chooses UCI; any other line the xboard protocol (version 2 after
"protover 2", else version 1).

Every argument that begins with "-" is a command run at start-up, together
with the arguments after it up to the next "-"; the commands that matter:
  -style strong|classic   the strong style or the default one
  -hash N                 tables of N megabytes (-memory N alike)
  -cores N                search on N threads
  -sd N                   stop the search before its Nth iteration
  -st N                   at most N seconds a move
  -learn                  learn from finished crazyhouse games
  -easy                   no thinking on the opponent's time
  -personality FILE       a personality to choose from at each new game
In XBoard the whole line goes into -fcp: -fcp "tarnwick -hash 64 -learn".

Files, VERSION standing for %s:
  tw-VERSION.txt          the log of everything read and written, in the
                          working directory
  tw-VERSION.bin          the learn file, in the working directory
  tw-VERSION.ini          commands run at start-up, looked for in
                          $DB_DIRECTORY, then the working directory, then $HOME

Developer tools:
  bench                   searches built-in positions to depth 10 and prints
                          the node count that signs the search
  perft                   counts the leaves of the legal-move tree
  test, speedtest         the engine's thinking after each move of a game
                          file; the speed of its routines on the positions
bench and perft run without the start-up: no log, no configuration.

More in the manual page, tarnwick(6).
)";

enum class Request { kNone, kHelp, kVersion };

// The whole argument must match: "-help" or "--version=1" gives kNone.
Request requestOf(const char* argument) {
  if (!std::strcmp(argument, "--help") || !std::strcmp(argument, "-h")) return Request::kHelp;
  if (!std::strcmp(argument, "--version")) return Request::kVersion;
  return Request::kNone;
}

}  // namespace

int answerInformationRequest(int argc, const char* const argv[]) {
  // Element 0 is the program's name, so the search starts at 1. A request counts wherever it
  // stands, even after a command that takes values: "-hash 64 --version" prints the version, and
  // "--help --version" only the usage.
  for (int i = 1; i < argc; i++) {
    const Request request = requestOf(argv[i]);
    if (request == Request::kNone) continue;
    // kUsage is itself the printf format, so a literal percent sign added to its text must be
    // doubled.
    if (request == Request::kHelp)
      std::printf(kUsage, kVersionLabel);
    else
      std::printf("Tarnwick %s\n", kVersionLabel);
    // Text still in stdio's buffer is written here, so a write that fails now, on a full disk for
    // instance, gives 1 instead of 0.
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  return -1;
}
