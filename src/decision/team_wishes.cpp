#include "decision/team_wishes.h"

#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "decision/bughouse.h"
#include "decision/decide.h"
#include "position/consolelink.h"
#include "position/game.h"
#include "position/hashkeys.h"
#include "position/placement.h"
#include "position/state.h"
#include "search/probe.h"
#include "search/state.h"
#include "search/style.h"
#include "search/threads.h"
#include "search/worker.h"

namespace {

// What a piece is worth to the team, beyond the board it stands on: the
// partner can drop it, or the partner's opponent can.
constexpr int kTeamValue[7] = {0, 100, 450, 300, 300, 900, 0};
// A wish of level 1, 2 or 3 is worth this share of the piece's value (per
// cent), and a piece that mates this much more: more than any trade.
constexpr int kLevelShare[4] = {0, 25, 50, 100};
constexpr int kMatesBonus = 400;
// A wish about trades as a whole weighs every piece by this share.
constexpr int kTradeShare[4] = {0, 10, 20, 40};

// The plies of each question's search: a mate in two of the side to move.
constexpr int kProbePlies = 3;

// Levels of our own wishes.
constexpr int kMatesAgainstUs = -3;
constexpr int kSavesUs = 2;
constexpr int kMatesForUs = 3;

int wishValue(PieceCode piece, int level) {
  return kTeamValue[piece] * kLevelShare[level] / 100 + (level == 3 ? kMatesBonus : 0);
}

void recomputeWishValues() {
  TeamWishes& w = partner.wishes;
  w.active = 0;
  for (PieceCode piece : kHandPieces) {
    const int level = w.partnerLevel[piece], trades = w.partnerTrades;
    w.gain[piece] =
        (level > 0 ? wishValue(piece, level) : 0) + (trades > 0 ? kTeamValue[piece] * kTradeShare[trades] / 100 : 0);
    w.loss[piece] =
        (level < 0 ? wishValue(piece, -level) : 0) + (trades < 0 ? kTeamValue[piece] * kTradeShare[-trades] / 100 : 0);
    if (w.gain[piece] || w.loss[piece]) w.active = 1;
  }
}

int clampLevel(int level) { return level < -3 ? -3 : level > 3 ? 3 : level; }

// --- our own wishes ----------------------------------------------------------

struct ExtraPiece {
  bool ours;  // in our hand, else in the opponent's
  PieceCode piece;
};

// The game's position, the opponent to move, with the extra pieces in hand.
void setUpProbe(Worker& w, std::initializer_list<ExtraPiece> extras) {
  copyBoard(gameBoard, w.board);
  prepareSearch(w, SearchLimits{});
  for (const ExtraPiece& extra : extras) {
    const Color color = extra.ours ? gameClock.engineColor : otherColor(gameClock.engineColor);
    if (w.board.holdings[color][extra.piece] < kMaxHolding) addToHolding(w.board, color, extra.piece, true);
  }
}

std::optional<bool> opponentMates(std::initializer_list<ExtraPiece> extras) {
  setUpProbe(mainWorker(), extras);
  return probeMates(mainWorker(), kProbePlies);
}

std::optional<bool> opponentIsMated(std::initializer_list<ExtraPiece> extras) {
  setUpProbe(mainWorker(), extras);
  return probeMated(mainWorker(), kProbePlies);
}

// Our wishes by piece; false when a command stopped the searches, with the
// wishes found so far.
bool findOurWishes(int (&want)[7]) {
  const std::optional<bool> matedAlready = opponentMates({});
  if (!matedAlready) return false;
  if (!*matedAlready) {
    for (PieceCode piece : kHandPieces) {
      const std::optional<bool> mates = opponentMates({{false, piece}});
      if (!mates) return false;
      if (*mates) want[piece] = kMatesAgainstUs;
    }
  }
  const std::optional<bool> matingAlready = opponentIsMated({});
  if (!matingAlready) return false;
  if (!*matingAlready) {
    for (PieceCode piece : kHandPieces) {
      if (want[piece]) continue;  // keeping it from the opponent comes first
      const std::optional<bool> mates = opponentIsMated({{true, piece}});
      if (!mates) return false;
      if (*mates) want[piece] = kMatesForUs;
    }
  }
  if (*matedAlready) return true;
  // Mated should the opponent get the pawn and knight it may get: which piece saves us?
  const std::optional<bool> inTrouble = opponentMates({{false, kPawn}, {false, kKnight}});
  if (!inTrouble) return false;
  if (!*inTrouble) return true;
  int saving[7] = {}, savers = 0;
  for (PieceCode piece : kHandPieces) {
    const std::optional<bool> stillMates = opponentMates({{false, kPawn}, {false, kKnight}, {true, piece}});
    if (!stillMates) return false;
    if (!*stillMates) saving[piece] = kSavesUs, savers++;
  }
  // When any piece would do, no piece is the one to wish for: the sit we ask for says it better.
  if (savers < int(std::size(kHandPieces)))
    for (PieceCode piece : kHandPieces)
      if (!want[piece]) want[piece] = saving[piece];
  return true;
}

void tellWish(PieceCode piece, int level) {
  static constexpr char kLetters[] = " prnbqk";
  char line[64];
  std::snprintf(line, sizeof line, "tellics ptell %.*s%c\n", std::abs(level), level > 0 ? "+++" : "---",
                kLetters[piece]);
  consoleLink.output(line);
}

// New wishes are told as they come; one that ends (or changes) needs "x",
// which ends them all, and the rest again. While we sit the partner keeps
// what it heard: "x" would also tell it that we no longer sit.
void tellOurWishes(const int (&want)[7], bool complete) {
  int32_t* told = partner.wishes.told;
  bool ended = false;
  for (PieceCode piece : kHandPieces) ended |= told[piece] != 0 && told[piece] != want[piece];
  if (ended && complete && !mainWorker().control.sitting && !sitGo.announcedSitting) {
    consoleLink.output("tellics ptell x\n");
    for (PieceCode piece : kHandPieces) told[piece] = 0;
  }
  for (PieceCode piece : kHandPieces)
    if (want[piece] && !told[piece]) {
      tellWish(piece, want[piece]);
      told[piece] = want[piece];
    }
}

// The game's turn and its hands, as one key.
HashKey turnKey() {
  const GameTurn turn = currentGameTurn();
  return turn.placementKey ^ handsKey(gameBoard) ^ (HashKey(turn.ply) << 40) ^ (HashKey(turn.changes) << 20);
}

}  // namespace

void takePartnerWish(PieceCode piece, int level) {
  partner.wishes.partnerLevel[piece] = clampLevel(level);
  recomputeWishValues();
}

void takePartnerTradeWish(int level) {
  partner.wishes.partnerTrades = clampLevel(level);
  recomputeWishValues();
}

void endPartnerWishes() {
  for (PieceCode piece : kHandPieces) partner.wishes.partnerLevel[piece] = 0;
  partner.wishes.partnerTrades = 0;
  recomputeWishValues();
}

void reviewOurWishes() {
  if (!styleInForce().worksWithPartnerWishes() || rules.crazyhouseMode || !modes.partnerPresent ||
      !modes.gameInProgress || modes.forceMode || modes.analyzeMode || gameBoard.sideToMove == gameClock.engineColor)
    return;
  const HashKey turn = turnKey();
  if (partner.wishes.reviewedTurn == turn) return;
  partner.wishes.reviewedTurn = turn;
  int want[7] = {};
  const bool complete = findOurWishes(want);
  // Lines taken during the searches may have changed the game: what was found is for another position.
  if (turnKey() != turn) return;
  tellOurWishes(want, complete);
}
