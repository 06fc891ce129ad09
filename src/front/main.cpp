#include <cstring>

#include "tools/perft.h"

int main(int argc, char** argv) {
  if (argc > 1 && !std::strcmp(argv[1], "perft")) return runPerft(argc - 1, argv + 1);
  return 0;
}
