#include "eval/strong_eval.h"

#include <algorithm>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "eval/eval.h"
#include "eval/lanes.h"
#include "position/attacks.h"

namespace {

// Which squares each colour attacks, attacks at least twice, and attacks
// more often than the other colour, read from the attack counts.
struct AttackMasks {
  Bitboard attacked[2];
  Bitboard twice[2];
  Bitboard outnumbers[2];
  FileLanes byRank[2];  // each colour's attacks summed over the files, by rank
};

// The ranks of two lane masks (lanes all ones or all zeros) as the low and
// the high byte of one 16-bit word.
unsigned rankBytes(FileLanes low, FileLanes high) {
#ifdef __SSE2__
  return unsigned(_mm_movemask_epi8(_mm_packs_epi16(__m128i(low), __m128i(high))));
#else
  unsigned bits = 0;
  for (int r = 0; r < 8; r++) bits |= unsigned(low[r] & 1) << r | unsigned(high[r] & 1) << (r + 8);
  return bits;
#endif
}

AttackMasks attackMasks(const Board& b) {
  AttackMasks m = {};
  const FileLanes zero = {}, one = zero + 1;
  for (int file = 0; file < 8; file++) {
    const FileLanes white = fileLanes(b.attackCount[kWhite], file), black = fileLanes(b.attackCount[kBlack], file);
    m.byRank[kWhite] += white;
    m.byRank[kBlack] += black;
    const unsigned attacked = rankBytes(white > zero, black > zero), twice = rankBytes(white > one, black > one);
    const unsigned outnumbers = rankBytes(white > black, black > white);
    const int shift = 8 * file;
    m.attacked[kWhite] |= Bitboard(attacked & 0xFF) << shift;
    m.attacked[kBlack] |= Bitboard(attacked >> 8) << shift;
    m.twice[kWhite] |= Bitboard(twice & 0xFF) << shift;
    m.twice[kBlack] |= Bitboard(twice >> 8) << shift;
    m.outnumbers[kWhite] |= Bitboard(outnumbers & 0xFF) << shift;
    m.outnumbers[kBlack] |= Bitboard(outnumbers >> 8) << shift;
  }
  return m;
}

// The attack counts of both colours summed over a zone around the king on
// k, which lies on the king's file and its two neighbours.
struct ZoneSums {
  int own, enemy;
};

ZoneSums zoneSums(const Board& b, Color color, Square k, Bitboard zone) {
  FileLanes own = {}, enemy = {};
  const int first = std::max(fileOf(k) - 1, 0), last = std::min(fileOf(k) + 1, 7);
  for (int file = first; file <= last; file++) {
    const FileLanes inZone = rankLanes(zone, file);
    own += fileLanes(b.attackCount[color], file) & inZone;
    enemy += fileLanes(b.attackCount[otherColor(color)], file) & inZone;
  }
  return {laneSum(own), laneSum(enemy)};
}

constexpr Bitboard kRanks6And7 = 0x6060606060606060ULL;
constexpr Bitboard kRanks2And3 = 0x0606060606060606ULL;

Bitboard backRank(Color color) { return color == kWhite ? kRank1 : kRank8; }
Bitboard advancedRanks(Color color) { return color == kWhite ? kRanks6And7 : kRanks2And3; }

// The ring's squares one rank nearer the opponent, without wrapping onto the next file.
Bitboard forwardOf(Bitboard squares, Color color) {
  return color == kWhite ? (squares << 1) & kRanks2To8 : (squares >> 1) & kRanks1To7;
}

int relativeRank(Color color, Square s) { return color == kWhite ? rankOf(s) : 7 - rankOf(s); }

void colourTerms(const Board& b, const AttackMasks& m, Color color, int sign, int32_t* linear) {
  const Bitboard own = b.colorBoard[color];
  const int32_t* hand = b.holdings[color];
  const Color enemy = otherColor(color);
  for (int piece = kPawn; piece <= kQueen; piece++) {
    linear[kBoardPawns + piece - kPawn] += sign * popCount(b.pieceBoard[piece] & own);
    linear[kHandPawns + piece - kPawn] += sign * hand[piece];
  }
  const FileLanes& byRank = m.byRank[color];
  const int lowHalf = byRank[0] + byRank[1] + byRank[2] + byRank[3];
  const int highHalf = byRank[4] + byRank[5] + byRank[6] + byRank[7];
  linear[kMobility] += sign * (lowHalf + highHalf);
  linear[kForwardAttacks] += sign * (color == kWhite ? highHalf : lowHalf);
  const Bitboard minors = b.pieceBoard[kKnight] | b.pieceBoard[kBishop];
  linear[kUndevelopedMinors] += sign * popCount(minors & own & backRank(color));
  linear[kAdvancedPawns] += sign * popCount(b.pieceBoard[kPawn] & own & advancedRanks(color));
  const Bitboard pieces = own & ~b.pieceBoard[kKing];
  linear[kHangingPieces] += sign * popCount(pieces & m.attacked[enemy] & ~m.attacked[color]);
}

// Each check square counts once for each held piece that could be dropped
// there, up to two: a second piece can check again after the first is taken.
constexpr int kChecksCounted = 2;

void kingTerms(const Board& b, const AttackMasks& m, Color color, int32_t* t) {
  const Color enemy = otherColor(color);
  const Square k = b.kingSquare[color];
  const int32_t* enemyHand = b.holdings[enemy];
  const Bitboard empty = ~occupied(b);
  const Bitboard ring = kingAttacks[k];
  const Bitboard zone = ring | forwardOf(ring, color);
  t[kDangerBias] = 1;
  for (int piece = kPawn; piece <= kQueen; piece++) t[kEnemyHandPawns + piece - kPawn] = enemyHand[piece];
  const ZoneSums sums = zoneSums(b, color, k, zone);
  t[kZoneAttacks] = sums.enemy;
  t[kZoneDefence] = sums.own;
  t[kZoneWeakSquares] = popCount(zone & m.outnumbers[enemy]);
  t[kRingHoles] = popCount(ring & empty & ~m.twice[color]);

  // A dropped piece of the enemy on s checks the king exactly when the
  // king's own piece of that kind on k would attack s.
  const Bitboard diagonal = bishopAttacksFrom(b, k) & empty, straight = rookAttacksFrom(b, k) & empty;
  const Bitboard checks[5] = {pawnAttacks(color, k) & empty & kRanks2To7, straight, knightAttacks[k] & empty, diagonal,
                              straight | diagonal};
  const Bitboard safe = ~m.attacked[color];
  int defendedChecks = 0;
  for (int piece = kPawn; piece <= kQueen; piece++) {
    const int held = std::min(enemyHand[piece], kChecksCounted);
    t[kSafePawnChecks + piece - kPawn] = held * popCount(checks[piece - kPawn] & safe);
    defendedChecks += held * popCount(checks[piece - kPawn] & ~safe);
  }
  t[kDefendedChecks] = defendedChecks;
  const int holdsPiece = (enemyHand[kRook] | enemyHand[kKnight] | enemyHand[kBishop] | enemyHand[kQueen]) > 0;
  t[kContactDrops] = holdsPiece * popCount(ring & empty & m.attacked[enemy] & ~m.outnumbers[color]);
  t[kPawnShield] = popCount(zone & b.pieceBoard[kPawn] & b.colorBoard[color]);
  t[kOpenLines] = popCount(straight | diagonal);
  t[kKingAdvance] = relativeRank(color, k);
}

int pieceCount(const Board& b, Color color, PieceCode piece) {
  return popCount(b.pieceBoard[piece] & b.colorBoard[color]) + b.holdings[color][piece];
}

// Bughouse: what the partner asked of our board. Each enemy piece it wants
// costs us its gain while the enemy keeps it, each of our pieces that its
// opponent must not get is worth its loss while we keep it: so taking the
// one and keeping the other is what the search looks for.
int teamWishTerm(const Board& b, const EvalContext& context) {
  const WishValues& wishes = *context.wishes;
  const Color us = context.engineColor, them = otherColor(us);
  int ours = 0;
  for (PieceCode piece : kHandPieces)
    ours += wishes.loss[piece] * pieceCount(b, us, piece) - wishes.gain[piece] * pieceCount(b, them, piece);
  return us == kWhite ? ours : -ours;
}

}  // namespace

