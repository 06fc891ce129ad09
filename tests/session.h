// Talking to the running engine: in exchanges of lines and answers, and
// reading its thinking lines.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "engine_process.h"

// One engine, talked to in exchanges: some lines, sent at once, and all the
// engine wrote in answer to them, up to a marker line sent after them.
class Session {
 public:
  explicit Session(const std::vector<std::string>& arguments = {}, const std::vector<EngineProcess::File>& files = {})
      : engine(arguments, files) {
    startUp = answer("");
  }

  std::string answer(const std::string& lines) {
    const std::string sync = "tellics sync" + std::to_string(++serial_);
    const std::string marker = "\n" + sync + "\n";
    engine.sendRaw((lines.empty() ? "" : lines + "\n") + sync + "\n");
    if (!engine.readUntil(marker)) return "(no answer; output: " + engine.output().substr(read_) + ")";
    const size_t end = engine.output().find(marker, read_);
    const std::string text = engine.output().substr(read_, end - read_);
    read_ = end + marker.size();
    return text;
  }

  size_t answered() const { return read_; }  // where the output after the last exchange begins

  EngineProcess engine;
  std::string startUp;  // the banner and whatever start-up and the options wrote

 private:
  size_t read_ = 0;
  int serial_ = 0;
};

// A thinking line, "depth score time nodes line", as it stands in the
// output: console lines may be ended by "\r" instead of "\n".
struct ThinkingLine {
  int depth, score, time;
  long long nodes;
  std::string line;    // the moves
  std::string ending;  // "\n", "\r", or "" at the end of the output read so far
  std::string firstMove() const { return line.substr(0, line.find(' ')); }
};

inline std::vector<ThinkingLine> thinkingLines(const std::string& text) {
  std::vector<ThinkingLine> lines;
  for (size_t start = 0; start < text.size();) {
    const size_t end = text.find_first_of("\r\n", start);
    const std::string row = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    ThinkingLine line;
    int used = 0;
    if (std::sscanf(row.c_str(), "%d %d %d %lld %n", &line.depth, &line.score, &line.time, &line.nodes, &used) == 4 &&
        used > 0) {
      line.line = row.substr(size_t(used));
      line.ending = end == std::string::npos ? "" : text.substr(end, 1);
      lines.push_back(line);
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}
