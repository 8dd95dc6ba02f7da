#pragma once
// A screen as a player's hands reach it: the window, or a headless run's
// stand-in of the same size. What plays as a player would (the console's
// pointer commands, the autopilot in the window) puts the pointer and keys
// on it, and they take the way a player's do.
#include <string>

#include <glm/vec2.hpp>

#include "platform/engine/input.hpp"

namespace nl {

class Screen {
 public:
  virtual ~Screen() = default;
  /// In window points, origin top left: where the pointer's coordinates live.
  virtual glm::vec2 size() const = 0;
  virtual void resize(glm::vec2 size) = 0;
  // Each event reaches the game at the next frame's input step.
  virtual void pointer_down(glm::vec2 p) = 0;
  virtual void pointer_up(glm::vec2 p) = 0;
  virtual void pointer_move(glm::vec2 p) = 0;
  virtual void wheel(glm::vec2 p, float notches) = 0;
  virtual void key(Key k, bool down) = 0;
  /// Writes the last frame drawn as a PNG; false with the reason when it
  /// cannot (a headless run draws nothing).
  virtual bool screenshot(const std::string& file, std::string& why) {
    (void)file;
    why = "a headless run draws nothing; run the script in a window";
    return false;
  }
};

}  // namespace nl
