#include "search/learnfile.h"

#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstdio>

#include "front/console.h"
#include "front/state.h"
#include "search/state.h"

namespace {

static_assert(std::endian::native == std::endian::little, "the file holds the entries as laid out in memory");

struct FileName {
  char text[kLineSize];
};

FileName learnFileName() {
  FileName name;
  std::snprintf(name.text, sizeof name.text, "tw-%s.bin", kVersionLabel);
  return name;
}

void report(const char* format, const FileName& name) {
  char text[2 * kLineSize];
  std::snprintf(text, sizeof text, format, name.text);
  output(text);
}

bool writeEntries(FILE* file) {
  for (uint32_t i = 0; i < kLearnEntries; i++)
    if (std::fwrite(&learnTable[kWhite][i], sizeof(LearnEntry), 1, file) != 1 ||
        std::fwrite(&learnTable[kBlack][i], sizeof(LearnEntry), 1, file) != 1)
      return false;
  return true;
}

// The table goes to a file beside the old one, which is replaced only once the
// new one is wholly on disk: a full disk or a crash never leaves a damaged file.
bool writeLearnFile(const FileName& name) {
  char tempName[kLineSize + 8];
  std::snprintf(tempName, sizeof tempName, "%s.tmp", name.text);
  FILE* file = std::fopen(tempName, "wb");
  if (!file) return false;
  bool written = writeEntries(file) && std::fflush(file) == 0 && fsync(fileno(file)) == 0;
  written = std::fclose(file) == 0 && written;
  if (written && std::rename(tempName, name.text) == 0) return true;
  std::remove(tempName);
  return false;
}

// An entry is taken only when all 16 of its bytes are there.
void readEntries(FILE* file) {
  LearnEntry entry;
  for (uint32_t i = 0; i < kLearnEntries; i++)
    for (int side = kWhite; side <= kBlack; side++) {
      if (std::fread(&entry, sizeof entry, 1, file) != 1) return;
      learnTable[side][i] = entry;
    }
}

}  // namespace

int loadLearnFile() {
  const FileName name = learnFileName();
  if (FILE* file = std::fopen(name.text, "rb")) {
    readEntries(file);
    const bool readFailed = std::ferror(file);
    std::fclose(file);
    if (!readFailed) return 0;
  } else if (errno == ENOENT) {
    if (writeLearnFile(name)) {
      output("Created empty learn file.\n\n");
      return 0;
    }
    report("Cannot create the learn file %s; learning goes on in memory.\n", name);
    return -1;
  }
  // Only a missing file is created: one that exists but cannot be read is left alone.
  report("Cannot read the learn file %s; learning goes on in memory.\n", name);
  return -1;
}

int saveLearnFile() {
  const FileName name = learnFileName();
  if (writeLearnFile(name)) return 0;
  report("Cannot save the learn file %s; the old file is left as it was.\n", name);
  return -1;
}
