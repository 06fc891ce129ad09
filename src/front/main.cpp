#include <cstring>

#include "front/commands.h"
#include "front/console.h"
#include "front/startup.h"
#include "front/uci.h"
#include "front/usage.h"
#include "platform/platform.h"
#include "tools/bench.h"
#include "tools/fitdata.h"
#include "tools/perft.h"
#include "tools/testmode.h"

int main(int argc, char** argv) {
  prepareStandardStreams();
  if (const int status = answerInformationRequest(argc, argv); status >= 0) return status;
  // The developer tools run without the engine's start-up: no banner, no log, no configuration.
  if (argc > 1 && !std::strcmp(argv[1], "perft")) return runPerft(argc - 1, argv + 1);
  if (argc > 1 && !std::strcmp(argv[1], "bench")) return runBench(argc - 1, argv + 1);
  if (argc > 1 && !std::strcmp(argv[1], "evalterms")) return runEvalTerms(argc - 1, argv + 1);
  if (argc > 1 && !std::strcmp(argv[1], "label")) return runLabel(argc - 1, argv + 1);
  startUp();
  if (quitRequested()) quitEngine();  // the configuration file said "quit"
  // The offline modes end the process without returning through main: the
  // console reader thread may still be running and must not see exit's clean-up.
  if (argc > 1 && !std::strcmp(argv[1], "test")) endProcess(runTestMode(argc, argv));
  if (argc > 1 && !std::strcmp(argv[1], "speedtest")) endProcess(runSpeedTest(argc, argv));
  runCommandLineOptions(argc, argv);
  offerUci(perft);
  mainLoop();
}
