#include "front/config.h"

#include <cstdlib>
#include <ctime>

#include "front/commands.h"
#include "front/console.h"
#include "front/startup.h"
#include "front/state.h"
#include "position/random.h"

namespace {

// Files read from files: a personality file that starts a new game would
// otherwise read itself again without end.
constexpr int kMaxNesting = 16;
int nesting;

void reportTooDeep(const char* name) {
  char line[2 * kLineSize];
  std::snprintf(line, sizeof line, "Ignored configuration file %s: files nested more than %d deep\n", name,
                kMaxNesting);
  output(line);
}

}  // namespace

FILE* openOnSearchPath(const char* name, const char* mode) {
  const char* const places[] = {std::getenv("DB_DIRECTORY"), ".", std::getenv("HOME")};
  for (const char* place : places) {
    if (!place) continue;
    char path[kLineSize];
    if (std::snprintf(path, sizeof path, "%s/%s", place, name) >= int(sizeof path)) continue;
    if (FILE* file = std::fopen(path, mode)) return file;
  }
  return nullptr;
}

void readConfigFile(const char* name) {
  if (nesting == kMaxNesting) return reportTooDeep(name);
  FILE* file = openOnSearchPath(name, "r");
  if (!file) return;
  nesting++;
  // A line of more than 511 characters is executed in pieces, each a line of its own.
  char line[kLineSize];
  while (!quitRequested() && std::fgets(line, sizeof line, file)) interpretCommand(line);
  nesting--;
  std::fclose(file);
}

void choosePersonality() {
  seedRandom(uint32_t(std::time(nullptr)));
  const int index = drawRandom() % registries.personalityCount;
  setDefaultParameters();
  readConfigFile(registries.personalityNames[index]);
  output(" Personality: ");
  output(registries.personalityNames[index]);
}
