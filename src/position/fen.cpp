#include "position/fen.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <sstream>

#include "position/hashkeys.h"
#include "position/makemove.h"
#include "position/placement.h"

const char kInitialFen[] = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[] w KQkq - 0 1";

namespace {

// Indexed by piece code; the leading blank fills the place of code 0, an empty square.
constexpr char kPieceLetters[] = " PRNBQK";

PieceCode pieceOfLetter(char c) {
  const char* p = std::strchr("PRNBQK", std::toupper(static_cast<unsigned char>(c)));
  return c && p ? PieceCode(p - "PRNBQK" + 1) : kEmpty;
}

struct ParsedPosition {
  PieceCode piece[64] = {};
  Color color[64] = {};
  bool promoted[64] = {};
  int holdings[2][7] = {};
  Color side = kWhite;
  bool castle[2][2] = {};
  Square ep = kNoEpSquare;
};

// Returning false lets callers report and leave in one statement. A null error pointer just drops
// the message.
bool fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}

bool parsePlacement(const std::string& text, ParsedPosition& p, std::string* error) {
  int rank = 7, file = 0;
  for (size_t i = 0; i < text.size(); i++) {
    const char c = text[i];
    if (c == '/') {
      if (file != 8) return fail(error, "rank " + std::to_string(rank + 1) + " does not have 8 squares");
      if (--rank < 0) return fail(error, "more than 8 ranks");
      file = 0;
    } else if (c >= '1' && c <= '8') {
      file += c - '0';
      if (file > 8) return fail(error, "rank " + std::to_string(rank + 1) + " has more than 8 squares");
    } else if (PieceCode piece = pieceOfLetter(c)) {
      if (file >= 8) return fail(error, "rank " + std::to_string(rank + 1) + " has more than 8 squares");
      const Square s = makeSquare(file++, rank);
      p.piece[s] = piece;
      p.color[s] = std::isupper(static_cast<unsigned char>(c)) ? kWhite : kBlack;
      if (i + 1 < text.size() && text[i + 1] == '~') {
        // Make and unmake keep the mark only for a piece a pawn can become.
        if (piece == kPawn || piece == kKing) return fail(error, std::string("a ") + c + " cannot be a promoted piece");
        p.promoted[s] = true;
        i++;
      }
    } else {
      return fail(error, std::string("unknown character '") + c + "' in the board");
    }
  }
  if (rank != 0 || file != 8) return fail(error, "the board does not have 8 ranks of 8 squares");
  return true;
}

// The holdings follow the board in brackets ("...RNBQKBNR[Qn]"), or as a
// ninth group after a slash ("...RNBQKBNR/Qn"); without either the hands are empty.
bool splitHoldings(std::string& placement, std::string& holdings, std::string* error) {
  const size_t open = placement.find('[');
  if (open != std::string::npos) {
    const size_t close = placement.find(']', open);
    // A missing closing bracket fails here as well, because npos never equals the last index.
    if (close != placement.size() - 1) return fail(error, "holdings must be one bracketed group after the board");
    holdings = placement.substr(open + 1, close - open - 1);
    placement.resize(open);
  } else if (std::count(placement.begin(), placement.end(), '/') == 8) {
    const size_t slash = placement.rfind('/');
    holdings = placement.substr(slash + 1);
    placement.resize(slash);
  }
  return true;
}

bool parseHoldings(const std::string& text, ParsedPosition& p, std::string* error) {
  for (char c : text) {
    const PieceCode piece = pieceOfLetter(c);
    if (piece < kPawn || piece > kQueen) return fail(error, std::string("bad piece '") + c + "' in the holdings");
    const Color color = std::isupper(static_cast<unsigned char>(c)) ? kWhite : kBlack;
    if (++p.holdings[color][piece] > kMaxHolding) return fail(error, "more than 16 of one piece in hand");
  }
  return true;
}

bool parseSquare(const std::string& text, Square* square) {
  if (text.size() != 2 || text[0] < 'a' || text[0] > 'h' || text[1] < '1' || text[1] > '8') return false;
  *square = makeSquare(text[0] - 'a', text[1] - '1');
  return true;
}

