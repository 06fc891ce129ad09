// The learned evaluation of the strong style: a network whose first layer
// is kept per side as an accumulator, updated by the few inputs a move
// changes, and whose output squares the clipped accumulators of both sides.
//
// Inputs, for each perspective (the colour whose accumulator it is; for
// Black the board is mirrored, so that each side sees its own pieces from
// its own first rank):
//   pieces: [own, their][pawn rook knight bishop queen king][square]  768
//   hands:  [own, their] counts as "at least k" for k = 1..cap,
//           caps pawn 16, rook 4, knight 4, bishop 4, queen 4            64
//   marks:  [own, their][square] of a promoted piece (crazyhouse only)  128
// The first layer has kNetworkHidden values per perspective; the output is
// sum(clamp(own, 0, 1)^2 * w_own) + sum(clamp(their, 0, 1)^2 * w_their) + b,
// "own" being the side to move, times the file's scale in centipawns.
#pragma once

#include <cstddef>
#include <cstdint>

#include "position/board.h"

constexpr int kPieceInputs = 2 * 6 * 64;
constexpr int kHandInputsPerSide = 32;
constexpr int kHandInputs = 2 * kHandInputsPerSide;
constexpr int kMarkInputs = 2 * 64;
constexpr int kNetworkInputs = kPieceInputs + kHandInputs + kMarkInputs;
constexpr int kNetworkHidden = 256;
// Quantisation: the first layer's weights and accumulators count in 1/kQa,
// the output weights in 1/qb (the file's, as fine as their range allows),
// the output bias in 1/(kQa * qb).
constexpr int kNetworkQa = 255;
constexpr int kMaxNetworkQb = 1 << 14;
// An output weight times a clipped accumulator value must fit 16 bits.
constexpr int kMaxOutputWeight = 32767 / kNetworkQa;
constexpr int kNetworkDescriptionSize = 1024;

// The hand inputs of one piece type begin at its offset within the side's 32;
// a count beyond the cap adds nothing.
constexpr int kHandOffset[7] = {0, 0, 16, 20, 24, 28, 0};
constexpr int kHandCap[7] = {0, 16, 4, 4, 4, 4, 0};

// The variants a network is made for, as the file's bits.
constexpr uint32_t kForCrazyhouse = 1;
constexpr uint32_t kForBughouse = 2;

struct Network {
  alignas(64) int16_t featureWeights[kNetworkInputs][kNetworkHidden];
  alignas(64) int16_t featureBias[kNetworkHidden];
  alignas(64) int16_t outputWeights[2][kNetworkHidden];  // [0 side to move, 1 the other side]
  int32_t outputBias;
  uint32_t variants;  // kForCrazyhouse, kForBughouse or both
  int32_t qb;
  int32_t scale;  // centipawns of one unit of output
  char description[kNetworkDescriptionSize];
};

// The first layer's values for each perspective colour.
struct Accumulator {
  alignas(64) int16_t values[2][kNetworkHidden];
};

// The inputs one move turns on and off, as input numbers for each perspective.
constexpr int kMaxInputChanges = 4;
struct InputChanges {
  int added = 0, removed = 0;
  uint16_t add[kMaxInputChanges][2];
  uint16_t remove[kMaxInputChanges][2];
};

// Input numbers: `color` owns the piece or hand, `perspective` is whose accumulator.
inline int relativeSquare(Color perspective, Square s) { return perspective == kWhite ? int(s) : int(s) ^ 7; }
inline int pieceInput(Color perspective, Color color, PieceCode piece, Square s) {
  return ((color != perspective) * 6 + piece - 1) * 64 + relativeSquare(perspective, s);
}
// count from 1 to the piece's cap
inline int handInput(Color perspective, Color color, PieceCode piece, int count) {
  return kPieceInputs + (color != perspective) * kHandInputsPerSide + kHandOffset[piece] + count - 1;
}
inline int markInput(Color perspective, Color color, Square s) {
  return kPieceInputs + kHandInputs + (color != perspective) * 64 + relativeSquare(perspective, s);
}

// The inputs that the Board's last move changed (a null move changes none),
// read from the Board just after it and its history entry (crazyhouse hands
// and promoted marks as the variant in force keeps them).
void recordLastMoveChanges(const Board& board, InputChanges& changes);
// The accumulators of the Board's position, from nothing.
void refreshAccumulator(const Network& network, const Board& board, Accumulator& accumulator);
// The accumulators after a move: those before it with the move's changes.
void applyInputChanges(const Network& network, const Accumulator& before, const InputChanges& changes,
                       Accumulator& after);
// The network's score in centipawns for the side to move.
int networkScore(const Network& network, const Accumulator& accumulator, Color sideToMove);

// Reads a network file's bytes; nullptr when they are a network this engine
// evaluates with, else why not (the network is then left unfinished).
const char* readNetwork(const uint8_t* bytes, size_t size, Network& network);

// An engine's choice of the strong style's network: it starts with the
// built-in one.
struct NetworkChoice {
  NetworkChoice();
  Network network;
  bool active = false;               // false: the hand-made evaluation
  char name[kLineSize] = "default";  // "default", "none" or the path of the file in use
};

// The network the strong style evaluates with in the variant (crazyhouse or bughouse),
// nullptr for its hand-made evaluation: none is chosen, or the one chosen is
// not made for this variant.
const Network* strongNetwork(const NetworkChoice& choice, bool crazyhouse);
// "default" (the built-in network), "none" (the hand-made evaluation) or
// the path of a network file. On success writes what is now in use; on
// failure one line saying why, and the network in use stays.
bool chooseNetwork(NetworkChoice& choice, const char* name, char* message, size_t size);
// The built-in network's file, as it was built in.
const uint8_t* defaultNetworkBytes();
size_t defaultNetworkSize();
