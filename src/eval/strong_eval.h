// The evaluation of the strong playing style: material on the board and in
// hand, mobility and development, and a king safety that weighs what the
// opponent holds in hand against the squares near the king where it can be
// dropped.
#pragma once

#include <cstdint>

#include "eval/context.h"
#include "position/board.h"

// Terms scored linearly, each as white's count minus black's (the tempo is
// +1 with white to move, -1 with black).
enum StrongLinearTerm : int {
  kTempo,
  kBoardPawns,
  kBoardRooks,
  kBoardKnights,
  kBoardBishops,
  kBoardQueens,
  kHandPawns,
  kHandRooks,
  kHandKnights,
  kHandBishops,
  kHandQueens,
  kMobility,           // attacks on every square
  kForwardAttacks,     // attacks on the opponent's half
  kUndevelopedMinors,  // knights and bishops on the own back rank
  kAdvancedPawns,      // pawns on the sixth and seventh ranks
  kHangingPieces,      // pieces other than the king attacked and not defended
  kLinearTerms
};

// Terms of the danger to one king, "enemy" being the king's opponent. The
// zone is the ring around the king and the ring's squares one rank further
// forward; the checks are the empty squares where a piece the enemy holds
// would give check when dropped.
enum StrongKingTerm : int {
  kDangerBias,
  kEnemyHandPawns,
  kEnemyHandRooks,
  kEnemyHandKnights,
  kEnemyHandBishops,
  kEnemyHandQueens,
  kZoneAttacks,      // the enemy's attack counts on the zone
  kZoneDefence,      // the king side's attack counts on the zone
  kZoneWeakSquares,  // zone squares the enemy attacks more than the king side
  kRingHoles,        // empty ring squares that nothing but the king defends
  kSafePawnChecks,   // checks by held pieces from squares the king side does not attack
  kSafeRookChecks,
  kSafeKnightChecks,
  kSafeBishopChecks,
  kSafeQueenChecks,
  kDefendedChecks,  // checks by held pieces from squares the king side attacks
  kContactDrops,    // empty ring squares the enemy attacks at least as often, when it holds a piece
  kPawnShield,      // own pawns in the zone
  kOpenLines,       // empty squares on the lines from the king
  kKingAdvance,     // the king's rank counted from its own back rank
  kKingTerms
};

struct StrongTerms {
  int32_t linear[kLinearTerms];
  int32_t king[2][kKingTerms];  // by the colour of the king in danger
};

// The weights of the terms: a king's danger is the sum of its terms times
// their weights, and costs the square of that sum (when positive) divided by
// kDangerDivisor, so that several threats together weigh more than apart.
struct StrongWeights {
  int32_t linear[kLinearTerms];
  int32_t king[kKingTerms];
};
constexpr int kDangerDivisor = 1024;
constexpr int kMaxDanger = 3000;  // keeps the cost of danger far below mate scores
// One set for each variant: in bughouse a captured piece leaves the board for
// the partner's hand, and pieces arrive from the other board.
extern const StrongWeights kStrongWeights;
extern const StrongWeights kStrongBughouseWeights;
const StrongWeights& strongWeights(bool crazyhouse);

// Reads every term from the Board's counts, holdings and occupancy.
void strongTerms(const Board& board, StrongTerms& terms);

// The cost of the danger to the king of that colour, from its terms.
int kingDangerCost(const StrongWeights& weights, const int32_t* kingTerms);

// Score in hundredths of a pawn for the side to move.
int strongEval(const Board& board, const EvalContext& context = defaultEvalContext());
// Its bughouse terms alone, for the side to move: the piece types missing in
// the hands and the partner's wishes (0 in crazyhouse). The strong style adds
// them to a network's score, which knows nothing of the partner.
int strongTeamTerms(const Board& board, const EvalContext& context);
