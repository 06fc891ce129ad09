/*
 * Turns the text of a move into a move word. parseMove first tries parseCoordinateMove, which
 * reads castling, drops and from-to squares without testing legality, and then reads short
 * algebraic text from its end backwards and looks for it among the legal moves. looksLikeMove has
 * no board and judges the shape of a word alone, so a word it accepts may still name no playable
 * move.
 */
#include "front/movetext.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "front/console.h"
#include "movegen/legal.h"

namespace {

bool isFileLetter(char c) { return c >= 'a' && c <= 'h'; }
bool isRankDigit(char c) { return c >= '1' && c <= '8'; }
Square squareOf(char file, char rank) { return makeSquare(file - 'a', rank - '1'); }

// Compares the first four characters with a lower-case pattern, ignoring case.
bool startsWithIgnoringCase(const char* text, const char* pattern) {
  // A shorter text fails at its terminator; characters after the fourth are not compared.
  for (int i = 0; i < 4; i++)
    if (!text[i] || std::tolower(static_cast<unsigned char>(text[i])) != pattern[i]) return false;
  return true;
}

bool kingOn(const Board& board, Square s) { return board.squares[s] == kKing; }

Move castlingMove(const Board& board, bool kingside) {
  const Square e = board.sideToMove == kWhite ? kE1 : kE8;
  // Squares are numbered along the files, eight to a file, so 16 is two files: e1 + 16 is g1 and
  // e1 - 16 is c1.
  return makeMoveWord(e, kingside ? e + 16 : e - 16, kKing);
}

struct SanReader {
  const char* text;
  int pos;  // index of the current character, read from the end backwards
};

// The shape of a move word, for telling moves from other words: file
// letters in either case, as the castling forms read them (E1G1).
bool isPieceLetter(char c) { return charToPiece(c) != kEmpty; }
bool isFileLetterOfAnyCase(char c) { return isFileLetter(char(std::tolower(static_cast<unsigned char>(c)))); }
bool isSquareText(std::string_view text) {
  return text.size() == 2 && isFileLetterOfAnyCase(text[0]) && isRankDigit(text[1]);
}

// What may stand before the target square: a file, a rank, both or neither.
bool isOrigin(std::string_view text) {
  // Both parts may be missing but their order is fixed: "b1" is used up, while "1b" leaves its
  // letter over and fails.
  size_t i = 0;
  if (i < text.size() && isFileLetterOfAnyCase(text[i])) i++;
  if (i < text.size() && isRankDigit(text[i])) i++;
  return i == text.size();
}

// Castling written as the king taking its own rook (e1h1, e8a8), as pychess
// sends it: a king never moves onto its own rook otherwise.
bool kingOntoRook(const Board& board, const char* text, const char* kingToRook, Square kingSquare, Square rookSquare) {
  return kingOn(board, kingSquare) && board.squares[rookSquare] == kRook &&
         colorOn(board, rookSquare) == colorOn(board, kingSquare) && startsWithIgnoringCase(text, kingToRook);
}

}  // namespace

Move parseCoordinateMove(const Board& board, const char* text) {
  // Queenside comes first because "0-0" is also the start of "0-0-0". The square forms count as
  // castling only with a king on e1 or e8; otherwise "e1c1" is an ordinary move, of a rook for
  // example.
  if (!std::strncmp(text, "0-0-0", 5) || !std::strncmp(text, "o-o-o", 5) || !std::strncmp(text, "O-O-O", 5) ||
      (kingOn(board, kE1) && startsWithIgnoringCase(text, "e1c1")) ||
      (kingOn(board, kE8) && startsWithIgnoringCase(text, "e8c8")) || kingOntoRook(board, text, "e1a1", kE1, kA1) ||
      kingOntoRook(board, text, "e8a8", kE8, kA8))
    return castlingMove(board, false);
  if (!std::strncmp(text, "0-0", 3) || !std::strncmp(text, "o-o", 3) || !std::strncmp(text, "O-O", 3) ||
      (kingOn(board, kE1) && startsWithIgnoringCase(text, "e1g1")) ||
      (kingOn(board, kE8) && startsWithIgnoringCase(text, "e8g8")) || kingOntoRook(board, text, "e1h1", kE1, kH1) ||
      kingOntoRook(board, text, "e8h8", kE8, kH8))
    return castlingMove(board, true);
  const size_t length = std::strlen(text);
  // At least four characters are there, so text[4] below is at worst the terminator.
  if (length < 4 || !isFileLetter(text[2]) || !isRankDigit(text[3])) return kNoMove;
  const Square to = squareOf(text[2], text[3]);
  // A drop has to be recognised before the from square is tested, since '@' is no rank digit.
  if (text[1] == '@') {
    const PieceCode piece = charToPiece(text[0]);
    return piece ? makeMoveWord(kDropFrom, to, piece) : kNoMove;
  }
  if (!isFileLetter(text[0]) || !isRankDigit(text[1])) return kNoMove;
  const Square from = squareOf(text[0], text[1]);
  PieceCode promotion = kEmpty;
  const char fifth = text[4];
  // The promotion letter is fifth in "e7e8Q" and sixth in "e7e8=Q". Any other fifth character,
  // such as the '+' of "e2e4+", is ignored.
  if ((fifth >= 'a' && fifth <= 'z') || (fifth >= 'A' && fifth <= 'Z') || fifth == '=') {
    const char letter = fifth == '=' ? text[5] : fifth;
    promotion = charToPiece(letter);
    if (!promotion) return kNoMove;
  }
  // The moving piece is whatever stands on the from square; whether the move is legal is left to
  // the caller, as playMove tests it.
  return makeMoveWord(from, to, board.squares[from], promotion);
}

