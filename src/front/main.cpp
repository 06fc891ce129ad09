#include <cstring>

#include "front/startup.h"
#include "tools/bench.h"
#include "tools/perft.h"

int main(int argc, char** argv) {
  // The developer tools run without the engine's start-up: no banner, no log, no configuration.
  if (argc > 1 && !std::strcmp(argv[1], "perft")) return runPerft(argc - 1, argv + 1);
  if (argc > 1 && !std::strcmp(argv[1], "bench")) return runBench(argc - 1, argv + 1);
  startUp();
  runCommandLineOptions(argc, argv);
  mainLoop();
}
