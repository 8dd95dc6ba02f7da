#pragma once
// One reset point for run-wide statics: singletons and cross-scene fields
// register how to return to their launch values, and every new engine run
// (a test, a relaunch) calls reset_all() before its first scene.
#include <functional>

namespace nl {

class StaticReset {
 public:
  explicit StaticReset(std::function<void()> reset);
  static void reset_all();
};

}  // namespace nl
