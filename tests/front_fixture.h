// The command interpreter in this process, after the engine's own start-up:
// what the main loop finds when it first runs, without the console reader,
// on a new front end and engine for every test.
// Start-up runs once per process, in a fresh directory that is also HOME and
// DB_DIRECTORY, so the configuration files of the machine are never seen;
// tests put their files there.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>

#include "decision/engine.h"
#include "engine_process.h"
#include "front/commands.h"
#include "front/frontend.h"
#include "front/startup.h"
#include "front/state.h"
#include "front/thinking.h"
#include "search/control.h"
#include "search/records.h"
#include "search/trans.h"

class FrontEndTest : public ::testing::Test {
 protected:
  // A new front end and engine, as start-up leaves them, learning off.
  void SetUp() override {
    startUpOnce();
    renewFrontEnd();
    engine().settings.search.learning = 0;
  }

  // Executes the lines and returns everything they wrote.
  static std::string run(std::initializer_list<std::string> lines) {
    OutputCapture capture;
    for (const std::string& line : lines) interpretCommand(line.c_str());
    return capture.standardOutput();
  }

  static const std::string& directory() { return startUpOnce().path; }

  static void writeFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::trunc) << text;
  }

 private:
  struct StartedEngine {
    std::string path;
    StartedEngine() {
      char pattern[] = "/tmp/tarnwick-front-XXXXXX";
      if (!mkdtemp(pattern)) std::abort();
      path = pattern;
      setenv("HOME", path.c_str(), 1);
      setenv("DB_DIRECTORY", path.c_str(), 1);
      const std::filesystem::path before = std::filesystem::current_path();
      std::filesystem::current_path(path);  // where start-up puts its log
      {
        OutputCapture banner;
        FILE* const capturedLog = logState.logFile;
        startUp();
        std::fclose(logState.logFile);  // the log start-up opened; the capture's own goes back
        logState.logFile = capturedLog;
      }
      std::filesystem::current_path(before);
    }
    ~StartedEngine() {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  };
  static const StartedEngine& startUpOnce() {
    static const StartedEngine engine;
    return engine;
  }
};
