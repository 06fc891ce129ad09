// The position loader over any text, under both variants' rules. A position
// it accepts must be consistent, written back by boardToFen as a text that
// loads to the same position, counted alike by the legal-move generator and
// the counting routine, and walked two plies deep by perft with every move
// taken back exactly. A position it refuses must leave the board alone.
#include "position/fen.h"

#include <cstdint>
#include <string>

#include "decision/engine.h"
#include "front/startup.h"
#include "front/state.h"
#include "fuzz_support.h"
#include "movegen/legal.h"
#include "position/verify.h"
#include "tools/perft.h"

namespace {

Board board, reloaded;

void expectConsistent(const std::string& fen, const char* when) {
  const std::string fault = boardInconsistency(board);
  if (!fault.empty()) invariantBroken(fault + " " + when + " for " + fen);
}

void checkLoaded(const std::string& fen) {
  expectConsistent(fen, "after loading");
  const std::string written = boardToFen(board);
  reloaded = board;
  std::string error;
  if (!loadFen(reloaded, written, &error)) invariantBroken("written text " + written + " does not load: " + error);
  if (boardToFen(reloaded) != written || reloaded.hashKey != board.hashKey)
    invariantBroken("written text " + written + " loads to another position");
  Move moves[kMaxMoves];
  const int generated = generateLegalMoves(board, moves);
  if (countLegalMoves(board) != generated) invariantBroken("legal moves counted and generated differ for " + written);
  perft(board, 2);
  expectConsistent(fen, "after perft");
  if (boardToFen(board) != written) invariantBroken("perft left another position than " + written);
}

void loadUnder(bool crazyhouse, const std::string& fen) {
  setVariant(board, crazyhouse);
  std::string error;
  const HashKey before = board.hashKey;
  if (loadFen(board, fen, &error)) return checkLoaded(fen);
  if (board.hashKey != before) invariantBroken("a refused text changed the board: " + fen);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  prepareFixedEngine(1);
  board.values = &engine().settings.values;
  loadFen(board, kInitialFen, nullptr);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string fen(reinterpret_cast<const char*>(data), size);
  loadUnder(true, fen);
  loadUnder(false, fen);
  return 0;
}