bool parseFields(std::istringstream& in, ParsedPosition& p, std::string* error) {
  // Castling and en passant may be missing: reading past the end leaves the strings at "-". The
  // move counters that may follow are not read.
  std::string side, castling = "-", ep = "-";
  if (!(in >> side) || (side != "w" && side != "b")) return fail(error, "side to move must be w or b");
  p.side = side == "w" ? kWhite : kBlack;
  in >> castling >> ep;
  if (castling != "-")
    for (char c : castling) {
      const char* q = std::strchr("QKqk", c);
      // A zero character would match the end of the strchr string, hence the extra test.
      if (!c || !q) return fail(error, std::string("bad castling right '") + c + "'");
      const int i = int(q - "QKqk");
      // The index order is white queenside, white kingside, black queenside, black kingside, so i
      // = 3 sets castle[1][1]. Repeated letters do no harm.
      p.castle[i / 2][i % 2] = true;
    }
  if (ep != "-" && !parseSquare(ep, &p.ep)) return fail(error, "bad en-passant square '" + ep + "'");
  return true;
}

bool validate(ParsedPosition& p, std::string* error) {
  int kings[2] = {0, 0};
  for (Square s = kA1; s <= kH8; ++s) {
    if (p.piece[s] == kKing) kings[p.color[s]]++;
    if (p.piece[s] == kPawn && (rankOf(s) == 0 || rankOf(s) == 7))
      return fail(error, "a pawn on the first or last rank");
  }
  if (kings[kWhite] != 1 || kings[kBlack] != 1) return fail(error, "each side needs exactly one king");
  // Rights whose king or rook has left its home square are dropped: the generator trusts them.
  for (Color c : kColors) {
    const int back = c == kWhite ? 0 : 7;
    auto holds = [&](Square s, PieceCode piece) { return p.piece[s] == piece && p.color[s] == c; };
    if (!holds(makeSquare(4, back), kKing)) p.castle[c][0] = p.castle[c][1] = false;
    if (!holds(makeSquare(0, back), kRook)) p.castle[c][0] = false;
    if (!holds(makeSquare(7, back), kRook)) p.castle[c][1] = false;
  }
  // An en-passant square needs the pawn that has just passed over it.
  if (p.ep != kNoEpSquare) {
    const Color mover = otherColor(p.side);
    const int dir = mover == kWhite ? 1 : -1;
    const bool rankOk = rankOf(p.ep) == (mover == kWhite ? 2 : 5);
    const Square pawnSquare = p.ep + dir, origin = p.ep - dir;
    if (!rankOk || p.piece[p.ep] || p.piece[origin] || p.piece[pawnSquare] != kPawn || p.color[pawnSquare] != mover)
      p.ep = kNoEpSquare;
  }
  return true;
}

// Under crazyhouse rules a capture puts the piece in the capturer's hand (a
// promoted piece as a pawn), and a hand holds at most 16 of a piece. A text
// whose hand, together with the opponent's pieces of that kind on the board
// and in hand, passes 16 is refused: capturing them would count past what a
// Board can hold. (Positions with more pieces than a game has are kept for
// tests as long as no such capture is possible.)
bool handsStayInRange(const ParsedPosition& p, std::string* error) {
  int units[2][7] = {};
  for (Square s = kA1; s <= kH8; ++s)
    if (p.piece[s] && p.piece[s] != kKing) units[p.color[s]][p.promoted[s] ? kPawn : p.piece[s]]++;
  for (Color c : kColors) {
    const Color opponent = otherColor(c);
    for (int piece = kPawn; piece <= kQueen; piece++)
      if (p.holdings[c][piece] + units[opponent][piece] + p.holdings[opponent][piece] > kMaxHolding)
        return fail(error, "a capture could put more than 16 of one piece in hand");
  }
  return true;
}

