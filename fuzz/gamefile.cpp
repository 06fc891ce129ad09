// The bughouse game-file reader over any bytes, read from memory: every
// token, then the replay of each board's moves as the test mode does it
// (parseMove and playMove on engine().game.board) under both variants' rules, with the
// game Board consistent after every move played.
#include "tools/gamefile.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "decision/engine.h"
#include "decision/gamerecord.h"
#include "front/console.h"
#include "front/movetext.h"
#include "front/startup.h"
#include "front/state.h"
#include "fuzz_support.h"
#include "movegen/legal.h"
#include "position/verify.h"

namespace {

// Every read takes at least one byte or ends the file, so this many tokens
// means the reader no longer advances.
void readEveryToken(FILE* file, size_t size) {
  char token[kLineSize];
  for (size_t count = 0;; count++) {
    if (count > size + 1) invariantBroken("readToken does not advance");
    readToken(file, token);
    if (std::strlen(token) >= size_t(kLineSize)) invariantBroken("token longer than its buffer");
    if (!token[0] && std::feof(file)) return;
  }
}

void replay(FILE* file, size_t size, char letter, bool crazyhouse) {
  resetGame(engine());
  setVariant(engine().game.board, crazyhouse);
  engine().modes.gameInProgress = 1;
  engine().modes.forceMode = engine().modes.analyzeMode = 0;
  char text[kLineSize];
  for (size_t count = 0;; count++) {
    if (count > size + 1) invariantBroken("readMove does not advance");
    if (readMove(file, letter, text) == -1 || std::strcmp(text, kGameOver) == 0) return;
    if (playMove(engine(), parseMove(engine().game.board, text), 0) != 0) return;
    const std::string fault = boardInconsistency(engine().game.board);
    if (!fault.empty()) invariantBroken(fault + " after the move " + text);
    if (isMate(engine().game.board)) return;
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  silenceStandardOutput();
  setConsoleOffline(true);
  prepareFixedEngine(1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static uint8_t empty[1];
  FILE* file = fmemopen(size ? const_cast<uint8_t*>(data) : empty, size, "r");
  if (!file) invariantBroken("fmemopen failed");
  readEveryToken(file, size);
  const struct {
    char letter;
    bool crazyhouse;
  } replays[] = {{'A', true}, {'b', false}};
  for (const auto& r : replays) {
    std::rewind(file);
    replay(file, size, r.letter, r.crazyhouse);
  }
  std::fclose(file);
  return 0;
}
