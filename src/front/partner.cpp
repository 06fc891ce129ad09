#include "front/partner.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "decision/bughouse.h"
#include "decision/decide.h"
#include "decision/engine.h"
#include "decision/team_wishes.h"
#include "front/commands.h"
#include "front/console.h"
#include "front/movetext.h"
#include "front/state.h"
#include "search/clock.h"
#include "search/control.h"
#include "search/records.h"
#include "search/style.h"
#include "search/threads.h"

namespace {

// Partners type in any case.
bool same(const char* word, const char* command) { return strcasecmp(word, command) == 0; }
bool startsWith(const char* text, const char* opening) { return strncasecmp(text, opening, std::strlen(opening)) == 0; }

// Another engine's words when it sees itself mated by force and sits:
// "I am forcedly mated (dead). Tell me 'go' to start moving into it."
constexpr char kForcedlyMated[] = "I am forcedly mated";

// Other engines' answers to our "sit": "I sit, tell me 'go' to continue" and
// "Ok, I sit next move. Tell me when to go."
constexpr const char* kSitAnswers[] = {"I sit", "Ok, I sit"};

// Other engines' greetings, acknowledgements in any case ("Ok, ...", and
// "I play normally again" or "I play fast, ..." after our go, x, dead or
// fast) and wishes about trades ("---q", "You can trade freely."): none needs
// an answer. (Refusals, "Sorry ...", are never answered anyway.)
constexpr const char* kSilentOpenings[] = {"Hello!", "Greetings", "For help", "Ok,", "I play ", "---", "You can trade"};
// The greetings among them that only programs send.
constexpr const char* kEngineGreetings[] = {"Hello! I am", "Greetings", "For help"};

template <std::size_t N>
bool startsWithOneOf(const char* text, const char* const (&openings)[N]) {
  return std::any_of(openings, openings + N, [text](const char* opening) { return startsWith(text, opening); });
}

struct HelpTopic {
  const char* topic;
  const char* alias;
  const char* line;
};

constexpr HelpTopic kHelpTopics[] = {
    {"sitting", "frozen",
     "tellics ptell if you tell me that you are sitting I know that no stuff comes for me or my opponent. \n"},
    {"sit", "go", "tellics ptell sit means to sit, go means to stop sitting. \n"},
    {"flag", "flag",
     "tellics ptell Use flag to tell me to flag my opponent (I usally have autoflag on, but sometimes I forget).\n"},
    {"abort", "abort", "tellics ptell Use abort to make me offer or accept an abort request\n"},
    {"dead", "x",
     "tellics ptell dead means you are mated by force and sit; I tell you go when waiting cannot win for us. x means "
     "you play on normally again.\n"},
    {"fast", "slow", "tellics ptell fast makes me move quickly, slow at my usual pace again.\n"},
    {"time", "otim",
     "tellics ptell time N tells me your clock in centiseconds, so that I know how long you can sit; otim N I take "
     "without an answer.\n"},
    {"", "",
     "tellics ptell I understand the following commands:  sitting/frozen, sit, go/move, flag and abort. Also If you "
     "tell me a move then I'll play it. Tell me help <the command> for help on that command.\n"
     "tellics ptell I also understand dead (or I am forcedly mated), x, fast, slow, move [MOVE], time N and otim N.\n"},
};

void greet() {
  char line[kLineSize];
  std::snprintf(line, sizeof line,
                "tellics ptell Hi.  Thanks for being my partner.  Tell me \"help\" for the commands I "
                "understand and "
                "please visit %s\n",
                kProjectPage);
  output(line);
}

// A clock the partner told in centiseconds ("time N", "otim N"); false for a word that is no number.
bool readToldClock(const char* centiseconds, int32_t& clockMs, int32_t& atMs) {
  if (*centiseconds < '0' || *centiseconds > '9') return false;
  clockMs = clockFromCentiseconds(readNumber(centiseconds));
  atMs = nowMs();
  return true;
}

void takePartnerClock(const char* centiseconds) {
  PartnerRecord& partner = engine().talk.partner;
  if (readToldClock(centiseconds, partner.clockMs, partner.clockAtMs)) partner.clock = kClockTold;
}

// The clock of the partner's opponent, which the strong style's time plan reads.
void takePartnerOpponentClock(const char* centiseconds) {
  PartnerRecord& partner = engine().talk.partner;
  if (readToldClock(centiseconds, partner.opponentClockMs, partner.opponentClockAtMs)) partner.opponentClockTold = 1;
}

// --- wishes about pieces ------------------------------------------------------

// A person hears what the strong style made of a wish; programs and the
// default style take wishes without a word. The meanings are by level, -3 to 3.
using WishMeanings = const char* const[7];
constexpr WishMeanings kPieceMeanings = {"for your opponent mates you",
                                         "for your opponent is very bad",
                                         "for your opponent is bad",
                                         "",
                                         "is good for you",
                                         "is very good for you",
                                         "mates for you"};
constexpr WishMeanings kTradeMeanings = {"is very bad for you", "is very bad for you",  "is bad for you",      "",
                                         "is good for you",     "is very good for you", "is very good for you"};

void acknowledgeWish(const char* what, const WishMeanings& meanings, int level) {
  if (!engine().style().worksWithPartnerWishes() || registries().partnerIsEngine) return;
  char line[2 * kLineSize];
  std::snprintf(line, sizeof line, "tellics ptell OK, %s %s (x ends it)\n", what, meanings[level + 3]);
  output(line);
}

// The pieces a wish's letter stands for: d the diagonal ones, h the heavy ones.
struct WishLetter {
  char letter;
  PieceCode pieces[2];
  const char* name;
};
constexpr WishLetter kWishLetters[] = {
    {'p', {kPawn, kPawn}, "a pawn"},           {'n', {kKnight, kKnight}, "a knight"},
    {'b', {kBishop, kBishop}, "a bishop"},     {'r', {kRook, kRook}, "a rook"},
    {'q', {kQueen, kQueen}, "a queen"},        {'d', {kBishop, kQueen}, "a bishop or queen"},
    {'h', {kRook, kQueen}, "a rook or queen"},
};

const WishLetter* wishLetter(char c) {
  for (const WishLetter& letter : kWishLetters)
    if (letter.letter == std::tolower(static_cast<unsigned char>(c))) return &letter;
  return nullptr;
}

// "+q", "--n", "+++trades": one to three signs of one kind, then pieces or
// trades. False for anything else, which then is no wish.
bool takeWishWord(const char* word) {
  const char sign = word[0];
  if (sign != '+' && sign != '-') return false;
  int count = 0;
  while (word[count] == sign) count++;
  const char* what = word + count;
  if (count > 3 || !*what) return false;
  const int level = sign == '+' ? count : -count;
  if (same(what, "t") || same(what, "trade") || same(what, "trades")) {
    takePartnerTradeWish(engine(), level);
    acknowledgeWish("trading", kTradeMeanings, level);
    return true;
  }
  for (const char* c = what; *c; c++)
    if (!wishLetter(*c)) return false;
  for (const char* c = what; *c; c++) {
    const WishLetter& letter = *wishLetter(*c);
    for (PieceCode piece : letter.pieces) takePartnerWish(engine(), piece, level);
    acknowledgeWish(letter.name, kPieceMeanings, level);
  }
  return true;
}

// Other engines' words about wishes that are not signs: a mate the partner
// sees on its board ("Mate in 3, give him no more pieces."), trades free
// again, and a piece that no longer mates it ("q doesn't mate me anymore").
bool takeWishSentence(const char* word, const char* topic, const char* message) {
  if (startsWith(message, "Mate in")) {
    takePartnerTradeWish(engine(), -3);
  } else if (startsWith(message, "You can trade freely")) {
    takePartnerTradeWish(engine(), 0);
  } else if (word[0] && !word[1] && wishLetter(word[0]) && same(topic, "doesn't")) {
    for (PieceCode piece : wishLetter(word[0])->pieces)
      if (engine().talk.partner.wishes.partnerLevel[piece] < 0) takePartnerWish(engine(), piece, 0);
  } else {
    return false;
  }
  return true;
}

// No pieces will come to this board; if we sit too, we go on. But a partner
// that sits because we asked it to is no standstill: a sit of ours goes on,
// and what the decision knows of the partner's sit stays as our request left it.
void partnerSits() {
  if (answersOurSit(engine())) return;
  notePartnerBeginsToSit(engine());
  engine().talk.sitGo.partnerSitting = engine().talk.partner.sits = 1;
  stopSitting();
}

// "move" alone is "?"; with a move it is a suggestion.
void takeMoveRequest(const char* text) {
  if (!*text) return moveAtOnce();
  if (const Move move = parseMove(engine().game.board, text); isMove(move)) return takePartnerMove(move);
  char line[2 * kLineSize];
  std::snprintf(line, sizeof line, "tellics ptell Sorry, I cannot read the move %s\n", text);
  output(line);
}

// The words of other bughouse engines: that they are mated by force and sit
// (and "x" when no longer), fast and slow play, "move", their clocks and their
// greetings, which need no answer.
int otherEnginesWord(const char* word, const char* topic, const char* message) {
  if (startsWithOneOf(message, kEngineGreetings) || startsWithOneOf(message, kSitAnswers))
    registries().partnerIsEngine = true;
  if (takeWishWord(word) || takeWishSentence(word, topic, message)) return 1;
  if (startsWithOneOf(message, kSitAnswers)) {
    partnerSits();
  } else if (startsWithOneOf(message, kSilentOpenings)) {
    return 1;
  } else if (same(word, "dead") || startsWith(message, kForcedlyMated)) {
    notePartnerBeginsToSit(engine());
    engine().talk.partner.dead = 1;
    engine().talk.partner.goTold = engine().talk.partner.unheededGoes = 0;
    breakStandstill(engine());
  } else if (same(word, "x")) {
    engine().talk.partner.dead = engine().talk.partner.sits = 0;
    endPartnerWishes(engine());
  } else if (same(word, "fast")) {
    engine().talk.partner.wantsFast = 1;
    output("tellics ptell OK, I move fast\n");
  } else if (same(word, "slow")) {
    engine().talk.partner.wantsFast = 0;
    output("tellics ptell OK, I move at my usual pace\n");
  } else if (same(word, "move")) {
    takeMoveRequest(topic);
  } else if (same(word, "time")) {
    takePartnerClock(topic);
    registries().partnerIsEngine = true;
    return 1;
  } else if (same(word, "otim")) {
    takePartnerOpponentClock(topic);
    registries().partnerIsEngine = true;
    return 1;
  } else if (same(word, "partner") || (same(word, "Hi.") && same(topic, "Thanks"))) {
    registries().partnerIsEngine = true;
    return 1;  // another engine's or Tarnwick's greeting
  } else {
    return -1;
  }
  return 0;
}

}  // namespace

