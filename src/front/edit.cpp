/*
 * Keeps the position being edited as one letter for each square in the protocol state: the piece's
 * letter as it is for white, in lower case for black, 0 for empty. beginEdit fills the squares,
 * takeEditLine changes them word by word, and editedPosition writes them out as text. The Board is
 * only read.
 */
#include "front/edit.h"

#include <cctype>
#include <cstring>

#include "front/movetext.h"
#include "front/state.h"

namespace {

// The square of a text such as "a4", or -1.
int squareOfText(const char* text) {
  // The tests run left to right, so a short text fails at its terminator before anything past it
  // is read; "a45" fails on its third character.
  if (text[0] < 'a' || text[0] > 'h' || text[1] < '1' || text[1] > '8' || text[2]) return -1;
  return makeSquare(text[0] - 'a', text[1] - '1');
}

char letterFor(PieceCode piece, Color color) {
  const char letter = pieceToChar(piece);
  return color == kWhite ? letter : char(std::tolower(static_cast<unsigned char>(letter)));
}

}  // namespace

void beginEdit(const Board& board) {
  protocol().editing = true;
  protocol().editColor = kWhite;
  for (Square s = kA1; s <= kH8; ++s)
    protocol().editSquares[s] = board.squares[s] ? letterFor(board.squares[s], colorOn(board, s)) : 0;
}

EditLine takeEditLine(const char* word) {
  if (!std::strcmp(word, "#")) {
    std::memset(protocol().editSquares, 0, sizeof protocol().editSquares);
  } else if (!std::strcmp(word, "c")) {
    protocol().editColor = otherColor(protocol().editColor);
  } else if (!std::strcmp(word, ".")) {
    protocol().editing = false;
    return EditLine::kFinished;
  } else {
    // An empty word gives -1 without looking past its terminator. With black to place, "Pa4"
    // stores 'p' on a4.
    const int square = word[0] ? squareOfText(word + 1) : -1;
    const PieceCode piece = charToPiece(word[0]);
    // A refused word leaves the squares as they were.
    if (square < 0 || (word[0] != 'x' && piece == kEmpty)) return EditLine::kNone;
    protocol().editSquares[square] = word[0] == 'x' ? 0 : letterFor(piece, protocol().editColor);
  }
  return EditLine::kTaken;
}

std::string editedPosition(int sideToMove) {
  std::string fen;
  for (int rank = 7; rank >= 0; rank--) {
    int gap = 0;
    for (int file = 0; file < 8; file++) {
      const char letter = protocol().editSquares[makeSquare(file, rank)];
      if (!letter) {
        gap++;
        continue;
      }
      // A run of empty squares is written before the piece that ends it: a lone white king on e1
      // gives "4K3".
      if (gap) fen += char('0' + gap);
      gap = 0;
      fen += letter;
    }
    if (gap) fen += char('0' + gap);
    if (rank) fen += '/';
  }
  // The loader keeps only the rights whose king and rook stand at home.
  return fen + (sideToMove == kWhite ? "[] w KQkq - 0 1" : "[] b KQkq - 0 1");
}