void buildBoard(Board& b, const ParsedPosition& p) {
  std::memset(b.squares, 0, sizeof b.squares);
  b.colorBoard[kWhite] = b.colorBoard[kBlack] = 0;
  for (Bitboard& pieces : b.pieceBoard) pieces = 0;
  b.occupiedRot90 = b.occupiedDiagA1H8 = b.occupiedDiagA8H1 = 0;
  std::memset(b.attackCount, 0, sizeof b.attackCount);
  std::memset(b.holdings, 0, sizeof b.holdings);
  b.material = b.positional = 0;
  b.promotedBoard = 0;
  b.hashKey = emptyBoardKey();
  for (Square s = kA1; s <= kH8; ++s) {
    if (!p.piece[s]) continue;
    placePiece(b, p.color[s], p.piece[s], s, Placement::kUpdateAll);
    if (p.piece[s] == kKing) b.kingSquare[p.color[s]] = s;
    if (p.promoted[s]) b.promotedBoard |= squareMask[s];
  }
  for (Color c : kColors) {
    for (int side = 0; side < 2; side++) {
      b.castleRight[c][side] = p.castle[c][side];
      if (p.castle[c][side]) b.hashKey ^= castleKey[c][side];
    }
    for (PieceCode piece : kHandPieces) setHolding(b, c, piece, p.holdings[c][piece]);
  }
  b.epSquare = p.ep;
  b.hashKey ^= epKey[kNoEpSquare] ^ epKey[p.ep];
  b.sideToMove = p.side;
  b.ply = 1;
  clearNullMoves(b);
  b.newAttacks[1] = 0;
}

}  // namespace

bool loadFen(Board& board, const std::string& fen, std::string* error) {
  std::istringstream in(fen);
  std::string placement;
  if (!(in >> placement)) return fail(error, "empty position");
  ParsedPosition p;
  std::string holdings;
  if (!splitHoldings(placement, holdings, error) || !parsePlacement(placement, p, error) ||
      !parseHoldings(holdings, p, error) || !parseFields(in, p, error) || !validate(p, error))
    return false;
  if (board.makeFn == makeCrazyhouse && !handsStayInRange(p, error)) return false;
  // Build on a scratch copy so that a rejected position leaves the board as
  // it was. The copy is this call's own, so engines loading positions on
  // other threads never meet in it; it is too large for a helper's stack.
  const auto scratch = std::make_unique<Board>(board);
  buildBoard(*scratch, p);
  if (scratch->attackCount[p.side][scratch->kingSquare[otherColor(p.side)]])
    return fail(error, "the side not to move is in check");
  copyBoard(*scratch, board);
  return true;
}

std::string boardToFen(const Board& b) {
  std::string fen;
  for (int rank = 7; rank >= 0; rank--) {
    int gap = 0;
    for (int file = 0; file < 8; file++) {
      const Square s = makeSquare(file, rank);
      if (!b.squares[s]) {
        gap++;
        continue;
      }
      if (gap) fen += char('0' + gap);
      gap = 0;
      const char letter = kPieceLetters[b.squares[s]];
      fen += colorOn(b, s) == kWhite ? letter : char(std::tolower(letter));
      if (b.promotedBoard & squareMask[s]) fen += '~';
    }
    if (gap) fen += char('0' + gap);
    if (rank) fen += '/';
  }
  fen += '[';
  for (Color c : kColors)
    for (PieceCode piece : {kQueen, kRook, kBishop, kKnight, kPawn})
      for (int n = 0; n < b.holdings[c][piece]; n++)
        fen += c == kWhite ? kPieceLetters[piece] : char(std::tolower(kPieceLetters[piece]));
  fen += b.sideToMove == kWhite ? "] w " : "] b ";
  std::string castling;
  if (b.castleRight[kWhite][1]) castling += 'K';
  if (b.castleRight[kWhite][0]) castling += 'Q';
  if (b.castleRight[kBlack][1]) castling += 'k';
  if (b.castleRight[kBlack][0]) castling += 'q';
  fen += castling.empty() ? "-" : castling;
  fen += ' ';
  if (b.epSquare == kNoEpSquare) {
    fen += '-';
  } else {
    fen += char('a' + fileOf(b.epSquare));
    fen += char('1' + rankOf(b.epSquare));
  }
  fen += " 0 " + std::to_string((b.ply + 1) / 2);
  return fen;
}
