#include "front/config.h"

#include <cstdlib>
#include <ctime>

#include "decision/engine.h"
#include "front/commands.h"
#include "front/console.h"
#include "front/startup.h"
#include "front/state.h"
#include "position/random.h"

namespace {

// Files read from files: a personality file that starts a new game would
// otherwise read itself again without end.
constexpr int kMaxNesting = 16;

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

bool readConfigFile(const char* name) {
  // Too deep is said once, and not again as a file that could not be read.
  if (registries().configNesting == kMaxNesting) {
    reportTooDeep(name);
    return true;
  }
  FILE* file = openOnSearchPath(name, "r");
  if (!file) return false;
  registries().configNesting++;
  // A line of more than 511 characters is executed in pieces, each a line of its own.
  char line[kLineSize];
  while (!quitRequested() && std::fgets(line, sizeof line, file)) interpretCommand(line);
  registries().configNesting--;
  // A directory opens like a file but gives a read error at once.
  const bool read = !std::ferror(file);
  std::fclose(file);
  return read;
}

bool configFileReadable(const char* name) {
  FILE* file = openOnSearchPath(name, "r");
  if (!file) return false;
  const bool readable = std::fgetc(file) != EOF || !std::ferror(file);
  std::fclose(file);
  return readable;
}

void beginConfiguration() { registries().configuring = true; }
void endConfiguration() { registries().configuring = false; }

void noteParameterSet(int32_t& field) {
  if (!registries().configuring) return;
  int index = 0;
  while (index < registries().configuredCount && registries().configured[index].field != &field) index++;
  if (index == kMaxConfiguredParameters) return;  // more fields than the parameter commands set
  if (index == registries().configuredCount) registries().configuredCount++;
  registries().configured[index] = {&field, field};
}

const char* choosePersonality() {
  seedRandom(engine().random, uint32_t(std::time(nullptr)));
  const int index = drawRandom(engine().random) % registries().personalityCount;
  engine().setDefaultParameters();
  for (int i = 0; i < registries().configuredCount; i++)
    *registries().configured[i].field = registries().configured[i].value;
  // A personality read while the configuration runs (its "reset" line) is no part of the configuration.
  const bool configuring = registries().configuring;
  registries().configuring = false;
  const bool read = readConfigFile(registries().personalityNames[index]);
  registries().configuring = configuring;
  output(" Personality: ");
  output(registries().personalityNames[index]);
  return read ? nullptr : registries().personalityNames[index];
}
