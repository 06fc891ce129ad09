/*
 * Owns the front end through a function-local static pointer, which frontEnd fills when it finds
 * it empty.
 */
#include "front/frontend.h"

#include <memory>

FrontEnd::FrontEnd() { engine.mainWorker().listener = &thinking; }

namespace {

std::unique_ptr<FrontEnd>& processFrontEnd() {
  static std::unique_ptr<FrontEnd> held;
  return held;
}

}  // namespace

FrontEnd& frontEnd() {
  if (!processFrontEnd()) renewFrontEnd();
  return *processFrontEnd();
}

void renewFrontEnd() {
  // The held front end is destroyed before its successor is built; references to it are invalid
  // from here.
  processFrontEnd().reset();
  processFrontEnd() = std::make_unique<FrontEnd>();
}
