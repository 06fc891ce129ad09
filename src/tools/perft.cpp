/*
 * Counts the leaves of the move tree by two methods that must agree on what is legal. Above the
 * last ply, moves are generated, made, dropped if they leave the mover in check, and unmade; at
 * the last ply countLegalMoves works out the number from bitboards, making only en passant
 * captures. The command splits the tree at the root and prints a subtotal for each first move. The
 * attack tables have to be built before a position is loaded or counted.
 */
#include "tools/perft.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "eval/values.h"
#include "front/movetext.h"
#include "front/startup.h"
#include "front/state.h"
#include "movegen/legal.h"
#include "movegen/movegen.h"
#include "position/attacks.h"
#include "position/fen.h"

namespace {

// Pinned pieces of the side to move, each with the line it may move along.
struct Pins {
  Bitboard pinned = 0;
  // Filled only for squares whose bit is set in pinned; other entries are uninitialised, so test
  // pinned before reading one.
  Bitboard ray[64];
};

Pins findPins(const Board& b, Color side) {
  Pins pins;
  const Square k = b.kingSquare[side];
  const Bitboard enemy = b.colorBoard[otherColor(side)], occ = occupied(b);
  // Enemy sliders are first looked up from the king's square as if the lines were empty; the loop
  // then looks at what really stands between.
  const Bitboard straight = (b.pieceBoard[kRook] | b.pieceBoard[kQueen]) & (fileAttacks[k][0] | rankAttacks[k][0]);
  const Bitboard diagonal =
      (b.pieceBoard[kBishop] | b.pieceBoard[kQueen]) & (diagA1H8Attacks[k][0] | diagA8H1Attacks[k][0]);
  for (Bitboard snipers = (straight | diagonal) & enemy; snipers;) {
    const Square s = popLowest(snipers);
    const Bitboard blockers = pathTo[k][s] & ~squareMask[s] & occ;
    // Exactly one blocker, of the king's own side, makes a pin: blockers & (blockers - 1) is
    // nonzero when there are two or more. The stored path includes the slider's square, so
    // capturing it stays allowed. With a king on e1, its rook on e4 and an enemy rook on e8, the
    // rook keeps e2, e3, e5, e6, e7 and e8.
    if (blockers && !(blockers & (blockers - 1)) && (blockers & b.colorBoard[side])) {
      pins.pinned |= blockers;
      pins.ray[lowestSquare(blockers)] = pathTo[k][s];
    }
  }
  return pins;
}

// Squares the king may step to: not attacked, and not behind it on the line of a checking slider.
int kingMoveCount(const Board& b, Color side, Bitboard checkers) {
  const Square k = b.kingSquare[side];
  Bitboard behind = 0;
  // The attack counts were taken with the king in place, where it shields the squares behind it.
  // With a rook on e8 checking a king on e4, e3 may show no attacker, yet stepping there stays in
  // check. Pawns and knights have no such line.
  for (Bitboard c = checkers & ~b.pieceBoard[kPawn] & ~b.pieceBoard[kKnight]; c;) behind |= rayBeyond[popLowest(c)][k];
  int count = 0;
  const int16_t* enemyCount = b.attackCount[otherColor(side)];
  for (Bitboard t = kingAttacks[k] & ~b.colorBoard[side] & ~behind; t;) count += enemyCount[popLowest(t)] == 0;
  return count;
}

// A target on the last rank stands for four moves, one per promotion piece: one ordinary target
// and two on the last rank give 1 + 4 * 2 = 9.
int countWithPromotions(Bitboard targets, Bitboard lastRank) {
  return popCount(targets & ~lastRank) + 4 * popCount(targets & lastRank);
}

// Pawn pushes and captures onto `allowed`, without en passant.
int pawnMoveCount(const Board& b, Color side, Bitboard pawns, Bitboard allowed) {
  const Bitboard empty = ~occupied(b), enemy = b.colorBoard[otherColor(side)];
  const Bitboard lastRank = side == kWhite ? kRank8 : kRank1;
  Bitboard single, twice, left, right;
  if (side == kWhite) {
    single = (pawns << 1) & empty;
    // Squares run up a file by 1 and across files by 8, so e2 is 33, its pushes go to 34 and 35,
    // and its captures to 26 and 42. Building the double step from single requires both squares to
    // be empty, and the rank mask admits only pawns from their starting rank.
    twice = (single << 1) & empty & kRank4;
    left = ((pawns & kNotFileA) >> 7) & enemy;
    right = ((pawns & kNotFileH) << 9) & enemy;
  } else {
    single = (pawns >> 1) & empty;
    twice = (single >> 1) & empty & kRank5;
    left = ((pawns & kNotFileA) >> 9) & enemy;
    right = ((pawns & kNotFileH) << 7) & enemy;
  }
  // The filter comes last on purpose: a double push may block a check on its final square although
  // the square it passes over is not in allowed.
  return countWithPromotions(single & allowed, lastRank) + popCount(twice & allowed) +
         countWithPromotions(left & allowed, lastRank) + countWithPromotions(right & allowed, lastRank);
}

// Moves of every piece but the king onto `allowed`; pinned pieces keep to their line.
int pieceMoveCount(const Board& b, Color side, const Pins& pins, Bitboard allowed) {
  int count = 0;
  const Bitboard own = b.colorBoard[side];
  for (PieceCode piece : {kKnight, kBishop, kRook, kQueen})
    for (Bitboard p = b.pieceBoard[piece] & own; p;) {
      const Square m = popLowest(p);
      // An unpinned piece gets a mask of all ones. A pinned knight gets a line that none of its
      // jumps can reach, so it adds nothing.
      const Bitboard line = (pins.pinned & squareMask[m]) ? pins.ray[m] : ~Bitboard(0);
      count += popCount(pieceAttacks(b, piece, m) & ~own & allowed & line);
    }
  const Bitboard pawns = b.pieceBoard[kPawn] & own;
  count += pawnMoveCount(b, side, pawns & ~pins.pinned, allowed);
  // Pinned pawns go one at a time because each has its own line.
  for (Bitboard p = pawns & pins.pinned; p;) {
    const Square m = popLowest(p);
    count += pawnMoveCount(b, side, squareMask[m], allowed & pins.ray[m]);
  }
  return count;
}

// The targets must be empty squares. Holding several pieces of a kind adds no moves: two knights
// and a rook with 30 targets make 60 drops, not 90.
int dropCount(const Board& b, Color side, Bitboard targets) {
  const int32_t* hand = b.holdings[side];
  int count = hand[kPawn] ? popCount(targets & kRanks2To7) : 0;
  const int squares = popCount(targets);
  for (PieceCode piece : {kRook, kKnight, kBishop, kQueen}) count += hand[piece] ? squares : 0;
  return count;
}

// En passant can uncover the king in ways no pin describes; it is rare, so try it.
int enPassantCount(Board& b, Color side) {
  if (b.epSquare == kNoEpSquare) return 0;
  int count = 0;
  const Square ep = b.epSquare;
  // Pawn attacks are looked up backwards: the squares an enemy pawn on the en passant square would
  // attack are those from which this side can capture onto it. For d6 with White to move, these
  // are c5 and e5.
  for (Bitboard a = pawnAttacks(otherColor(side), ep) & b.pieceBoard[kPawn] & b.colorBoard[side]; a;) {
    makeMove(b, makeMoveWord(popLowest(a), ep, kPawn));
    count += !isInCheck(b, side);
    unmakeMove(b);
  }
  return count;
}

// Needs a depth of at least 1, since the recursion ends only there; perft answers smaller depths
// itself.
uint64_t perftInner(Board& b, int depth) {
  if (depth == 1) return uint64_t(countLegalMoves(b));
  Move list[kMaxMoves];
  const int captures = generateCaptures(b, list);
  const int quiet = generateQuiet(b, list + captures);
  const int total = captures + quiet + generateUnderPromotions(b, list + captures + quiet);
  // Kept before the loop because making a move passes the turn, and the check test concerns the
  // side that moved.
  const Color mover = b.sideToMove;
  uint64_t nodes = 0;
  for (int i = 0; i < total; i++) {
    makeMove(b, list[i]);
    if (!isInCheck(b, mover)) nodes += perftInner(b, depth - 1);
    unmakeMove(b);
  }
  return nodes;
}

bool parseDepth(const char* text, int* depth) {
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  // Refuses empty text, trailing characters as in "4x", and values outside 0 to 32. A number too
  // large for long is clamped by strtol and so fails the range test too.
  if (end == text || *end || value < 0 || value > 32) return false;
  *depth = int(value);
  return true;
}

}  // namespace