void strongTerms(const Board& b, StrongTerms& terms) {
  const AttackMasks m = attackMasks(b);
  int32_t* linear = terms.linear;
  std::fill(linear, linear + kLinearTerms, 0);
  linear[kTempo] = b.sideToMove == kWhite ? 1 : -1;
  colourTerms(b, m, kWhite, 1, linear);
  colourTerms(b, m, kBlack, -1, linear);
  kingTerms(b, m, kWhite, terms.king[kWhite]);
  kingTerms(b, m, kBlack, terms.king[kBlack]);
}

const StrongWeights& strongWeights(bool crazyhouse) { return crazyhouse ? kStrongWeights : kStrongBughouseWeights; }

int kingDangerCost(const StrongWeights& weights, const int32_t* kingTerms) {
  int danger = 0;
  for (int i = 0; i < kKingTerms; i++) danger += weights.king[i] * kingTerms[i];
  danger = std::clamp(danger, 0, kMaxDanger);
  return danger * danger / kDangerDivisor;
}

namespace {

// The bughouse terms, from white's point of view.
int teamTerms(const Board& b, const EvalContext& context) {
  int whiteView = handPenalty(b, context);
  if (context.wishes->active && !rules.crazyhouseMode) whiteView += teamWishTerm(b, context);
  return whiteView;
}

}  // namespace

int strongEval(const Board& b, const EvalContext& context) {
  StrongTerms terms;
  strongTerms(b, terms);
  const StrongWeights& weights = strongWeights(rules.crazyhouseMode);
  int whiteView = teamTerms(b, context);
  for (int i = 0; i < kLinearTerms; i++) whiteView += weights.linear[i] * terms.linear[i];
  whiteView += kingDangerCost(weights, terms.king[kBlack]) - kingDangerCost(weights, terms.king[kWhite]);
  return b.sideToMove == kWhite ? whiteView : -whiteView;
}

int strongTeamTerms(const Board& b, const EvalContext& context) {
  const int whiteView = teamTerms(b, context);
  return b.sideToMove == kWhite ? whiteView : -whiteView;
}
