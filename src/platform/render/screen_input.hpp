#pragma once
// The way a player's pointer and keys take on a screen, the same for the
// window's mouse and keyboard and for a headless run's stand-in: the test ads
// first (a press on one, and anything while a full-screen ad covers the
// screen, never reaches the game; key releases excepted, so nothing stays
// held), then the game's input, where the UI pointer meets it at the input
// step.
#include <optional>
#include <string>

#include <glm/vec2.hpp>

#include "platform/engine/input.hpp"
#include "platform/render/ad_pointer.hpp"

namespace nl {

class Engine;

class ScreenInput {
 public:
  /// `screen` is the size of the screen in the pointer's units.
  void down(glm::vec2 p, glm::vec2 screen, Input& input);
  void up(glm::vec2 p, glm::vec2 screen, Input& input);
  void move(glm::vec2 p, Input& input) { input.queue_pointer_move(p); }
  /// Wheel notches (+ away from the player); none reach the game under a full-screen ad.
  void wheel(glm::vec2 p, float notches, Input& input);
  /// A key; Back closes a full-screen ad that can be closed.
  void key(Key k, bool down, Input& input);

 private:
  AdPointer ads_;
  bool game_pressed_ = false;  // the game saw the pointer go down and waits for it to go up
};

/// What a press at `p` would reach on a screen of `screen`, as laid out now:
/// an ad (AdPointer::target_name) or the path of the game's object that takes
/// the pointer there; nullopt for nothing.
std::optional<std::string> pointer_hit(const Engine& engine, glm::vec2 p, glm::vec2 screen);

}  // namespace nl
