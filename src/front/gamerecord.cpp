#include "front/gamerecord.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "decision/bughouse.h"
#include "eval/state.h"
#include "front/console.h"
#include "front/movetext.h"
#include "front/state.h"
#include "movegen/legal.h"
#include "position/attacks.h"
#include "position/fen.h"
#include "position/hashkeys.h"
#include "position/placement.h"
#include "position/state.h"
#include "search/clock.h"
#include "search/control.h"
#include "search/history.h"
#include "search/state.h"
#include "search/threads.h"
#include "search/trans.h"

namespace {

// In bughouse the make routines leave promotedBoard alone; the game record
// keeps it for gameBoard so that captured promoted pieces are known.
void trackBughousePromotions(Board& board, Move move) {
  const Bitboard to = squareMask[toSquare(move)];
  board.promotedBoard &= ~to;
  if (!isDrop(move) && (board.promotedBoard & squareMask[fromSquare(move)]))
    board.promotedBoard ^= squareMask[fromSquare(move)] | to;
  if (promotionPiece(move)) board.promotedBoard |= to;
}

// In bughouse "holding" may set the hands between a move and its take-back.
// Unmake gives back the key of the hands as they were before the move, and
// taking back a drop returns the piece to a hand that may be full by now:
// the count stays at what a Board can hold and the key follows the hands.
void matchKeyToHands(Board& board) {
  for (Color color : kColors)
    for (PieceCode piece : kHandPieces)
      if (board.holdings[color][piece] > kMaxHolding) {
        board.material -= (board.holdings[color][piece] - kMaxHolding) * handValue(color, piece);
        board.holdings[color][piece] = kMaxHolding;
      }
  board.hashKey = keyFromScratch(board);
}

}  // namespace

void resetGame(Board& board) {
  historyReset(mainWorker().history);
  resetSitGo();
  resetPartner();
  resetTestTotals();
  markTablesForNewGame();
  modes.forceMode = 0;
  resetBoard(board);
  gameClock = GameClock{};
  stampTurnStart(gameClock);
}

// In bughouse the interface sends the hands whenever the partner's game
// changes them, during the engine's search too, which goes on: the hands are
// left out, so that such a line does not cost the decided move. A drop whose
// piece has gone meanwhile is refused by playMove's legality test.

void announceFullGameRecord() { output("The game record is full: no further move can be played\n"); }

int playMove(Board& board, Move move, int announce) {
  if (!isLegalMove(board, move)) return -1;
  if (gameRecordFull(board)) {
    announceFullGameRecord();
    return -1;
  }
  makeMove(board, move);
  if (!rules.crazyhouseMode) trackBughousePromotions(board, move);
  if (announce) giveMove(move);
  if (!modes.analyzeMode && isMate(board)) {
    modes.forceMode = 1;
    announceMate(board.sideToMove);
    modes.gameInProgress = 0;
    countGameChange();
  }
  stampTurnStart(gameClock);
  ageTables(1);
  return 0;
}

int takeBackMove(Board& board) {
  if (board.ply <= 1) return -1;
  // "white" and "black" may have changed the side to move since the last
  // move, and unmake takes the mover to be the side not to move: the piece
  // on the move's to-square names the mover.
  board.sideToMove = otherColor(colorOn(board, toSquare(board.moveHistory[board.ply - 1])));
  unmakeMove(board);
  if (!rules.crazyhouseMode) matchKeyToHands(board);
  countGameChange();
  stampTurnStart(gameClock);
  ageTables(-1);
  return 0;
}

bool setUpPosition(Board& board, const std::string& fen, std::string* reason) {
  if (!loadFen(board, fen, reason)) return false;
  stampTurnStart(gameClock);
  return true;
}

void announceMate(int matedColor) { output(matedColor == kWhite ? "0-1 {Black Mates}\n" : "1-0 {White Mates}\n"); }

void learnFromGame(Board& board, int value) {
  if ((tableMarks.learnPly > 0 && value < 0) || (tableMarks.learnPly < 0 && value > 0))
    value /= 3;  // contradicts our own judgement
  tableMarks.learnPly = std::abs(tableMarks.learnPly);
  if (tableMarks.learnPly == 0) tableMarks.learnPly = board.ply;
  const int lastLearned = tableMarks.learnPly;
  // Each learned position gives up about 2/L of the value; a game judged at its
  // first position (L = 1) gives its one learned position the whole value.
  const int shrink = std::max(lastLearned / 2, 1);
  // The walk ends at the game's first position, whatever position the game began from.
  while (board.ply > 1 && takeBackMove(board) == 0) {
    if (board.ply > lastLearned || board.sideToMove == gameClock.engineColor) continue;
    learnPosition(board, value);
    value -= value / shrink;
  }
  decayLearnedScores();
}

void learnFromResult(const char* resultWord) {
  if (!rules.crazyhouseMode || !modes.learningOn) return;
  modes.ratingDiff = std::clamp(modes.ratingDiff, -500, 500);
  const bool whiteWon = std::strcmp(resultWord, "1-0") == 0, blackWon = std::strcmp(resultWord, "0-1") == 0;
  if (!whiteWon && !blackWon) return;
  const bool engineWon = whiteWon == (gameClock.engineColor == kWhite);
  learnFromGame(gameBoard, (engineWon ? 120 : -120) - modes.ratingDiff / 5);
}
