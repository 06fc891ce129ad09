#include "front/startup.h"

int main(int argc, char** argv) {
  startUp();
  runCommandLineOptions(argc, argv);
  mainLoop();
}