int countLegalMoves(Board& b) {
  const Color side = b.sideToMove;
  const Square k = b.kingSquare[side];
  const Bitboard checkers = attackersOf(b, k) & b.colorBoard[otherColor(side)];
  int count = kingMoveCount(b, side, checkers);
  if (checkers & (checkers - 1)) return count;  // double check: only the king moves
  Pins pins = findPins(b, side);
  if (checkers) {
    // A pinned piece cannot help: its line never meets the line of the check.
    const Bitboard line = pathTo[k][lowestSquare(checkers)];
    for (Bitboard p = pins.pinned; p;) pins.ray[popLowest(p)] = 0;
    // Moves may land on the checker or between it and the king, but drops only between, as the
    // checker's square is occupied.
    count += pieceMoveCount(b, side, pins, line) + dropCount(b, side, line & ~checkers);
  } else {
    Move castles[2];
    Move* cursor = castles;
    // The cursor advances past each move written, so its distance from the array's start is the
    // number of castling moves. They are added without a further legality test.
    castlingMoves(b, cursor, side);
    count += pieceMoveCount(b, side, pins, ~Bitboard(0)) + dropCount(b, side, ~occupied(b)) + int(cursor - castles);
  }
  // En passant needs no pin or check mask, because each capture is tried on the board.
  return count + enPassantCount(b, side);
}

