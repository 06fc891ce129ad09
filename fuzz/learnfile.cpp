// The learn file of any length and content. An input is either the file's
// bytes as they stand, or, when it begins with 'S', a sparse description
// that keeps seeds small: a 4-byte little-endian length L (taken modulo
// 4194320, just past a whole file), then records of a 4-byte offset and
// 16 bytes written at that offset modulo L, over zeros. The file is loaded
// into the learn table, then a crazyhouse game with learning on is searched,
// played and learned from, which reads and writes the loaded entries.
#include "search/learnfile.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "decision/decide.h"
#include "decision/engine.h"
#include "front/commands.h"
#include "front/console.h"
#include "front/startup.h"
#include "front/state.h"
#include "fuzz_support.h"
#include "position/random.h"
#include "position/verify.h"
#include "search/control.h"
#include "search/records.h"

namespace {

constexpr uint32_t kLengthLimit = 4194320;
constexpr size_t kRecordSize = 20;
std::string fileName;
FILE* nullLog;

uint32_t littleEndian(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }

std::vector<uint8_t> fileBytes(const uint8_t* data, size_t size) {
  if (size < 5 || data[0] != 'S') return {data, data + size};
  const uint32_t length = littleEndian(data + 1) % kLengthLimit;
  std::vector<uint8_t> bytes(length);
  if (length == 0) return bytes;
  for (size_t at = 5; at + kRecordSize <= size; at += kRecordSize) {
    const uint32_t offset = littleEndian(data + at) % length;
    for (size_t i = 0; i < 16 && offset + i < length; i++) bytes[offset + i] = data[at + 4 + i];
  }
  return bytes;
}

// Record i of the file is the white-to-move entry i, then the black-to-move
// entry i; every whole record the file holds is taken, and nothing else.
void checkTableAgainst(const std::vector<uint8_t>& bytes) {
  for (uint32_t i = 0; i < kLearnEntries; i++)
    for (int side = 0; side < 2; side++) {
      const size_t offset = (size_t(i) * 2 + side) * sizeof(LearnEntry);
      const LearnEntry zero{};
      const void* expected =
          offset + sizeof(LearnEntry) <= bytes.size() ? static_cast<const void*>(&bytes[offset]) : &zero;
      if (std::memcmp(&engine().table.learn[side][i], expected, sizeof(LearnEntry)) != 0)
        invariantBroken("learn entry " + std::to_string(i) + " differs from the file");
    }
}

// A few moves of each side, a search, and the result that learns from them.
void playAndLearn() {
  interpretCommand("variant crazyhouse");
  interpretCommand("force");
  for (const char* move : {"e2e4", "d7d5", "e4d5", "d8d5", "b1c3"}) interpretCommand(move);
  const std::string fault = boardInconsistency(engine().game.board);
  if (!fault.empty()) invariantBroken(fault);
  engine().game.clock.engineColor = engine().game.board.sideToMove;
  engine().modes.forceMode = 0;
  engine().settings.search.maxDepth = 2;
  Move move;
  decideMove(engine(), xboardLimitsSource(), move);
  interpretCommand("result 1-0");
  interpretCommand("variant crazyhouse");
  interpretCommand("result 0-1");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  enterScratchDirectory();
  silenceStandardOutput();
  setConsoleOffline(true);
  nullLog = std::fopen("/dev/null", "w");
  startUp();
  std::fclose(logState.logFile);
  logState.logFile = nullLog;
  fileName = std::string("tw-") + kVersionLabel + ".bin";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes = fileBytes(data, size);
  writeWholeFile(fileName.c_str(), bytes.data(), bytes.size());
  for (int side = 0; side < 2; side++) std::memset(engine().table.learn[side], 0, kLearnEntries * sizeof(LearnEntry));
  if (loadLearnFile(engine().table).status != 0) invariantBroken("an existing, readable learn file was refused");
  checkTableAgainst(bytes);
  seedRandom(engine().random, 20240315);
  engine().setDefaultParameters();
  engine().settings.search.learning = 1;
  playAndLearn();
  return 0;
}
