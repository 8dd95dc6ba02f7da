#include "platform/render/screen_input.hpp"

#include "platform/engine/engine.hpp"
#include "platform/render/ui_layout.hpp"
#include "platform/render/ui_pointer.hpp"

namespace nl {

void ScreenInput::down(glm::vec2 p, glm::vec2 screen, Input& input) {
  if (ads_.press(p, screen)) return;
  game_pressed_ = true;
  input.queue_pointer(true, p);
}

void ScreenInput::up(glm::vec2 p, glm::vec2 screen, Input& input) {
  if (ads_.release(p, screen) || !game_pressed_) return;
  game_pressed_ = false;
  // A press that began in the game ends there, but not on a button hidden
  // under a full-screen ad that came up meanwhile.
  input.queue_pointer(false, AdPointer::covering() ? glm::vec2(-1e6f, -1e6f) : p);
}

void ScreenInput::wheel(glm::vec2 p, float notches, Input& input) {
  if (AdPointer::covering() || notches == 0) return;
  input.queue_wheel(p, notches);
}

void ScreenInput::key(Key k, bool down, Input& input) {
  if (down && AdPointer::covering()) {
    if (input.is_back_key(k)) ads_.back();
    return;
  }
  input.queue_key(k, down);
}

std::optional<std::string> pointer_hit(const Engine& engine, glm::vec2 p, glm::vec2 screen) {
  if (std::string ad = AdPointer::target_name(p, screen); !ad.empty()) return ad;
  if (SceneObject* o = ui_target_at(layout_ui(engine, screen), p)) return o->path();
  return std::nullopt;
}

}  // namespace nl
