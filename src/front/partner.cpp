#include "front/partner.h"

#include <strings.h>

#include <cstdio>

#include "decision/state.h"
#include "front/console.h"
#include "front/movetext.h"
#include "front/state.h"
#include "position/state.h"
#include "search/state.h"

namespace {

// Partners type in any case.
bool same(const char* word, const char* command) { return strcasecmp(word, command) == 0; }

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
    {"", "",
     "tellics ptell I understand the following commands:  sitting/frozen, sit, go/move, flag and abort. Also If you "
     "tell me a move then I'll play it. Tell me help <the command> for help on that command.\n"},
};

void greet() {
  char line[kLineSize];
  std::snprintf(line, sizeof line,
                "tellics ptell Hi.  Thanks for being my partner.  Tell me \"help\" for the commands I understand and "
                "please visit %s\n",
                kProjectPage);
  output(line);
}

}  // namespace

void partnerHelp(const char* topic) {
  if (same(topic, "intro")) return greet();
  for (const HelpTopic& help : kHelpTopics)
    if (same(topic, help.topic) || same(topic, help.alias)) return output(help.line);
  char line[2 * kLineSize];
  std::snprintf(line, sizeof line, "tellics ptell Sorry I don't have help on %s\n", topic);
  output(line);
}

int partnerCommand(const char* word, const char* topic) {
  if (same(word, "help")) {
    partnerHelp(topic);
    return 1;
  }
  if (crazyhouseMode && gameInProgress) return 1;  // a crazyhouse game has no partner board
  if (const Move move = parseMove(gameBoard, word); isMove(move)) {
    takePartnerMove(move);  // the decision tests it against the game
    return 0;
  }
  if (same(word, "sitting") || same(word, "frozen")) {
    partnerSitting = 1;
    stopSitting();
  } else if (same(word, "sit")) {
    startSitting();
  } else if (same(word, "go")) {
    partnerSaidGo = 1;
    stopSitting();
    requestStop();
  } else if (same(word, "flag")) {
    output("tellics flag\n");
  } else if (same(word, "cancel")) {
    partnerSitting = 0;
    stopSitting();
  } else if (same(word, "abort")) {
    output("tellics abort\n");
  } else if (same(word, "hi") || same(word, "hello") || same(word, "hiya") || same(word, "hi!")) {
    output("tellics ptell hi!\n");
    return 1;
  } else {
    return -1;
  }
  return 0;
}

void startSitting() {
  sitting = 1;
  output("tellics ptell sitting\n");
}

void stopSitting() {
  sitting = 0;
  announcedSitting = 0;
}

void takePartnerMove(Move move) {
  partnerMove = move;
  moveNow = 1;
  stopSitting();
  stopSearch = 1;  // not requestStop: a sitting engine must stop too
}