uint64_t perft(Board& board, int depth) { return depth <= 0 ? 1 : perftInner(board, depth); }

int runPerft(int argc, char** argv) {
  int depth = 0;
  if (argc < 2 || !parseDepth(argv[1], &depth)) {
    std::fprintf(stderr, "perft: usage: tarnwick perft DEPTH [crazyhouse|bughouse] [FEN]\n");
    return 2;
  }
  const std::string variant = argc > 2 ? argv[2] : "crazyhouse";
  if (variant != "crazyhouse" && variant != "bughouse") {
    std::fprintf(stderr, "perft: unknown variant '%s'\n", variant.c_str());
    return 2;
  }
  // Only the rules count here: the balances the moves keep may count in any values.
  buildAttackTables();
  const auto owned = std::make_unique<Board>();
  Board& board = *owned;
  setVariant(board, variant == "crazyhouse");
  board.values = &standardPieceValues();
  std::string error;
  if (!loadFen(board, argc > 3 ? argv[3] : kInitialFen, &error)) {
    std::fprintf(stderr, "perft: bad position: %s\n", error.c_str());
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  Move moves[kMaxMoves];
  const int count = generateLegalMoves(board, moves);
  uint64_t total = 0;
  // Depth 0 skips the loop and counts the root as the single leaf. At depth 1 each root move
  // scores 1, so the total is the length of the generated list.
  for (int i = 0; i < count && depth > 0; i++) {
    makeMove(board, moves[i]);
    const uint64_t nodes = perft(board, depth - 1);
    unmakeMove(board);
    char text[8];
    moveToText(moves[i], text);
    std::printf("%s: %llu\n", text, static_cast<unsigned long long>(nodes));
    total += nodes;
  }
  if (depth == 0) total = 1;
  const long long ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  std::printf("Nodes: %llu\n", static_cast<unsigned long long>(total));
  // A run shorter than a millisecond counts as 1 ms, which avoids dividing by zero: 400 nodes in 0
  // ms print as 400000 nodes/s.
  std::printf("Time: %lld ms, %llu nodes/s\n", ms,
              static_cast<unsigned long long>(total * 1000 / uint64_t(ms > 0 ? ms : 1)));
  return 0;
}
