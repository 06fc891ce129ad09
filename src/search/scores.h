// Scores and limits shared by the search, the move decision and the front
// end. Scores are in hundredths of a pawn from the side to move's point of
// view; a mate score moves 10 towards zero for every ply between the root
// and the mate.
#pragma once

constexpr int kInfinity = 32000;             // above any score; an illegal position scores this
constexpr int kMateScore = 30000;            // mating now, before the steps of 10
constexpr int kMated = -kMateScore;          // the side to move is mated (before the +10 step)
constexpr int kMateBand = 20000;             // scores beyond +-20000 are mates
constexpr int kBlockableMate = -18000;       // bughouse: no move, but a dropped piece could block the check
constexpr int kNoStandPat = -10000;          // shallow node that may not stand pat
constexpr int kShortMate = kMateScore - 50;  // mates nearer than this are not worth a kibitz
constexpr int kMatedAtOnce = kMated + 30;    // below it the move is answered by mate at once
constexpr int kMatedSoon = kMated + 90;      // mated within nine moves, or no legal move

// The moves to the mate of a mate score (negative: the side to move is
// mated), as the interfaces count them: a mate on the next move is 1.
constexpr int movesToMate(int score) {
  const int moves = ((score > 0 ? kMateScore - score : kMateScore + score) + 5) / 10;
  return score > 0 ? (moves > 1 ? moves : 1) : -(moves > 1 ? moves : 1);
}

// The time budget of a search without a limit, in milliseconds.
constexpr double kUnlimitedBudget = 100000000.0;
