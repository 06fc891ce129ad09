/*
 * Builds the piece values and piece-square tables, and from the king's table the lane masks of the
 * zone around each king square. Pawn, queen and king have source tables, which are scaled by
 * defactor and mirrored by rank for the two colours. The attack tables must exist before
 * buildPieceSquareTables runs, since its last step reads the king zones. standardPieceValues runs
 * the whole sequence once and keeps the result.
 */
#include "eval/values.h"

#include "position/attacks.h"
#include "position/types.h"

namespace {

// Written from the owner's side: row 0 is the rank farthest from the owner,
// row 7 its own back rank; columns are files a to h.
// clang-format off
constexpr int kPawnSource[8][8] = {
    {  0,   0,   0,   0,   0,   0,   0,   0},
    {  3,   4,   3,   3,   3,   3,   4,   3},
    {  0,   0,   0,   3,   3,   0,   0,   0},
    {  0,   0,   0,   3,   3,   0,   0,   0},
    { -2,  -1,   0,   2,   2,   0,  -1,  -2},
    { -2,  -1,   0,   0,   0,   0,  -1,  -2},
    {  4,   6,   2,  -4,  -6,   4,   8,   4},
    {  0,   0,   0,   0,   0,   0,   0,   0},
};
constexpr int kQueenSource[8][8] = {
    {-10, -10, -10, -10, -10, -10, -10, -10},
    {-10, -10, -10, -10, -10, -10, -10, -10},
    {-20, -20, -20, -20, -20, -20, -20, -20},
    {-20, -20, -20, -20, -20, -20, -20, -20},
    {-20, -20, -20, -20, -20, -20, -20, -20},
    {-20, -20, -20, -20, -20, -20, -20, -20},
    {-12, -12, -10,  -8,  -8, -10, -12, -12},
    {-16, -14, -10,  -4,  -8, -10, -14, -16},
};
constexpr int kKingSource[8][8] = {
    {-10, -18, -25, -25, -25, -25, -18, -10},
    {-18, -25, -25, -25, -25, -25, -25, -18},
    {-25, -35, -35, -35, -35, -35, -35, -25},
    {-25, -35, -35, -35, -35, -35, -35, -25},
    {-18, -25, -35, -35, -35, -35, -25, -18},
    {-10, -18, -25, -25, -25, -25, -25, -10},
    { -2,  -6, -11, -11, -11, -11,  -6,  -2},
    {  1,   2,   1,   0,   1,   0,   2,   1},
};
// clang-format on

int sourceValue(int piece, int row, int file) {
  switch (piece) {
    case kPawn: return kPawnSource[row][file];
    case kQueen: return kQueenSource[row][file];
    case kKing: return kKingSource[row][file];
    default: return 0;  // rook, knight and bishop have flat tables
  }
}

// Needs the attack tables (the zones) and the king's piece-square table.
void buildZoneLanes(const PieceValues& values, Color color, Square king, ZoneLanes& lanes) {
  const Bitboard zone = kingZone[color][king];
  const int32_t* value = values.square[color][kKing];
  lanes = {};
  // Squares are numbered file by file, so the zone's lowest and highest squares bound its files.
  lanes.firstFile = fileOf(lowestSquare(zone));
  lanes.files = fileOf(highestSquare(zone)) - lanes.firstFile + 1;
  for (int i = 0; i < lanes.files; i++)
    for (int rank = 0; rank < 8; rank++) {
      const Square s = makeSquare(lanes.firstFile + i, rank);
      if (!(zone & squareMask[s])) continue;
      // All bits set, so the lane works as an AND mask.
      lanes.zone[i][rank] = -1;
      // With defactor 2, a white king on e1 has 2 and e2 has -22: -22 + 10 < 2 marks e2 poor,
      // while d1 at 0 stays unmarked.
      if (value[s] + 10 < value[king]) lanes.poor[i][rank] = -1;
    }
}

}  // namespace

void setDefaultPieceValues(PieceValues& values) {
  constexpr int32_t kDefaults[7] = {0, 100, 200, 192, 195, 390, 0};
  for (int piece = kEmpty; piece <= kKing; piece++) values.piece[piece] = kDefaults[piece];
}

const PieceValues& standardPieceValues() {
  static const PieceValues values = [] {
    PieceValues built;
    // Needed only as an output argument; the zones are dropped on return.
    KingZones zones;
    setDefaultPieceValues(built);
    buildAttackTables();  // the king zones are made of them
    buildPieceSquareTables(2, built, zones);
    return built;
  }();
  return values;
}

void buildPieceSquareTables(int defactor, PieceValues& values, KingZones& zones) {
  for (int piece = kEmpty; piece <= kKing; piece++)
    for (int row = 0; row < 8; row++)
      for (int file = 0; file < 8; file++) {
        const int v = defactor * sourceValue(piece, row, file);
        // Row 7 is the owner's back rank: rank index 7 for Black, 0 for White.
        values.square[kBlack][piece][makeSquare(file, row)] = v;
        values.square[kWhite][piece][makeSquare(file, 7 - row)] = v;
      }
  // A separate pass, because each king square is compared with others whose values must already be
  // filled in.
  for (Color color : kColors)
    for (Square king = kA1; king <= kH8; ++king) buildZoneLanes(values, color, king, zones.lanes[color][king]);
}
