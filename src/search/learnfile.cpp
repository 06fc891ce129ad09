#include "search/learnfile.h"

#include <sys/stat.h>

#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/platform.h"
#include "position/version.h"
#include "search/trans.h"

namespace {

static_assert(std::endian::native == std::endian::little, "the file holds the entries as laid out in memory");

constexpr long long kFileBytes = 2LL * kLearnEntries * sizeof(LearnEntry);
constexpr char kNotARegularFile[] = "not a regular file";

struct FileName {
  char text[kLineSize];
};

FileName learnFileName() {
  FileName name;
  std::snprintf(name.text, sizeof name.text, "tw-%s.bin", kVersionLabel);
  return name;
}

// The system's error of the call that just failed; a failure that set none
// counts as an input/output error.
int lastError() { return errno ? errno : EIO; }

LearnFileReport failure(const char* format, const FileName& name, const char* reason) {
  char text[3 * kLineSize];
  std::snprintf(text, sizeof text, format, name.text, reason);
  return {-1, text};
}

bool isRegularFile(const FileName& name) {
  struct stat info;
  return stat(name.text, &info) == 0 && S_ISREG(info.st_mode);
}

bool writeEntries(const TransTable& table, FILE* file) {
  for (uint32_t i = 0; i < kLearnEntries; i++)
    if (std::fwrite(&table.learn[kWhite][i], sizeof(LearnEntry), 1, file) != 1 ||
        std::fwrite(&table.learn[kBlack][i], sizeof(LearnEntry), 1, file) != 1)
      return false;
  return true;
}

// The table goes to a file beside the old one, which is replaced only once the
// new one is wholly on disk: a full disk or a crash never leaves a damaged
// file. A file beside it left by an earlier save that was cut short is
// overwritten. 0, or the error of the step that failed.
int writeLearnFile(const TransTable& table, const FileName& name) {
  char tempName[kLineSize + 8];
  std::snprintf(tempName, sizeof tempName, "%s.tmp", name.text);
  errno = 0;
  FILE* file = std::fopen(tempName, "wb");
  if (!file) return lastError();
  int error = 0;
  if (!writeEntries(table, file) || std::fflush(file) != 0)
    error = lastError();
  else
    error = flushFileToDisk(file);
  if (std::fclose(file) != 0 && error == 0) error = lastError();
  if (error == 0) error = replaceFile(tempName, name.text);
  if (error != 0) std::remove(tempName);
  return error;
}

// An entry is taken only when all 16 of its bytes are there; the number of
// entries taken.
uint32_t readEntries(TransTable& table, FILE* file) {
  LearnEntry entry;
  uint32_t taken = 0;
  for (uint32_t i = 0; i < kLearnEntries; i++)
    for (int side = kWhite; side <= kBlack; side++) {
      if (std::fread(&entry, sizeof entry, 1, file) != 1) return taken;
      table.learn[side][i] = entry;
      taken++;
    }
  return taken;
}

// A file of another size is used as far as it goes, and said so.
std::string wrongSizeNotice(const FileName& name, uint32_t taken, bool longer) {
  char text[3 * kLineSize];
  if (longer)
    std::snprintf(text, sizeof text,
                  "The learn file %s is longer than %lld bytes: only its first %lld bytes were read.\n", name.text,
                  kFileBytes, kFileBytes);
  else
    std::snprintf(text, sizeof text,
                  "The learn file %s is shorter than %lld bytes: only the %u whole entries it holds were read.\n",
                  name.text, kFileBytes, taken);
  return text;
}

LearnFileReport cannotRead(const FileName& name, const char* reason) {
  return failure("Cannot read the learn file %s (%s); learning goes on in memory.\n", name, reason);
}

// Only a missing file is created: anything else under the name is left alone.
LearnFileReport createLearnFile(const TransTable& table, const FileName& name) {
  const int error = writeLearnFile(table, name);
  if (error == 0) return {0, "Created empty learn file.\n\n"};
  return failure("Cannot create the learn file %s (%s); learning goes on in memory.\n", name, std::strerror(error));
}

}  // namespace

LearnFileReport loadLearnFile(TransTable& table) {
  const FileName name = learnFileName();
  struct stat info;
  if (stat(name.text, &info) != 0)
    return errno == ENOENT ? createLearnFile(table, name) : cannotRead(name, std::strerror(errno));
  // A pipe or a device under the name could block the open or the reads.
  if (!S_ISREG(info.st_mode)) return cannotRead(name, kNotARegularFile);
  errno = 0;
  FILE* file = std::fopen(name.text, "rb");
  if (!file) return cannotRead(name, std::strerror(lastError()));
  const uint32_t taken = readEntries(table, file);
  const int error = std::ferror(file) ? lastError() : 0;
  const bool longer = error == 0 && std::fgetc(file) != EOF;
  std::fclose(file);
  if (error != 0) return cannotRead(name, std::strerror(error));
  if (taken < 2 * kLearnEntries || longer) return {0, wrongSizeNotice(name, taken, longer)};
  return {};
}

LearnFileReport saveLearnFile(const TransTable& table) {
  const FileName name = learnFileName();
  const int error = writeLearnFile(table, name);
  if (error == 0) return {};
  return failure(isRegularFile(name) ? "Cannot save the learn file %s (%s); the old file is left as it was.\n"
                                     : "Cannot save the learn file %s (%s).\n",
                 name, std::strerror(error));
}
