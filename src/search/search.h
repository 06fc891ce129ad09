// The alpha-beta node procedure and the quiescence search, on searchBoard.
// Depths are in quarter plies; height is the distance from the root in plies.
#pragma once

int search(int alpha, int beta, int depth, int height, int afterNull);
int quiesce(int alpha, int beta, int height);

struct Board;
// The score of a node without a legal move: mated, or in bughouse, when a
// dropped piece could still block the check, a mate that may not come.
int scoreWithoutMoves(const Board& board);

constexpr int kInfinity = 32000;        // above any score; an illegal position scores this
constexpr int kMated = -30000;          // the side to move is mated (before the +10 step)
constexpr int kMateBand = 20000;        // scores beyond +-20000 are mates
constexpr int kBlockableMate = -18000;  // bughouse: no move, but a dropped piece could block the check
constexpr int kNoStandPat = -10000;     // shallow node that may not stand pat
