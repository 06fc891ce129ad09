/*
 * Converts pieces, colours and moves to text and sends moves to the console. An empty string from
 * moveToText marks a move that cannot be shown, and giveMove then reports the raw squares instead.
 * Piece letters are written in upper case for both colours.
 */
#include "position/notation.h"

#include <cstdio>

#include "position/consolelink.h"

char pieceToChar(int piece) {
  if (piece < kPawn || piece > kKing) {
    consoleLink.output("Bad piece in pieceToChar()\n");
    return ' ';
  }
  return " PRNBQK"[piece];
}

char colorToChar(int color) {
  if (color != kWhite && color != kBlack) {
    consoleLink.output("Bad color in colorToChar()\n");
    return ' ';
  }
  return color == kWhite ? 'W' : 'B';
}

// Accepts either case, so the colour is lost; any other character gives kEmpty.
PieceCode charToPiece(char c) {
  switch (c) {
    case 'B':
    case 'b': return kBishop;
    case 'K':
    case 'k': return kKing;
    case 'N':
    case 'n': return kKnight;
    case 'P':
    case 'p': return kPawn;
    case 'Q':
    case 'q': return kQueen;
    case 'R':
    case 'r': return kRook;
    default: return kEmpty;
  }
}

void moveToText(Move move, char* buffer) {
  buffer[0] = '\0';
  const Square from = fromSquare(move), to = toSquare(move);
  // A drop with a target off the board falls through to the range test below and leaves the text
  // empty.
  if (from == kDropFrom && to < 64) {
    std::snprintf(buffer, 6, "%c@%c%c", pieceToChar(movingPiece(move)), 'a' + fileOf(to), '1' + rankOf(to));
    return;
  }
  if (from >= 64 || to >= 64) return;
  std::snprintf(buffer, 6, "%c%c%c%c", 'a' + fileOf(from), '1' + rankOf(from), 'a' + fileOf(to), '1' + rankOf(to));
  if (const PieceCode promotion = promotionPiece(move)) {
    // Overwrites the terminator after the four coordinates, as in e7e8Q, so a new one is needed.
    buffer[4] = pieceToChar(promotion);
    buffer[5] = '\0';
  }
}

void giveMove(Move move) {
  char text[8];
  char line[64];
  moveToText(move, text);
  if (text[0])
    std::snprintf(line, sizeof line, "move %s\n", text);
  else
    std::snprintf(line, sizeof line, "Illegal move: %02X to %02X in giveMove()\n", fromSquare(move), toSquare(move));
  consoleLink.output(line);
}
