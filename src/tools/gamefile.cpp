#include "tools/gamefile.h"

#include <cctype>
#include <cstring>

namespace {

constexpr int kMaxTokenLength = kLineSize - 1;

// The caller's buffer, filled from the front; whatever does not fit is
// dropped so that no input can write past it.
struct TokenText {
  char* out;
  int length = 0;

  void add(int c) {
    if (length < kMaxTokenLength) out[length++] = char(c);
  }
  void finish() { out[length] = '\0'; }
};

bool isBlank(int c) { return c != EOF && std::isspace(c); }

int firstNonBlank(FILE* file) {
  int c = getc(file);
  while (isBlank(c)) c = getc(file);
  return c;
}

// Appends the word that starts with c, up to the next white space or the end
// of the file, and gives its last character (even when it was cut off).
int appendWord(FILE* file, int c, TokenText& text) {
  int last = c;
  while (c != EOF && !isBlank(c)) {
    text.add(c);
    last = c;
    c = getc(file);
  }
  return last;
}

// Appends a bracket or brace group; false when the file ends before the word
// that closes it.
bool appendGroup(FILE* file, int opener, TokenText& text) {
  const int closer = opener == '[' ? ']' : '}';
  text.add(opener);
  for (;;) {
    const int c = firstNonBlank(file);
    if (c == EOF) return false;
    const int last = appendWord(file, c, text);
    text.add(' ');
    if (last == closer) return true;
  }
}

bool isResult(const char* token) {
  return std::strcmp(token, "1-0") == 0 || std::strcmp(token, "0-1") == 0 || std::strcmp(token, "1/2-1/2") == 0;
}

// A move number such as 12A. or 12a.: an integer, then the board letter.
bool numbersMoveOf(const char* token, char letter) {
  const char* p = token;
  if (*p == '+' || *p == '-') ++p;
  if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
  while (std::isdigit(static_cast<unsigned char>(*p))) ++p;
  return *p != '\0' && std::toupper(static_cast<unsigned char>(*p)) == std::toupper(static_cast<unsigned char>(letter));
}

int gameOver(char* out, int result) {
  std::strcpy(out, kGameOver);
  return result;
}

}  // namespace

void readToken(FILE* file, char* out) {
  TokenText text{out};
  const int first = firstNonBlank(file);
  if (first == '[' || first == '{') {
    if (!appendGroup(file, first, text)) {
      std::fprintf(stderr, "Error parsing BGPN file, unterminated %c\n", first);
      text.length = 0;
    }
  } else if (first != EOF) {
    appendWord(file, first, text);
  }
  text.finish();
}

int readMove(FILE* file, char letter, char* out) {
  char token[kLineSize];
  for (;;) {
    readToken(file, token);
    if (isResult(token)) return gameOver(out, 0);
    if (std::feof(file) || token[0] == '\0') return gameOver(out, -1);
    // Tag pairs, comments, the other board and anything else are skipped.
    if (!numbersMoveOf(token, letter)) continue;
    readToken(file, out);
    // A move number with no move after it: the file ended inside the game.
    if (out[0] == '\0') return gameOver(out, -1);
    return 0;
  }
}
