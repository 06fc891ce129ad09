// Checks the crazyhouse games of a match, as XBoard saved them, with the
// engine's own rules: every move is replayed on a board and must be legal,
// every game must have a result, the engine named on the command line must
// not have lost on time nor forfeited a game (for an illegal move, a false
// claim of one, or by dying), and a game that ended in mate must end in a
// real mate. The opponent's forfeits are reported, but they are not the
// engine's faults.
//
//   pgn_check GAMES.pgn ENGINE_NAME [EXPECTED_GAMES]
//
// Prints one line per game and the engine's score; exits 0 when every game
// passes (and the number of games is the expected one), 1 otherwise.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "decision/gamerecord.h"
#include "eval/values.h"
#include "front/movetext.h"
#include "front/state.h"
#include "movegen/legal.h"
#include "position/attacks.h"
#include "position/board.h"
#include "position/hashkeys.h"

namespace {

struct Game {
  std::map<std::string, std::string> tags;
  std::vector<std::string> moves;
  std::string termination;  // the comment after the last move, if any
  std::string result;       // the result token closing the move text
};

bool isResultToken(const std::string& token) {
  return token == "1-0" || token == "0-1" || token == "1/2-1/2" || token == "*";
}

// Splits a file of games into tags, moves, the closing comment and the result.
class PgnReader {
 public:
  explicit PgnReader(const std::string& text) : text_(text) {}

  bool next(Game& game) {
    game = Game{};
    bool seenAnything = false;
    while (skipSpace()) {
      const char c = text_[pos_];
      if (c == '[') {
        if (!game.moves.empty() || !game.result.empty()) return true;  // the next game's tags
        readTag(game);
      } else if (c == '{') {
        game.termination = readComment();
      } else if (c == ';') {
        game.termination = readLineComment();
      } else if (c == '(') {
        skipVariation();
      } else {
        const std::string token = readToken();
        if (isResultToken(token)) {
          game.result = token;
          return true;
        }
        if (isMoveNumber(token) || token[0] == '$') continue;
        game.moves.push_back(token);
        game.termination.clear();  // a comment before a move is no closing comment
      }
      seenAnything = true;
    }
    return seenAnything || !game.tags.empty();
  }

 private:
  bool skipSpace() {
    while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) pos_++;
    return pos_ < text_.size();
  }

  void readTag(Game& game) {
    const size_t end = text_.find(']', pos_);
    const std::string inside = text_.substr(pos_ + 1, end == std::string::npos ? std::string::npos : end - pos_ - 1);
    pos_ = end == std::string::npos ? text_.size() : end + 1;
    const size_t space = inside.find(' ');
    const size_t open = inside.find('"'), close = inside.rfind('"');
    if (space == std::string::npos || open == std::string::npos || close <= open) return;
    game.tags[inside.substr(0, space)] = inside.substr(open + 1, close - open - 1);
  }

  std::string readComment() {
    const size_t end = text_.find('}', pos_);
    std::string comment = text_.substr(pos_ + 1, end == std::string::npos ? std::string::npos : end - pos_ - 1);
    pos_ = end == std::string::npos ? text_.size() : end + 1;
    for (char& c : comment)
      if (c == '\n' || c == '\r') c = ' ';
    return comment;
  }

  std::string readLineComment() {
    const size_t end = text_.find('\n', pos_);
    const std::string comment = text_.substr(pos_ + 1, end == std::string::npos ? std::string::npos : end - pos_ - 1);
    pos_ = end == std::string::npos ? text_.size() : end + 1;
    return comment;
  }

  void skipVariation() {
    for (int depth = 0; pos_ < text_.size(); pos_++) {
      if (text_[pos_] == '(') depth++;
      if (text_[pos_] == ')' && --depth == 0) {
        pos_++;
        return;
      }
    }
  }

  std::string readToken() {
    const size_t start = pos_;
    while (pos_ < text_.size() && !std::isspace(static_cast<unsigned char>(text_[pos_])) &&
           std::string("{}()[];").find(text_[pos_]) == std::string::npos)
      pos_++;
    if (pos_ == start) pos_++;  // a stray bracket
    std::string token = text_.substr(start, pos_ - start);
    // "12." and "12..." may be glued to the move that follows them: "12.Nf3".
    const size_t digits = token.find_first_not_of("0123456789");
    if (digits != std::string::npos && digits > 0 && token[digits] == '.') {
      const size_t move = token.find_first_not_of('.', digits);
      if (move != std::string::npos) {
        pos_ = start + move;
        return token.substr(0, move);
      }
    }
    return token;
  }

  static bool isMoveNumber(const std::string& token) {
    const size_t digits = token.find_first_not_of("0123456789");
    return digits != std::string::npos && digits > 0 && token.find_first_not_of('.', digits) == std::string::npos;
  }

  const std::string& text_;
  size_t pos_ = 0;
};

bool contains(const std::string& text, const std::string& word) {
  std::string lower = text;
  for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
  return lower.find(word) != std::string::npos;
}

// The colour that lost according to the result, or -1 for a draw.
int loserOf(const std::string& result) {
  if (result == "1-0") return kBlack;
  if (result == "0-1") return kWhite;
  return -1;
}

const char* colorName(int color) { return color == kWhite ? "White" : "Black"; }