Move parseMove(Board& board, const char* text) {
  if (!text[0]) return kNoMove;
  const Move coordinate = parseCoordinateMove(board, text);
  if (isMove(coordinate)) return coordinate;

  Move legal[kMaxMoves];
  const int count = generateLegalMoves(board, legal);
  int pos = int(std::strlen(text)) - 1;
  // Set when the text can only mean a pawn move: no target rank is given, or the capture is en
  // passant.
  bool pawnOnly = false;
  while (pos >= 0 && (text[pos] == '+' || text[pos] == '#')) pos--;
  if (pos < 0) return kNoMove;

  PieceCode promotion = kEmpty;
  if (pos >= 1 && text[pos - 1] == '=') {
    promotion = charToPiece(text[pos]);
    if (!promotion) return kNoMove;
    // Steps over the letter and the '=', so that in "e8=Q" the reading goes on at the '8'.
    pos -= 2;
    if (pos < 0) return kNoMove;
  }
  int toRank = -1;
  if (text[pos] >= '0' && text[pos] <= '9') {
    if (!isRankDigit(text[pos])) return kNoMove;
    toRank = text[pos] - '1';
    pos--;
    if (pos < 0) return kNoMove;
  } else {
    // Without a rank only a pawn capture named by its two files is left, such as "ed".
    pawnOnly = true;
  }
  if (!isFileLetter(text[pos])) return kNoMove;
  const int toFile = text[pos] - 'a';

  if (pos == 0) {  // the text names only a square: a pawn advance
    if (toRank < 0) return kNoMove;
    const Square to = makeSquare(toFile, toRank);
    if (board.squares[to]) return kNoMove;
    // The promotion has to agree, so "e8" without a piece does not find a pawn move that promotes.
    for (int i = 0; i < count; i++)
      if (toSquare(legal[i]) == to && movingPiece(legal[i]) == kPawn && promotionPiece(legal[i]) == promotion &&
          !isDrop(legal[i]))
        return legal[i];
    return kNoMove;
  }

  pos--;
  if (text[pos] == 'x' || text[pos] == 'X') {
    if (toRank < 0) return kNoMove;
    const Square to = makeSquare(toFile, toRank);
    if (!board.squares[to]) {
      // A capture onto an empty square can only be en passant; pawnOnly then makes "Nxe6" fail
      // below.
      if (to != board.epSquare) return kNoMove;
      pawnOnly = true;
    }
    pos--;
    if (pos < 0) return kNoMove;
  }
  int fromRank = -1, fromFile = -1;
  // Read backwards, the origin's rank comes before its file: "R1e2" gives fromRank 0, "Nbd2" gives
  // fromFile 1. A lower-case 'b' is taken as a file here, so "bc4" is a pawn move and "Bc4" a
  // bishop move.
  if (isRankDigit(text[pos])) {
    if (pos == 0) return kNoMove;
    fromRank = text[pos] - '1';
    pos--;
  }
  if (pos >= 0 && isFileLetter(text[pos])) {
    fromFile = text[pos] - 'a';
    pos--;
  }
  PieceCode piece = kPawn;
  // One character left over must be the piece letter, none left over means a pawn, and anything
  // more is refused.
  if (pos == 0 && !pawnOnly) {
    piece = charToPiece(text[0]);
    if (!piece) return kNoMove;
  } else if (pos != -1) {
    return kNoMove;
  }

  Move found = kNoMove;
  int candidates = 0;
  for (int i = 0; i < count; i++) {
    const Move m = legal[i];
    const Square to = toSquare(m), from = fromSquare(m);
    // Drops are passed over, as their "@" form has been read by parseCoordinateMove.
    if (fileOf(to) != toFile || (toRank >= 0 && rankOf(to) != toRank) || isDrop(m)) continue;
    if ((fromRank >= 0 && rankOf(from) != fromRank) || (fromFile >= 0 && fileOf(from) != fromFile)) continue;
    if (promotionPiece(m) != promotion || movingPiece(m) != piece) continue;
    found = m;
    candidates++;
  }
  // An ambiguous text is refused, not guessed at: if two knights can reach d2, "Nd2" counts two
  // candidates and gives kNoMove.
  return candidates == 1 ? found : kNoMove;
}

bool looksLikeMove(const char* text) {
  std::string_view word(text);
  while (!word.empty() && (word.back() == '+' || word.back() == '#')) word.remove_suffix(1);
  for (std::string_view castling : {"O-O", "O-O-O", "0-0", "0-0-0", "o-o", "o-o-o"})
    if (word == castling) return true;
  if (word.size() == 4 && word[1] == '@') return isPieceLetter(word[0]) && isSquareText(word.substr(2));
  // A promotion piece after the target square, with or without "=".
  if (word.size() >= 3 && isPieceLetter(word.back()) &&
      (isRankDigit(word[word.size() - 2]) || word[word.size() - 2] == '=')) {
    // Both "e8Q" and "e8=Q" are cut down to "e8" before the target square is tested.
    word.remove_suffix(1);
    if (word.back() == '=') word.remove_suffix(1);
  }
  // The target square needs its rank here, so the two-file form "ed" does not count as a move.
  if (word.size() < 2 || !isSquareText(word.substr(word.size() - 2))) return false;
  word.remove_suffix(2);
  if (!word.empty() && (word.back() == 'x' || word.back() == 'X')) word.remove_suffix(1);
  // What is left is an origin alone ("e2" of "e2e4", or nothing for "e4") or a piece letter with
  // an origin behind it ("Nb" of "Nbd2").
  return isOrigin(word) || (!word.empty() && isPieceLetter(word[0]) && isOrigin(word.substr(1)));
}
