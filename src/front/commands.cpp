#include "front/commands.h"

#include <cctype>
#include <cstring>

#include "front/console.h"
#include "position/types.h"

namespace {

// A line is split into at most five words; missing words are empty and
// words beyond the fifth are ignored. A word longer than its buffer is cut.
constexpr int kWordCount = 5;
struct Words {
  char word[kWordCount][kLineSize];
};

bool isBlank(char c) { return std::isspace(static_cast<unsigned char>(c)); }

void splitWords(const char* line, Words& words) {
  for (auto& word : words.word) {
    while (isBlank(*line)) line++;
    int length = 0;
    for (; *line && !isBlank(*line); line++)
      if (length < kLineSize - 1) word[length++] = *line;
    word[length] = '\0';
  }
}

using Action = void (*)(const Words&);
struct Command {
  const char* name;
  Action action;
};

void doNothing(const Words&) {}
void quit(const Words&) { quitEngine(); }

// Tested in this order; the first exact match of word 1 runs.
constexpr Command kCommands[] = {
    {"", doNothing},
    {"quit", quit},
    {"exit", quit},
};

}  // namespace

void interpretCommand(const char* line) {
  Words words;
  splitWords(line, words);
  for (const Command& command : kCommands)
    if (std::strcmp(words.word[0], command.name) == 0) return command.action(words);
}

void quitEngine() {
  stopReader();
  endProcess(0);
}