// The colour whose flag fell according to XBoard's closing comment ("White
// wins on time" and the like), 2 for both, -1 for none.
int flagFallen(const std::string& termination) {
  if (contains(termination, "both flags fell")) return 2;
  if (contains(termination, "white wins on time") || contains(termination, "black's flag fell")) return kBlack;
  if (contains(termination, "black wins on time") || contains(termination, "white's flag fell")) return kWhite;
  return -1;
}

bool claimsMate(const std::string& termination) {
  return contains(termination, "mate") && !contains(termination, "stalemate");
}

struct Verdict {
  std::vector<std::string> faults;
  std::vector<std::string> notes;
  int engineColor = -1;
};

// Replays the game on a fresh crazyhouse board; returns what is wrong with it.
Verdict checkGame(const Game& game, const std::string& engineName) {
  static Board board;
  Verdict verdict;
  auto fault = [&](const std::string& text) { verdict.faults.push_back(text); };

  const auto white = game.tags.find("White"), black = game.tags.find("Black");
  if (white != game.tags.end() && white->second == engineName) verdict.engineColor = kWhite;
  if (black != game.tags.end() && black->second == engineName) verdict.engineColor = kBlack;
  if (verdict.engineColor < 0) fault("the engine " + engineName + " does not play in this game");
  const auto variant = game.tags.find("Variant");
  if (variant == game.tags.end() || variant->second != "crazyhouse") fault("not a crazyhouse game");
  if (game.tags.count("FEN")) fault("the game does not start from the initial position");

  const auto tagResult = game.tags.find("Result");
  if (game.result.empty() || game.result == "*") fault("the game has no result");
  if (tagResult == game.tags.end() || tagResult->second != game.result)
    fault("the Result tag differs from the move text");

  board.values = &standardPieceValues();
  resetBoard(board);
  setVariant(board, true);
  for (size_t i = 0; i < game.moves.size(); i++) {
    const std::string& text = game.moves[i];
    const Move move = parseMove(board, text.c_str());
    if (!isMove(move) || !isLegalMove(board, move)) {
      fault("move " + std::to_string(i / 2 + 1) + (i % 2 ? "... " : ". ") + text + " is not legal");
      return verdict;
    }
    makeMove(board, move);
  }

  const int loser = loserOf(game.result);
  const int flag = flagFallen(game.termination);
  if (flag == 2 || (flag >= 0 && flag == verdict.engineColor))
    fault("the engine lost on time: {" + game.termination + "}");
  if (flag >= 0 && flag != 2 && flag != loser) fault("the result does not fit the fallen flag");
  // "Xboard: Forfeit due to illegal move: ...", a false claim of an illegal
  // move, or a program that died ("Error writing to first chess program"):
  // the side that lost the game caused it.
  const bool forfeit = contains(game.termination, "forfeit") || contains(game.termination, "illegal") ||
                       contains(game.termination, "error") || contains(game.termination, "unexpectedly") ||
                       contains(game.termination, "crash");
  if (forfeit && loser == verdict.engineColor && verdict.engineColor >= 0)
    fault("the engine forfeited the game: {" + game.termination + "}");
  else if (forfeit && loser < 0)
    fault("a forfeit without a loser: {" + game.termination + "}");
  else if (forfeit)
    verdict.notes.push_back("the opponent forfeited the game: {" + game.termination + "}");

  const bool mated = isMate(board);
  if (claimsMate(game.termination)) {
    if (!mated)
      fault("the result claims a mate, but " + std::string(colorName(board.sideToMove)) + " is not mated");
    else if (loser != board.sideToMove)
      fault("the result does not give the win to the mating side");
  } else if (mated) {
    fault("the game ended in mate, but the result says {" + game.termination + "} " + game.result);
  }
  return verdict;
}

void initRules() { buildAttackTables(); }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s GAMES.pgn ENGINE_NAME [EXPECTED_GAMES]\n", argv[0]);
    return 2;
  }
  std::ifstream file(argv[1]);
  if (!file) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 1;
  }
  std::stringstream contents;
  contents << file.rdbuf();
  const std::string text = contents.str();
  const std::string engineName = argv[2];
  const int expected = argc > 3 ? std::atoi(argv[3]) : -1;

  initRules();
  PgnReader reader(text);
  int count = 0, failed = 0, wins = 0, losses = 0, draws = 0;
  for (Game game; reader.next(game);) {
    count++;
    const Verdict verdict = checkGame(game, engineName);
    const int loser = loserOf(game.result);
    if (verdict.engineColor >= 0 && !game.result.empty() && game.result != "*") {
      if (loser < 0)
        draws++;
      else if (loser == verdict.engineColor)
        losses++;
      else
        wins++;
    }
    std::printf("game %d: %s - %s %s {%s}, %zu half-moves: %s\n", count, game.tags["White"].c_str(),
                game.tags["Black"].c_str(), game.result.c_str(), game.termination.c_str(), game.moves.size(),
                verdict.faults.empty() ? "ok" : "FAULTY");
    for (const std::string& f : verdict.faults) std::printf("    %s\n", f.c_str());
    for (const std::string& note : verdict.notes) std::printf("    note: %s\n", note.c_str());
    if (!verdict.faults.empty()) failed++;
  }
  std::printf("%s: %d wins, %d losses, %d draws in %d games; %d faulty\n", engineName.c_str(), wins, losses, draws,
              count, failed);
  if (expected >= 0 && count != expected) {
    std::printf("expected %d games, found %d\n", expected, count);
    return 1;
  }
  return failed == 0 && count > 0 ? 0 : 1;
}