// The strong style also takes wishes about pieces, and tells its own.
constexpr char kWishHelp[] =
    "tellics ptell Wishes: +, ++ or +++ before p, n, b, r, q, d (bishop or queen), h (rook or queen) or trades: "
    "good, very good or mates for you; -, -- or --- before them: bad, very bad or mates you when your opponent gets "
    "it; x ends them. I tell you mine the same way.\n";

void partnerHelp(const char* topic) {
  if (same(topic, "intro")) return greet();
  if (engine().style().worksWithPartnerWishes() && (same(topic, "+") || same(topic, "-") || same(topic, "wishes")))
    return output(kWishHelp);
  if (engine().style().worksWithPartnerWishes() && !*topic) {
    output(kHelpTopics[std::size(kHelpTopics) - 1].line);
    return output("tellics ptell I also take wishes like +q and ---n: tell me help wishes.\n");
  }
  for (const HelpTopic& help : kHelpTopics)
    if (same(topic, help.topic) || same(topic, help.alias)) return output(help.line);
  char line[2 * kLineSize];
  std::snprintf(line, sizeof line, "tellics ptell Sorry I don't have help on %s\n", topic);
  output(line);
}

int partnerCommand(const char* word, const char* topic, const char* message) {
  if (same(word, "help")) {
    partnerHelp(topic);
    return 1;
  }
  if (engine().game.board.crazyhouse && engine().modes.gameInProgress)
    return 1;  // a crazyhouse game has no partner board
  if (const Move move = parseMove(engine().game.board, word); isMove(move)) {
    takePartnerMove(move);  // the decision tests it against the game
    return 0;
  }
  if (same(word, "sitting") || same(word, "frozen")) {
    partnerSits();
  } else if (same(word, "sit")) {
    engine().talk.partner.sits = 0;  // it plays on and wants no pieces to flow
    startSitting();
    breakStandstill(engine());
  } else if (same(word, "go")) {
    engine().talk.sitGo.partnerSaidGo = 1;
    stopSitting();
    requestStop();
    // A person wants to see that it was heard, as "sit" is answered "sitting".
    if (!registries().partnerIsEngine) output("tellics ptell OK, I go on\n");
  } else if (same(word, "flag")) {
    output("tellics flag\n");
  } else if (same(word, "cancel")) {
    engine().talk.sitGo.partnerSitting = engine().talk.partner.sits = engine().talk.partner.dead = 0;
    stopSitting();
  } else if (same(word, "abort")) {
    output("tellics abort\n");
  } else if (same(word, "hi") || same(word, "hello") || same(word, "hiya") || same(word, "hi!")) {
    output("tellics ptell hi!\n");
    return 1;
  } else {
    return otherEnginesWord(word, topic, message);
  }
  return 0;
}

void startSitting() {
  engine().mainWorker().control.sitting = 1;
  output("tellics ptell sitting\n");
}

void stopSitting() {
  engine().mainWorker().control.sitting = 0;
  engine().talk.sitGo.announcedSitting = 0;
}

void takePartnerMove(Move move) {
  engine().talk.sitGo.partnerMove = move;
  engine().mainWorker().control.moveNow = 1;
  stopSitting();
  engine().mainWorker().control.stopSearch = 1;  // not requestStop: a sitting engine must stop too
}

void moveAtOnce() {
  stopSitting();
  requestStop();
  engine().mainWorker().control.moveNow = 1;
}
