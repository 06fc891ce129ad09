#include <cstring>

#include "front/startup.h"
#include "tools/perft.h"

int main(int argc, char** argv) {
  // The developer tools run without the engine's start-up: no banner, no log, no configuration.
  if (argc > 1 && !std::strcmp(argv[1], "perft")) return runPerft(argc - 1, argv + 1);
  startUp();
  runCommandLineOptions(argc, argv);
  mainLoop();
}
