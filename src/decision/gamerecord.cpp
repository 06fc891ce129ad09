#include "decision/gamerecord.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "decision/bughouse.h"
#include "decision/engine.h"
#include "eval/weights.h"
#include "movegen/legal.h"
#include "position/attacks.h"
#include "position/consolelink.h"
#include "position/fen.h"
#include "position/hashkeys.h"
#include "position/notation.h"
#include "position/placement.h"
#include "search/clock.h"
#include "search/control.h"
#include "search/history.h"
#include "search/records.h"
#include "search/threads.h"
#include "search/trans.h"

namespace {

// In bughouse the make routines leave promotedBoard alone; the game record
// keeps it for the game's board so that captured promoted pieces are known.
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
        board.material -= (board.holdings[color][piece] - kMaxHolding) * handValue(board, color, piece);
        board.holdings[color][piece] = kMaxHolding;
      }
  board.hashKey = keyFromScratch(board);
}

}  // namespace

void resetGame(Engine& e) {
  historyReset(e.mainWorker().history);
  e.talk = Bughouse{};
  e.control().sitting = 0;
  e.totals = TestTotals{};
  markTablesForNewGame(e.table);
  e.modes.forceMode = 0;
  resetBoard(e.game.board);
  e.game.clock = GameClock{};
  stampTurnStart(e.game.clock);
  // The engine's random choices of the game begin from the time, as a new game's.
  seedRandom(e.random, uint32_t(std::time(nullptr)));
}

// In bughouse the interface sends the hands whenever the partner's game
// changes them, during the engine's search too, which goes on: the hands are
// left out, so that such a line does not cost the decided move. A drop whose
// piece has gone meanwhile is refused by playMove's legality test.

void announceFullGameRecord() { consoleLink.output("The game record is full: no further move can be played\n"); }

int playMove(Engine& e, Move move, int announce) {
  Board& board = e.game.board;
  if (!isLegalMove(board, move)) return -1;
  if (gameRecordFull(board)) {
    announceFullGameRecord();
    return -1;
  }
  makeMove(board, move);
  if (!board.crazyhouse) trackBughousePromotions(board, move);
  if (announce) giveMove(move);
  if (!e.modes.analyzeMode && isMate(board)) {
    e.modes.forceMode = 1;
    announceMate(board.sideToMove);
    e.modes.gameInProgress = 0;
    countGameChange(e);
  }
  stampTurnStart(e.game.clock);
  ageTables(e.table, 1);
  return 0;
}

int takeBackMove(Engine& e) {
  Board& board = e.game.board;
  if (board.ply <= 1) return -1;
  // "white" and "black" may have changed the side to move since the last
  // move, and unmake takes the mover to be the side not to move: the piece
  // on the move's to-square names the mover.
  board.sideToMove = otherColor(colorOn(board, toSquare(board.moveHistory[board.ply - 1])));
  unmakeMove(board);
  if (!board.crazyhouse) matchKeyToHands(board);
  countGameChange(e);
  stampTurnStart(e.game.clock);
  ageTables(e.table, -1);
  return 0;
}

bool setUpPosition(Engine& e, const std::string& fen, std::string* reason) {
  if (!loadFen(e.game.board, fen, reason)) return false;
  stampTurnStart(e.game.clock);
  return true;
}

void announceMate(int matedColor) {
  consoleLink.output(matedColor == kWhite ? "0-1 {Black Mates}\n" : "1-0 {White Mates}\n");
}

void learnFromGame(Engine& e, int value) {
  Board& board = e.game.board;
  TableMarks& marks = e.table.marks;
  if ((marks.learnPly > 0 && value < 0) || (marks.learnPly < 0 && value > 0))
    value /= 3;  // contradicts our own judgement
  marks.learnPly = std::abs(marks.learnPly);
  if (marks.learnPly == 0) marks.learnPly = board.ply;
  const int lastLearned = marks.learnPly;
  // Each learned position gives up about 2/L of the value; a game judged at its
  // first position (L = 1) gives its one learned position the whole value.
  const int shrink = std::max(lastLearned / 2, 1);
  // The walk ends at the game's first position, whatever position the game began from.
  while (board.ply > 1 && takeBackMove(e) == 0) {
    if (board.ply > lastLearned || board.sideToMove == e.game.clock.engineColor) continue;
    learnPosition(e.table, board, value);
    value -= value / shrink;
  }
  decayLearnedScores(e.table);
}

void learnFromResult(Engine& e, const char* resultWord) {
  SearchParameters& options = e.settings.search;
  if (!e.game.board.crazyhouse || !options.learning) return;
  options.ratingDiff = std::clamp(options.ratingDiff, -500, 500);
  const bool whiteWon = std::strcmp(resultWord, "1-0") == 0, blackWon = std::strcmp(resultWord, "0-1") == 0;
  if (!whiteWon && !blackWon) return;
  const bool engineWon = whiteWon == (e.game.clock.engineColor == kWhite);
  learnFromGame(e, (engineWon ? 120 : -120) - options.ratingDiff / 5);
}
